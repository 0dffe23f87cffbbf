#pragma once
// The real dialogs: Qt's message box, input box, file, folder and font choosers.
#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace platform {

class WidgetDialogs : public Dialogs {
public:
    explicit WidgetDialogs(QWidget* parent = nullptr);
    // The window the dialogs are centred on and kept above; set once the main window exists.
    void setParent(QWidget* parent) { parent_ = parent; }

    // The text is shown as plain text (never as markup), with "\r\n", "\r" and "\n" as line
    // breaks. The default button is the first of the set (Ok, Yes, Abort or Retry); Esc
    // answers Cancel, or No when there is no Cancel.
    Button message(const QString& text, MessageIcon icon, Buttons buttons,
                   const QString& title = QString()) override;
    // A box like message()'s with the edit box under its text, the cursor at the end of the
    // target: Enter answers with the default button, whatever the box holds.
    TargetAnswer messageWithTarget(const QString& text, MessageIcon icon, Buttons buttons,
                                   const QString& title, const QString& label,
                                   const QString& target) override;
    std::optional<QString> inputText(const QString& title, const QString& label,
                                     const QString& initial) override;
    std::optional<QString> inputPassword(const QString& title, const QString& label) override;
    // Filters use Qt's syntax: "Text files (*.txt);;All files (*)".
    QString saveFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString openFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& start) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;

    // "\r\n" and a lone "\r" become "\n".
    static QString normalizeLineBreaks(const QString& text);

private:
    QPointer<QWidget> parent_;
};

} // namespace platform
