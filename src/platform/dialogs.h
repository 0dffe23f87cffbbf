#pragma once
// Every modal question of the program goes through Dialogs, so tests can script the answers
// and read back the exact texts that were shown.
#include <QFont>
#include <QString>
#include <optional>

namespace platform {

enum class MessageIcon { None, Information, Warning, Critical, Question };

// Buttons of a message box; a set of them is an int of these flags.
enum Button : int {
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
using Buttons = int;

// The answer to a question with an edit box (messageWithTarget): the button and what the box
// held then.
struct TargetAnswer {
    Button button = NoButton;
    QString target;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows text (line breaks as "\r", "\n" or "\r\n") and returns the button pressed.
    virtual Button message(const QString& text, MessageIcon icon, Buttons buttons,
                           const QString& title = QString()) = 0;
    // A question whose text is followed by an edit box holding target (where items go, as
    // the copy and move questions show it), which the user may change; label stands before
    // the box. Without a box of its own a Dialogs asks message() and keeps target.
    virtual TargetAnswer messageWithTarget(const QString& text, MessageIcon icon, Buttons buttons,
                                           const QString& title, const QString& label,
                                           const QString& target) {
        Q_UNUSED(label);
        return {message(text, icon, buttons, title), target};
    }
    // Returns the text entered, or nothing when the user cancelled.
    virtual std::optional<QString> inputText(const QString& title, const QString& label,
                                             const QString& initial) = 0;
    // The same for a password: the real window hides what is typed.
    virtual std::optional<QString> inputPassword(const QString& title, const QString& label) {
        return inputText(title, label, QString());
    }
    // File and folder choosers return an empty string when cancelled.
    virtual QString saveFileName(const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString openFileName(const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString chooseFolder(const QString& title, const QString& start) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;
};

} // namespace platform
