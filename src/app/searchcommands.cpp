#include "app/searchcommands.h"

#include "app/drivecalls.h"
#include "app/mainform.h"
#include "app/shellcommands.h"
#include "app/viewercommands.h"

#include "fileops/filecommands.h"
#include "fileops/ui/propertiesdialog.h"
#include "panels/panel.h"
#include "panels/ui/panelwidget.h"
#include "platform/dialogs.h"
#include "platform/itemset.h"
#include "platform/job.h"
#include "platform/launcher.h"
#include "platform/path.h"
#include "platform/texts.h"
#include "platform/volumes.h"
#include "search/resultmodel.h"
#include "search/ui/searchform.h"
#include "search/ui/zipencform.h"

#include <QPointer>
#include <memory>
#include <sys/stat.h>

SearchCommands::SearchCommands(MainForm& form) : QObject(&form), form_(form) {}

SearchCommands::~SearchCommands() = default;

platform::Dialogs& SearchCommands::dialogs() {
    return form_.windowDialogs(windowDialogs_);
}

void SearchCommands::open() {
    if (window_ && window_->isVisible()) {
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
        return;
    }
    PanelWidget* active = form_.activePanel();
    if (active->panel().state().shellMode) {
        return;
    }
    side_ = active;
    if (!window_) {
        SearchHost host;
        host.dialogs = &dialogs();
        host.text = [this](int line, const QString& builtIn) {
            return form_.language().isLoaded() ? form_.language().text(line) : builtIn;
        };
        host.english = [this] { return form_.config().english; };
        host.activeFolder = [this] { return form_.activePanel()->panel().state().folder; };
        host.listFont = [this] { return form_.leftPanel()->list()->font(); };
        host.jumpTo = [this](const QString& path) { jumpTo(path); };
        host.view = [this] { viewSelected(form_); };
        host.viewAt = [this](const QString& path, const TextMatch& match) {
            viewFileAt(form_, path, match.line, match.column, match.length, match.offset);
        };
        host.trash = [this](const QStringList& paths, std::function<void()> done) {
            trash(paths, std::move(done));
        };
        // The properties window of F2, over the search window.
        host.properties = [this](const QStringList& paths) {
            showProperties(window_, paths, form_.config().english);
        };
        host.open = [this](const QString& path) { openResult(path); };
        host.refreshPanels = [this] { form_.refreshPanels(); };
        host.zed = [this](ResultModel& results) { openZed(results); };
        window_ = new SearchForm(std::move(host), &form_);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        windowDialogs_.setParent(window_);
    }
    window_->setStartFolder(active->panel().state().folder);
    window_->setWindowModality(Qt::ApplicationModal);
    window_->show();
}

void SearchCommands::jumpTo(const QString& path) {
    const platform::Path target = platform::Path::fromString(path);
    askDrive<bool>(
        form_, *this, dialogs(), QStringLiteral("searchJump"), path,
        [target] {
            struct stat st {};
            return ::lstat(target.c_str(), &st) == 0;
        },
        [this, target](bool there) {
            const platform::Path parent = target.parent();
            if (!there || side_.isNull() || parent.isEmpty()) {
                return;
            }
            PanelWidget* panel = side_;
            panel->panel().navigateTo(parent.toString(), target.fileName());
            form_.setActivePanel(panel);
        });
}

void SearchCommands::trash(const QStringList& paths, std::function<void()> done) {
    if (paths.isEmpty()) {
        done();
        return;
    }
    askDrive<platform::ItemSetResult>(
        form_, *this, dialogs(), QStringLiteral("searchTrash"), paths.front(),
        [paths] { return platform::ItemSet::fromPaths(paths); },
        [this, done](platform::ItemSetResult built) {
            if (!built.items) {
                if (!built.error.isEmpty()) {
                    dialogs().message(built.error, platform::MessageIcon::Warning, platform::Ok);
                }
                form_.refreshPanels();
                return;
            }
            platform::Job* job = form_.fileCommands()->startDelete(std::move(*built.items));
            if (job == nullptr) {
                done();
                return;
            }
            connect(job, &platform::Job::finished, this, [this, done] {
                done();
                form_.refreshPanels();
            });
        });
}

void SearchCommands::openResult(const QString& path) {
    platform::Launcher* launcher = &form_.launcher();
    askDrive<Started>(
        form_, *this, dialogs(), QStringLiteral("searchOpen"), path,
        [launcher, path] {
            Started started;
            started.error = launcher->open(path, &started.reason);
            return started;
        },
        [this, path](const Started& started) {
            if (started.error == platform::Launcher::NoApplication) {
                form_.shellCommands()->openWith(path);
            } else if (started.error != 0 && !started.reason.isEmpty()) {
                dialogs().message(started.reason, platform::MessageIcon::Warning, platform::Ok);
            }
        });
}

void SearchCommands::openZed(ResultModel& results) {
    const bool english = form_.config().english;
    QStringList list;
    auto rows = std::make_shared<std::vector<int>>();
    for (int row = 0; row < results.count(); ++row) {
        const QString path = results.pathText(row);
        if (!form_.volumes().isCdRom(form_.volumes().driveOf(path))) {
            list.append(path);
            rows->push_back(row);
        }
    }
    if (list.isEmpty()) {
        dialogs().message(platform::Texts(english).text("No files selected!\ror \rAccess denied"),
                          platform::MessageIcon::Information, platform::Ok);
        return;
    }
    // The archive window stands over the search window, and its dialogs over it.
    platform::WidgetDialogs zedDialogs;
    ZipEncHost host;
    host.dialogs = &form_.windowDialogs(zedDialogs);
    host.jobs = &form_.jobs();
    host.language = &form_.language();
    host.english = [this] { return form_.config().english; };
    host.refreshPanels = [this] { form_.refreshPanels(); };
    // Over the archive window, which is made below: the command runs only while it is open.
    auto over = std::make_shared<QPointer<QWidget>>();
    host.properties = [this, over](const QStringList& paths) {
        showProperties(*over, paths, form_.config().english);
    };
    // A file deleted in the window leaves the search results at the same position; the rows
    // after it move up.
    QPointer<ResultModel> model(&results);
    host.removed = [model, rows](int index) {
        if (!model || index < 0 || std::size_t(index) >= rows->size()) {
            return;
        }
        const int row = (*rows)[std::size_t(index)];
        model->removeResults({row});
        rows->erase(rows->begin() + index);
        for (int& later : *rows) {
            if (later > row) {
                --later;
            }
        }
    };
    QWidget* parent = window_ ? static_cast<QWidget*>(window_) : form_.window();
    ZipEncForm window(std::move(host), list, parent);
    *over = &window;
    zedDialogs.setParent(&window);
    window.setWindowTitle(form_.windowTitle());
    window.exec();
}
