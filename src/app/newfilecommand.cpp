/*
 * Asks for a name, makes an empty file of that name in a job and opens it in an editor. run()
 * checks the panel and the name and starts the job; the job's finished handler then either reports
 * the error or has the panel read again and calls openInEditor(). The result passes from the job's
 * body to the handler through a shared outcome object.
 */
#include "app/newfilecommand.h"

#include "app/drivecalls.h"
#include "app/mainform.h"

#include "fileops/commandtexts.h"
#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/launcher.h"
#include "platform/newfile.h"
#include "platform/systemerror.h"
#include "platform/texts.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>
#include <memory>

NewFileCommand::NewFileCommand(MainForm& form)
    : QObject(&form), form_(form), action_(new QAction(&form)) {
    action_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    action_->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action_);
    QMenu* file = form.mainMenu(MainForm::MainMenu::File);
    // value(0) is null for an empty menu, and inserting before null appends, so the entry comes
    // first either way.
    file->insertAction(file->actions().value(0), action_);
    connect(action_, &QAction::triggered, this, &NewFileCommand::run);
    connect(&form, &MainForm::languageLoaded, this, &NewFileCommand::retranslate);
    retranslate();
}

void NewFileCommand::retranslate() {
    action_->setText(platform::Texts::current().text("New file"));
}

void NewFileCommand::run() {
    const platform::Texts texts = platform::Texts::current();
    PanelWidget* widget = form_.activePanel();
    Panel& panel = widget->panel();
    const PanelState& state = panel.state();
    if (state.shellMode || state.rootView || state.folder.isEmpty()) {
        form_.dialogs().message(texts.text("A new file can only be made in a folder."),
                                platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // The file under the cursor is offered: Enter then opens it as it is.
    QString initial;
    const int row = widget->currentRow();
    if (row >= 0 && std::size_t(row) < state.entries.size() &&
        state.entries[std::size_t(row)].IsFile) {
        initial = state.entries[std::size_t(row)].RealName;
    }
    QString prompt = state.folder;
    // The length of 20 just decides whether to measure; the shortening goes by width, 300 pixels
    // in the window's font. A path of 25 narrow letters that fits comes back whole.
    if (prompt.size() > 20) {
        prompt = QFontMetrics(form_.font()).elidedText(prompt, Qt::ElideMiddle, 300);
    }
    const std::optional<QString> answer =
        form_.dialogs().inputText(texts.text("New file"), prompt, initial);
    // No value means the question was cancelled; an empty name is treated the same, without a
    // message.
    if (!answer || answer->isEmpty()) {
        return;
    }
    const QString& name = *answer;
    // The name is appended to the folder as typed: "a/b" would lead into a subfolder and ".."
    // would mean the parent.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        form_.dialogs().message(CommandTexts(texts.english()).invalidRenameName(name),
                                platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // The root already ends with a slash: "/" and "a" give "/a", while "/home" and "a" give
    // "/home/a".
    const QString folder =
        state.folder.endsWith(QLatin1Char('/')) ? state.folder : state.folder + QLatin1Char('/');
    const QString path = folder + name;
    // The folder may sit on a mount that does not answer: the file is made by a job.
    auto outcome = std::make_shared<platform::NewFileResult>();
    // The body returns a default result whatever happens; the real error is in outcome. Both
    // lambdas share that object, so it lasts until the later of them is gone.
    auto job = std::make_unique<platform::Job>(platform::JobKind::NewFile, QStringList{path},
                                               folder, [outcome, path](const platform::StopToken&) {
                                                   *outcome = platform::createEmptyFile(path);
                                                   return platform::OperationResult{};
                                               });
    const QPointer<Panel> target(&panel);
    // Connected while job still owns the object: after the move into start() this pointer is
    // empty.
    connect(job.get(), &platform::Job::finished, this, [this, outcome, path, name, target] {
        if (outcome->error != 0) {
            form_.dialogs().message(
                platform::Texts::current().text("Cannot create \"%1\"").arg(path) +
                    QStringLiteral("\r") + platform::systemErrorText(outcome->error),
                platform::MessageIcon::Warning, platform::Ok);
            return;
        }
        if (target) {
            // The new file has a row only after the panel has been read again, so the cursor is
            // moved in the callback. The panel may go away during that read, hence the second
            // test.
            target->reread([target, name](const Panel::ReadOutcome&) {
                if (target) {
                    Q_EMIT target->selectRowRequested(target->findRowByExactName(name));
                }
            });
        }
        // Does not wait for the reread, and runs even when the panel is gone.
        openInEditor(path);
    });
    form_.jobs().start(std::move(job));
}

void NewFileCommand::openInEditor(const QString& path) {
    platform::Launcher* launcher = &form_.launcher();
    // Asks for text/plain whatever the name says, so "a.html" is requested as text too. The lambda
    // holds copies of the path and the launcher pointer and does not touch this command.
    startOnDrive(form_, QStringLiteral("newFileEditor"), path, [launcher, path] {
        Started started;
        started.error = launcher->openAs(path, QStringLiteral("text/plain"), &started.reason);
        return started;
    });
}
