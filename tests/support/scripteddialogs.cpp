#include "support/scripteddialogs.h"

namespace platform {

namespace {

template <typename T> T takeFront(std::deque<T>& queue, T whenEmpty) {
    if (queue.empty()) {
        return whenEmpty;
    }
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

Button fallbackAnswer(Buttons offered, Button preferred) {
    if (preferred != NoButton && (offered & preferred)) {
        return preferred;
    }
    for (Button b : {Cancel, No, Abort, Ok, Yes, Retry, Ignore}) {
        if (offered & b) {
            return b;
        }
    }
    return NoButton;
}

} // namespace

Button ScriptedDialogs::message(const QString& text, MessageIcon icon, Buttons buttons,
                                const QString& title) {
    calls.push_back(Call{Kind::Message, text, icon, buttons, title, {}, {}});
    if (onMessage) {
        onMessage(calls.back());
    }
    if (!messageAnswers.empty()) {
        return takeFront(messageAnswers, NoButton);
    }
    return fallbackAnswer(buttons == NoButton ? Ok : buttons, defaultAnswer);
}

TargetAnswer ScriptedDialogs::messageWithTarget(const QString& text, MessageIcon icon,
                                                Buttons buttons, const QString& title,
                                                const QString&, const QString& target) {
    const Button button = message(text, icon, buttons, title);
    calls.back().initial = target;
    return {button, takeFront(targetAnswers, target)};
}

std::optional<QString> ScriptedDialogs::inputText(const QString& title, const QString& label,
                                                  const QString& initial) {
    calls.push_back(Call{Kind::InputText, label, MessageIcon::None, NoButton, title, initial, {}});
    return takeFront(inputAnswers, std::optional<QString>());
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString& folder,
                                      const QString& filter) {
    calls.push_back(
        Call{Kind::SaveFileName, {}, MessageIcon::None, NoButton, title, folder, filter});
    return takeFront(saveFileAnswers, QString());
}

QString ScriptedDialogs::openFileName(const QString& title, const QString& folder,
                                      const QString& filter) {
    calls.push_back(
        Call{Kind::OpenFileName, {}, MessageIcon::None, NoButton, title, folder, filter});
    return takeFront(openFileAnswers, QString());
}

QString ScriptedDialogs::chooseFolder(const QString& title, const QString& start) {
    calls.push_back(Call{Kind::ChooseFolder, {}, MessageIcon::None, NoButton, title, start, {}});
    return takeFront(folderAnswers, QString());
}

std::optional<QFont> ScriptedDialogs::chooseFont(const QFont& initial) {
    calls.push_back(
        Call{Kind::ChooseFont, {}, MessageIcon::None, NoButton, {}, initial.family(), {}});
    return takeFront(fontAnswers, std::optional<QFont>());
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Call& c : calls) {
        if (c.kind == Kind::Message) {
            texts << c.text;
        }
    }
    return texts;
}

void ScriptedDialogs::clear() {
    calls.clear();
    messageAnswers.clear();
    inputAnswers.clear();
    saveFileAnswers.clear();
    openFileAnswers.clear();
    folderAnswers.clear();
    fontAnswers.clear();
}

} // namespace platform
