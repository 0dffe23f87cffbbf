/*
 * Builds a prompt that asks directly on gui's own thread and, from another thread, queues the
 * question there and waits. If gui is already gone, the prompt returns no answer.
 */
#include "archivefs/ui/guipasswordprompt.h"

#include "archivefs/passwordquestion.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace archivefs {

PasswordPrompt guiPasswordPrompt(QObject* gui, platform::Dialogs& dialogs, bool english) {
    const QPointer<QObject> guard(gui);
    platform::Dialogs* shown = &dialogs;
    return [guard, shown, english](const QString& archive,
                                   bool wrongBefore) -> std::optional<QString> {
        std::optional<QString> answer;
        const auto ask = [&] { answer = askPasswordText(*shown, archive, wrongBefore, english); };
        if (!guard) {
            return answer;
        }
        if (QThread::currentThread() == guard->thread()) {
            ask();
        } else {
            // Blocking keeps the locals that ask refers to alive until it has run. On gui's own
            // thread it would deadlock, hence the branch.
            QMetaObject::invokeMethod(guard.data(), ask, Qt::BlockingQueuedConnection);
        }
        return answer;
    };
}

} // namespace archivefs
