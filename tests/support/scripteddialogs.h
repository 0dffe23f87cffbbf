#pragma once
// Dialogs for tests: records every call and answers from queues.
#include "platform/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace platform {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, InputText, SaveFileName, OpenFileName, ChooseFolder, ChooseFont };

    struct Call {
        Kind kind = Kind::Message;
        QString text; // message text, input label; empty for the choosers
        MessageIcon icon = MessageIcon::None;
        Buttons buttons = NoButton;
        QString title;
        QString initial; // input's initial text, chooser's start folder, font family
        QString filter;  // file chooser filter
    };

    // Every call in order.
    std::vector<Call> calls;

    // Answers, taken from the front. When the message queue is empty the answer is
    // defaultAnswer if it was offered, otherwise the safe way out of the box: Cancel, No,
    // Abort or Ok, the first of these that was offered, else the first offered button.
    std::deque<Button> messageAnswers;
    Button defaultAnswer = NoButton;
    // Empty queues answer "cancelled": nothing, or an empty name.
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<QString> saveFileAnswers;
    std::deque<QString> openFileAnswers;
    std::deque<QString> folderAnswers;
    std::deque<std::optional<QFont>> fontAnswers;
    // What the edit box of a question with a target holds when it is answered; an empty queue
    // leaves the target as it was offered. The call is recorded as a Message whose initial
    // is the target offered.
    std::deque<QString> targetAnswers;
    // Called with each message before it is answered: what happens while a box is open.
    std::function<void(const Call&)> onMessage;

    Button message(const QString& text, MessageIcon icon, Buttons buttons,
                   const QString& title = QString()) override;
    TargetAnswer messageWithTarget(const QString& text, MessageIcon icon, Buttons buttons,
                                   const QString& title, const QString& label,
                                   const QString& target) override;
    std::optional<QString> inputText(const QString& title, const QString& label,
                                     const QString& initial) override;
    QString saveFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString openFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& start) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;

    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    // The last call; calls must not be empty.
    const Call& last() const { return calls.back(); }
    void clear();
};

} // namespace platform
