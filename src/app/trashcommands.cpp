#include "app/trashcommands.h"

#include "app/mainform.h"

#include "fileops/filecommands.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/fileoperation.h"
#include "platform/foldernames.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/shellnamespace.h"
#include "platform/texts.h"
#include "platform/trashlisting.h"
#include "platform/ui/progressoperationui.h"
#include "platform/uniquefd.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <fcntl.h>
#include <memory>

namespace {

constexpr int QuestionLines = 10;

bool showsTrash(const PanelState& state) {
    return state.shellMode && !state.rootView &&
           state.shellPath == platform::ShellNamespace::trash();
}

// The items of a trash folder, without reading their records.
int itemCount(const QString& trashFolder) {
    const platform::Path files = platform::Path::fromString(trashFolder).child("files");
    const platform::UniqueFd fd(::open(files.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    platform::FolderNames names;
    return fd.valid() && names.read(fd.get()) == 0 ? int(names.size()) : 0;
}

} // namespace

TrashCommands::TrashCommands(MainForm& form)
    : QObject(&form), restoreAction(new QAction(&form)), emptyAction(new QAction(&form)),
      form_(form) {
    restoreAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    emptyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    QMenu* file = form.mainMenu(MainForm::MainMenu::File);
    for (QAction* action : {restoreAction, emptyAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        form.addAction(action);
        file->insertAction(form.exitAction, action);
    }
    file->insertSeparator(form.exitAction);
    connect(restoreAction, &QAction::triggered, this, &TrashCommands::restoreSelection);
    connect(emptyAction, &QAction::triggered, this, &TrashCommands::emptyTrash);
    connect(&form, &MainForm::languageLoaded, this, &TrashCommands::retranslate);
    // The active panel changes with the focus of the lists; what it shows, with each read.
    for (PanelWidget* w : {form.leftPanel(), form.rightPanel()}) {
        w->list()->installEventFilter(this);
        connect(&w->panel(), &Panel::readDone, this, &TrashCommands::updateEnabled);
    }
    connect(file, &QMenu::aboutToShow, this, &TrashCommands::updateEnabled);
    retranslate();
    updateEnabled();
}

void TrashCommands::retranslate() {
    const platform::Texts texts = platform::Texts::current();
    restoreAction->setText(texts.text("Restore from the trash"));
    emptyAction->setText(texts.text("Empty the trash"));
}

bool TrashCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        updateEnabled();
    }
    return QObject::eventFilter(watched, event);
}

void TrashCommands::updateEnabled() {
    restoreAction->setEnabled(showsTrash(form_.activePanel()->panel().state()));
}

QString TrashCommands::restoreQuestion(const std::vector<Return>& items) {
    const platform::Texts texts = platform::Texts::current();
    QString text =
        texts.text("Put these items back where they were deleted from?") + QStringLiteral("\r");
    const int shown = std::min(int(items.size()), QuestionLines);
    for (int i = 0; i < shown; ++i) {
        const Return& item = items[std::size_t(i)];
        text +=
            QStringLiteral("\r") + item.name + QStringLiteral("  →  ") +
            (item.folder.isEmpty() ? texts.text("(the trash does not say where)") : item.folder);
    }
    if (int(items.size()) > shown) {
        text += QStringLiteral("\r") + texts.text("… and %1 more").arg(int(items.size()) - shown);
    }
    return text;
}

QString TrashCommands::emptyQuestion(int count) {
    const platform::Texts texts = platform::Texts::current();
    if (count < 0) {
        return texts.text("Delete everything in the trash for good?\rIt cannot be restored.");
    }
    return texts
        .text("Delete everything in the trash for good?\r%1 items; they cannot be "
              "restored.")
        .arg(count);
}

void TrashCommands::restoreSelection() {
    PanelWidget* widget = form_.activePanel();
    const PanelState& state = widget->panel().state();
    if (!showsTrash(state)) {
        return;
    }
    QStringList paths;
    for (const int row : widget->selectedRows()) {
        if (row >= 0 && std::size_t(row) < state.entries.size()) {
            const TFileEntry& entry = state.entries[std::size_t(row)];
            if (!entry.isParent() && !entry.longName().isEmpty()) {
                paths << entry.longName();
            }
        }
    }
    const platform::Texts texts = platform::Texts::current();
    if (paths.isEmpty()) {
        form_.dialogs().message(texts.text("Mark the items of the trash to restore."),
                                platform::MessageIcon::Information, platform::Ok);
        return;
    }
    // The records say where each item goes: they are read on a worker, for the question.
    platform::DeadlineCall::of(*this, QStringLiteral("restore"))
        .start<std::vector<Return>>(
            paths.front(),
            [paths] {
                std::vector<Return> items;
                for (const QString& path : paths) {
                    const std::optional<platform::Path> origin =
                        platform::TrashListing::originOf(platform::Path::fromString(path));
                    items.push_back({origin ? origin->fileName() : QString(),
                                     origin ? origin->parent().withTrailingSlash() : QString()});
                    if (items.back().name.isEmpty()) {
                        items.back().name = platform::Path::fromString(path).fileName();
                    }
                }
                return items;
            },
            [this, paths](std::optional<std::vector<Return>> items) {
                if (!items) {
                    form_.tellDriveDoesNotAnswer(paths.front());
                    return;
                }
                const platform::Texts texts = platform::Texts::current();
                if (form_.dialogs().message(
                        restoreQuestion(*items), platform::MessageIcon::Question,
                        platform::Yes | platform::No,
                        texts.text("Restore from the trash")) != platform::Yes) {
                    return;
                }
                QStringList folders;
                std::vector<platform::Path> trashed;
                for (std::size_t i = 0; i < items->size(); ++i) {
                    folders << (*items)[i].folder;
                    trashed.push_back(platform::Path::fromString(paths[qsizetype(i)]));
                }
                auto ui = std::make_shared<platform::ProgressOperationUi>(&form_);
                ui->setEnglish(texts.english());
                ui->setHoldsWindows(!form_.config().threadMove);
                auto job =
                    std::make_unique<platform::Job>(platform::JobKind::Move, paths, QString(),
                                                    [ui, trashed](const platform::StopToken& stop) {
                                                        platform::FileOperation operation(*ui);
                                                        operation.setStopFlag(stop.flag());
                                                        return operation.restoreFromTrash(trashed);
                                                    });
                connect(job.get(), &platform::Job::finished, this,
                        [this, folders] { refreshAfter(folders); });
                form_.jobs().start(std::move(job));
            });
}

void TrashCommands::emptyTrash() {
    // The trash folders and how much they hold, on a worker: a volume's trash may sit on a
    // mount that does not answer.
    struct Found {
        QStringList folders;
        int items = 0;
    };
    const platform::Volumes* volumes = &form_.volumes();
    platform::DeadlineCall::of(*this, QStringLiteral("empty"))
        .start<Found>(
            platform::TrashListing::homeTrash().toString(),
            [volumes] {
                Found found;
                found.folders = platform::TrashListing::trashFolders(*volumes);
                for (const QString& folder : found.folders) {
                    found.items += itemCount(folder);
                }
                return found;
            },
            [this](std::optional<Found> found) {
                const platform::Texts texts = platform::Texts::current();
                if (found && found->items == 0) {
                    form_.dialogs().message(texts.text("The trash is empty."),
                                            platform::MessageIcon::Information, platform::Ok,
                                            texts.text("Empty the trash"));
                    return;
                }
                if (form_.dialogs().message(emptyQuestion(found ? found->items : -1),
                                            platform::MessageIcon::Warning,
                                            platform::Yes | platform::No,
                                            texts.text("Empty the trash")) != platform::Yes) {
                    return;
                }
                const QStringList folders = found ? found->folders : QStringList();
                const platform::Volumes* volumes = &form_.volumes();
                auto ui = std::make_shared<platform::ProgressOperationUi>(&form_);
                ui->setEnglish(texts.english());
                ui->setHoldsWindows(!form_.config().threadDelete);
                auto job = std::make_unique<platform::Job>(
                    platform::JobKind::Delete, folders, QString(),
                    [ui, folders, volumes](const platform::StopToken& stop) {
                        // Looked for again when the drives did not answer in time before.
                        const QStringList trashFolders =
                            folders.isEmpty() ? platform::TrashListing::trashFolders(*volumes)
                                              : folders;
                        std::vector<platform::Path> paths;
                        for (const QString& folder : trashFolders) {
                            paths.push_back(platform::Path::fromString(folder));
                        }
                        platform::FileOperation operation(*ui);
                        operation.setStopFlag(stop.flag());
                        return operation.emptyTrash(paths);
                    });
                connect(job.get(), &platform::Job::finished, this, [this] { refreshAfter({}); });
                form_.jobs().start(std::move(job));
            });
}

void TrashCommands::refreshAfter(const QStringList& folders) {
    for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
        const PanelState& state = w->panel().state();
        if (showsTrash(state) || (!state.shellMode && folders.contains(state.folder))) {
            FileCommands::reread(w->panel(), state.rememberedRow);
        }
    }
}
