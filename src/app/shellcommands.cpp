#include "app/shellcommands.h"

#include "app/drivecalls.h"
#include "app/mainform.h"
#include "app/panelpopupmenu.h"

#include "fileops/commandtexts.h"
#include "fileops/filecommands.h"
#include "fileops/shellrules.h"
#include "fileops/ui/openwithdialog.h"
#include "fileops/ui/propertiesdialog.h"

#include "panels/ui/drivebuttons.h"

#include "platform/applications.h"
#include "platform/deadlinecall.h"
#include "platform/desktopshortcut.h"
#include "platform/dialogs.h"
#include "platform/drivestates.h"
#include "platform/elevatedstart.h"
#include "platform/itemset.h"
#include "platform/joblist.h"
#include "platform/launcher.h"
#include "platform/networkmounts.h"
#include "platform/path.h"
#include "platform/shellnamespace.h"
#include "platform/systemerror.h"
#include "platform/texts.h"
#include "platform/uricopy.h"
#include "platform/volumes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QInputDialog>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardPaths>
#include <utility>

namespace {

QAction* newAction(QObject* owner, const QString& caption, const QKeySequence& key = {}) {
    auto* action = new QAction(caption, owner);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return action;
}

QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

ShellCommands::ShellCommands(MainForm& form)
    : QObject(&form), form_(form), mounts_(new platform::NetworkMounts(this)) {
    getAssocAction = newAction(this, QStringLiteral("Társítás lekérése"));
    runAsAdministratorAction = newAction(this, QStringLiteral("Futtatás rendszergazdaként"));
    // The keys other Linux file managers use, beside Ctrl+Alt+C and Ctrl+Alt+V.
    cutAction = newAction(&form, QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    copyFilesAction = newAction(&form, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    pasteFilesAction =
        newAction(&form, QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    form.addActions({cutAction, copyFilesAction, pasteFilesAction});

    using Action = platform::FileClipboard::Action;
    connect(form.propertiesAction, &QAction::triggered, this, &ShellCommands::Tulajdonsagok);
    connect(form.associateAction, &QAction::triggered, this, &ShellCommands::TarsitasMenubol);
    connect(getAssocAction, &QAction::triggered, this, &ShellCommands::GetAssoc1Click);
    connect(runAsAdministratorAction, &QAction::triggered, this,
            &ShellCommands::Futtatsrendszergazdaknt1Click);
    connect(form.shortcutAction, &QAction::triggered, this, &ShellCommands::CreateShortCut);
    connect(form.clipboardCopyAction, &QAction::triggered, this,
            [this] { copyToClipboard(Action::Copy); });
    connect(copyFilesAction, &QAction::triggered, this, [this] { copyToClipboard(Action::Copy); });
    connect(cutAction, &QAction::triggered, this, [this] { copyToClipboard(Action::Cut); });
    connect(form.clipboardPasteAction, &QAction::triggered, this,
            &ShellCommands::pasteFromClipboard);
    connect(pasteFilesAction, &QAction::triggered, this, &ShellCommands::pasteFromClipboard);
    connect(form.shellDialogAction, &QAction::triggered, this, &ShellCommands::Shelldialog1Click);
    connect(form.connectNetworkAction, &QAction::triggered, this,
            &ShellCommands::connectNetworkDrive);
    connect(form.disconnectNetworkAction, &QAction::triggered, this,
            &ShellCommands::disconnectNetworkDrive);
    connect(form.remoteDesktopAction, &QAction::triggered, this, &ShellCommands::remoteDesktop);
    connect(form.driveButtons(), &DriveButtons::drivePropertiesRequested, this,
            [this](PanelSide side, const QString&) {
                driveProperties(side == PanelSide::Left ? form_.leftPanel() : form_.rightPanel());
            });

    using Entry = PanelPopupEntries::Entry;
    PanelPopupMenu* popup = form.popupMenu();
    popup->setCommand(Entry::Properties, form.propertiesAction);
    popup->setCommand(Entry::Associate, form.associateAction);
    popup->setCommand(Entry::RunAsAdministrator, runAsAdministratorAction);
    popup->setCommand(Entry::DesktopShortcut, form.shortcutAction);
    popup->setCommand(Entry::GetAssoc, getAssocAction);
    popup->setCommand(Entry::ClipboardCopy, form.clipboardCopyAction);
    popup->setCommand(Entry::ClipboardPaste, form.clipboardPasteAction);

    // Drags start from the lists; the whole window takes drops.
    for (PanelWidget* panel : {form.leftPanel(), form.rightPanel()}) {
        panel->list()->viewport()->installEventFilter(this);
        connect(&panel->panel(), &Panel::openWithRequested, this, &ShellCommands::openWith);
    }
    form.setAcceptDrops(true);
    form.installEventFilter(this);

    connect(mounts_, &platform::NetworkMounts::mounted, this,
            [this](const QString& uri, const QString& error, const QString& local) {
                if (!error.isEmpty()) {
                    warn(uri + QStringLiteral("\r\n") + error);
                    return;
                }
                form_.rebuildDrives();
                if (!local.isEmpty()) {
                    form_.activePanel()->panel().navigateTo(local);
                }
            });
    connect(mounts_, &platform::NetworkMounts::unmounted, this,
            [this](const QString& uri, const QString& error) {
                if (!error.isEmpty()) {
                    warn(uri + QStringLiteral("\r\n") + error);
                    return;
                }
                form_.rebuildDrives();
            });
}

ShellCommands::~ShellCommands() = default;

platform::Texts ShellCommands::texts() const {
    return platform::Texts(form_.config().english);
}

void ShellCommands::retranslate() {
    const platform::Texts t = texts();
    cutAction->setText(t.text("Cut"));
    copyFilesAction->setText(t.text("Copy"));
    pasteFilesAction->setText(t.text("Paste"));
    const LanguageTable& language = form_.language();
    if (language.isLoaded()) {
        getAssocAction->setText(language.text(86));
        runAsAdministratorAction->setText(language.text(81));
    }
}

void ShellCommands::warn(const QString& text) {
    form_.dialogs().message(text, platform::MessageIcon::Warning, platform::Ok);
}

QStringList ShellCommands::selectedPaths(PanelWidget* panel) const {
    return pathsOfRows(panel, panel->selectedRows());
}

QStringList ShellCommands::pathsOfRows(PanelWidget* panel, const std::vector<int>& rows) const {
    const PanelState& state = panel->panel().state();
    QStringList paths;
    for (const int row : rows) {
        if (row < 0 || std::size_t(row) >= state.entries.size()) {
            continue;
        }
        const TFileEntry& entry = state.entries[std::size_t(row)];
        if (entry.isParent()) {
            continue;
        }
        QString path = entry.longName();
        if (entry.ShellNameSpace || path.startsWith(QStringLiteral("::"))) {
            path = form_.shell().resolve(path);
        }
        if (!path.isEmpty()) {
            paths << path;
        }
    }
    return paths;
}

QString ShellCommands::selectedFile(PanelWidget* panel) const {
    const int row = panel->currentRow();
    const auto& entries = panel->panel().state().entries;
    if (row < 0 || std::size_t(row) >= entries.size() || !entries[std::size_t(row)].IsFile) {
        return {};
    }
    return panel->panel().entryPath(row);
}

void ShellCommands::Tulajdonsagok() {
    PanelWidget* panel = form_.activePanel();
    const QStringList paths = ShellRules::propertiesPaths(
        panel->panel().state(), panel->selectedRows(),
        [this](const QString& name) { return form_.shell().resolve(name); });
    showProperties(&form_, paths, form_.config().english);
}

void ShellCommands::driveProperties(PanelWidget* panel) {
    const PanelState& state = panel->panel().state();
    const QString drive = !state.drive.isEmpty()   ? state.drive
                          : state.folder.isEmpty() ? QStringLiteral("/")
                                                   : form_.volumes().driveOf(state.folder);
    platform::DriveProperties properties;
    platform::Volume unknown;
    unknown.mountPoint = drive;
    properties.volume = form_.volumes().volume(drive).value_or(unknown);
    // What is known now; a drive that does not answer is not asked on this thread.
    properties.space = form_.driveStates().status(drive).space;
    showDriveProperties(&form_, properties, form_.config().english);
}

void ShellCommands::TarsitasMenubol() {
    const QString path = selectedFile(form_.activePanel());
    if (!path.isEmpty()) {
        openWith(path);
    }
}

void ShellCommands::openWith(const QString& path) {
    // The type may come from the file's content.
    askDrive<QString>(
        form_, QStringLiteral("openWith"), path,
        [path] { return platform::Applications::mimeTypeOf(path); },
        [this, path](const QString& type) { openWithType(path, type); });
}

void ShellCommands::openWithType(const QString& path, const QString& type) {
    OpenWithDialog dialog(path, type, platform::Applications::forType(type), form_.config().english,
                          &form_);
    if ((execDialog ? execDialog(dialog) : dialog.exec()) != QDialog::Accepted) {
        return;
    }
    QString error;
    if (!dialog.command().isEmpty()) {
        error = platform::Applications::launchCommand(dialog.command(), {path}, type,
                                                      dialog.setAsDefault());
    } else if (!dialog.applicationId().isEmpty()) {
        if (dialog.setAsDefault()) {
            error = platform::Applications::setDefault(dialog.applicationId(), type);
        }
        if (error.isEmpty()) {
            error = platform::Applications::launch(dialog.applicationId(), {path});
        }
    }
    if (!error.isEmpty()) {
        warn(path + QStringLiteral("\r\n") + error);
    }
}

void ShellCommands::GetAssoc1Click() {
    const QString path = selectedFile(form_.activePanel());
    if (path.isEmpty()) {
        return;
    }
    askDrive<QString>(
        form_, QStringLiteral("association"), path,
        [path] { return platform::Applications::defaultCommandLine(path); },
        [this, path](const QString& commandLine) {
            form_.dialogs().message(path + QLatin1Char('\r') + commandLine,
                                    platform::MessageIcon::None, platform::Ok);
        });
}

void ShellCommands::Futtatsrendszergazdaknt1Click() {
    PanelWidget* panel = form_.activePanel();
    const QString path = selectedFile(panel);
    if (path.isEmpty()) {
        return;
    }
    // Whether it is a program is asked of the file, and the program starts in its folder.
    struct Elevated {
        bool program = false;
        int error = 0;
    };
    platform::Launcher* launcher = &form_.launcher();
    const QString folder = panel->panel().state().folder;
    const auto deadline = platform::DeadlineCall::deadlineFromNow();
    askDrive<Elevated>(
        form_, QStringLiteral("elevated"), path,
        [launcher, path, folder, deadline] {
            Elevated elevated;
            elevated.program = ShellRules::runsAsAdministrator(path);
            if (elevated.program && !platform::DeadlineCall::isPast(deadline)) {
                elevated.error = launcher->startElevated(path, {}, folder);
            }
            return elevated;
        },
        [this, path](const Elevated& elevated) {
            if (!elevated.program) {
                // Only programs are started; a document would otherwise get no answer at all.
                form_.dialogs().message(
                    platform::Texts(form_.config().english)
                        .text("%1\r\nis not a program: only programs (executable files) can be "
                              "run as administrator.")
                        .arg(platform::Path::fromString(path).displayText()),
                    platform::MessageIcon::Information, platform::Ok);
            } else if (elevated.error != 0) {
                warn(elevationErrorText(elevated.error, form_.config().english));
            }
        });
}

void ShellCommands::restartElevated(const QString& folder) {
    if (elevation_) {
        return; // one password question at a time
    }
    auto watch = std::make_unique<platform::ElevatedStart>();
    if (const int error = form_.launcher().restartElevated(folder, *watch)) {
        warn(elevationErrorText(error, form_.config().english));
        return;
    }
    connect(watch.get(), &platform::ElevatedStart::running, this, [this, folder] {
        elevation_.release()->deleteLater();
        // The folder is what this window stores as the panel's last one.
        form_.activePanel()->panel().state().folder = folder;
        form_.close();
    });
    connect(watch.get(), &platform::ElevatedStart::ended, this, [this](int exitCode) {
        elevation_.release()->deleteLater();
        warn(elevationEndText(exitCode, form_.config().english));
    });
    elevation_ = std::move(watch);
}

QString ShellCommands::elevationEndText(int exitCode, bool english) {
    switch (exitCode) {
    case platform::ElevatedStart::Cancelled:
        return platform::Texts(english).text("Running as administrator was cancelled.");
    case platform::ElevatedStart::NotAuthorised:
        return platform::Texts(english).text(
            "Running as administrator was not authorised, or pkexec "
            "failed.");
    case 0:
        return platform::Texts(english).text("The administrator's window ended before it opened.");
    default:
        return platform::Texts(english)
            .text("Running as administrator failed (exit code %1).")
            .arg(exitCode);
    }
}

QString ShellCommands::elevationErrorText(int error, bool english) {
    if (error == ENOENT && QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty()) {
        return platform::Texts(english).text(
            "pkexec is not installed: install the package pkexec (or "
            "policykit-1) to run programs as administrator.");
    }
    return platform::systemErrorText(error);
}

void ShellCommands::CreateShortCut() {
    PanelWidget* panel = form_.activePanel();
    const int row = panel->currentRow();
    if (panel->selectedRows().empty() || row < 0) {
        return;
    }
    QString target = panel->panel().entryPath(row);
    if (target.startsWith(QStringLiteral("::"))) {
        target = form_.shell().resolve(target);
    }
    if (target.isEmpty()) {
        return;
    }
    QString written;
    const int error = platform::DesktopShortcut::write(
        target, platform::DesktopShortcut::desktopFolder(), &written);
    if (error != 0) {
        warn(written + QStringLiteral("\r\n") + platform::systemErrorText(error));
    }
}

void ShellCommands::copyToClipboard(platform::FileClipboard::Action action) {
    if (form_.leftPanel()->panel().state().shellMode &&
        form_.rightPanel()->panel().state().shellMode) {
        return;
    }
    const QStringList paths = selectedPaths(form_.activePanel());
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (paths.isEmpty()) {
        clipboard->clear();
        return;
    }
    std::vector<platform::Path> items;
    for (const QString& path : paths) {
        items.push_back(platform::Path::fromString(path));
    }
    clipboard->setMimeData(platform::FileClipboard::mimeData(items, action).release());
}

void ShellCommands::pasteFromClipboard() {
    if (form_.leftPanel()->panel().state().shellMode &&
        form_.rightPanel()->panel().state().shellMode) {
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) {
        warn(texts().text("The clipboard holds no files."));
        return;
    }
    transfer(form_.activePanel(), platform::FileClipboard::read(*data), false);
}

void ShellCommands::filesDropped(PanelWidget* panel, const QMimeData& data) {
    platform::FileClipboard::Contents contents = platform::FileClipboard::read(data);
    // A drop is always a copy, whatever the source offered.
    contents.action = platform::FileClipboard::Action::Copy;
    // The question comes once the drag is over. While a drag of this window runs, Qt's drag
    // takes every key, and on Wayland the drop arrives inside it: Enter and Esc would not
    // reach the question. Another program's drag is not held up by it either.
    if (dragSource_) {
        dropAfterDrag_ = {panel, std::move(contents)};
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, target = QPointer<PanelWidget>(panel), contents = std::move(contents)] {
            if (target) {
                copyDropped(target, contents);
            }
        },
        Qt::QueuedConnection);
}

void ShellCommands::copyDropped(PanelWidget* panel,
                                const platform::FileClipboard::Contents& contents) {
    form_.setActivePanel(panel);
    transfer(panel, contents, form_.config().confirmCopy);
}

void ShellCommands::transfer(PanelWidget* panel, const platform::FileClipboard::Contents& contents,
                             bool confirm) {
    const PanelState& state = panel->panel().state();
    if (state.shellMode || state.rootView || state.folder.isEmpty()) {
        warn(texts().text("Files can only be put into a folder."));
        return;
    }
    if (!contents.error.isEmpty()) {
        warn(contents.error);
        return;
    }
    if (contents.empty()) {
        warn(contents.malformedLines > 0 ? texts().text("The list of files could not be read.")
                                         : texts().text("The clipboard holds no files."));
        return;
    }
    if (contents.paths.empty()) {
        transferFound(panel, contents, confirm, {});
        return;
    }
    // Whether the files are there is asked on a worker: they may sit on a mount that does not
    // answer. The clipboard stays as it is.
    const std::vector<platform::Path> paths = contents.paths;
    QPointer<PanelWidget> target(panel);
    platform::DeadlineCall::of(*this, QStringLiteral("transfer"))
        .start<FoundPaths>(
            paths.front().toString(),
            [paths] {
                FoundPaths found;
                for (const platform::Path& path : paths) {
                    const QString text = path.toString();
                    (platform::ItemSet::fromPaths({text}).items ? found.present : found.missing)
                        << text;
                }
                if (!found.present.isEmpty()) {
                    platform::ItemSetResult built = platform::ItemSet::fromPaths(found.present);
                    found.items = std::move(built.items);
                    found.error = built.error;
                }
                return found;
            },
            [this, target, contents, confirm, paths](std::optional<FoundPaths> found) {
                if (!found) {
                    form_.tellDriveDoesNotAnswer(paths.front().toString());
                } else if (target) {
                    transferFound(target, contents, confirm, std::move(*found));
                }
            });
}

void ShellCommands::transferFound(PanelWidget* panel,
                                  const platform::FileClipboard::Contents& contents, bool confirm,
                                  FoundPaths found) {
    const PanelState& state = panel->panel().state();
    const QStringList& present = found.present;
    const QStringList& missing = found.missing;
    QStringList remote;
    QStringList refused;
    for (const QString& uri : contents.foreignUris) {
        (platform::UriCopy::canCopy(uri) ? remote : refused) << uri;
    }
    QStringList problems;
    if (!missing.isEmpty()) {
        problems << texts().text("These files do not exist:") << missing;
    }
    if (!refused.isEmpty()) {
        problems << texts().text("These addresses cannot be copied:") << refused;
    }
    if (contents.malformedLines > 0) {
        problems << texts().text("%1 lines were not file names.").arg(contents.malformedLines);
    }
    if (!problems.isEmpty()) {
        warn(problems.join(QLatin1Char('\n')));
    }
    if (present.isEmpty() && remote.isEmpty()) {
        return;
    }
    const QString folder = state.folder;
    if (confirm) {
        const CommandTexts texts(form_.config().english);
        QStringList names;
        for (const QString& p : present) {
            names << platform::Path::fromString(p).fileName();
        }
        names << remote;
        const QString source =
            present.isEmpty()
                ? QString()
                : withSlash(platform::Path::fromString(present.front()).parent().toString());
        if (form_.dialogs().message(texts.copyTitle() + QStringLiteral("\r\r") +
                                        texts.copySummary(withSlash(folder), source, names),
                                    platform::MessageIcon::Question, platform::Yes | platform::No,
                                    texts.copyTitle()) != platform::Yes) {
            return;
        }
    }
    if (!present.isEmpty()) {
        if (!found.items) {
            warn(found.error);
        } else if (contents.action == platform::FileClipboard::Action::Cut) {
            platform::Job* job =
                form_.fileCommands()->startMove(std::move(*found.items), folder, nullptr);
            // A cut is pasted once: the files are no longer where the clipboard says.
            connect(job, &platform::Job::finished, this,
                    [](const platform::OperationResult& result) {
                        if (!result.aborted) {
                            QGuiApplication::clipboard()->clear();
                        }
                    });
        } else {
            form_.fileCommands()->startCopy(std::move(*found.items), folder, nullptr);
        }
    }
    if (!remote.isEmpty()) {
        const platform::Path destination = platform::Path::fromString(folder);
        auto job = std::make_unique<platform::Job>(
            platform::JobKind::Copy, remote, folder,
            [remote, destination](const platform::StopToken& stop) {
                return platform::UriCopy::copy(remote, destination, *stop.flag());
            });
        QPointer<PanelWidget> target(panel);
        connect(job.get(), &platform::Job::finished, this,
                [this, target](const platform::OperationResult& result) {
                    QStringList lines;
                    for (const platform::OperationFailure& f : result.failures) {
                        lines << f.path + QStringLiteral(": ") + f.reason;
                    }
                    if (!lines.isEmpty()) {
                        warn(lines.join(QLatin1Char('\n')));
                    }
                    if (target) {
                        FileCommands::reread(target->panel(), target->currentRow());
                    }
                });
        form_.jobs().start(std::move(job));
    }
}

void ShellCommands::Shelldialog1Click() {
    // The folder chosen is not used: the dialog only shows the file system.
    form_.dialogs().chooseFolder(texts().text("Select a Folder :"), QString());
}

void ShellCommands::connectNetworkDrive() {
    const std::optional<QString> address = form_.dialogs().inputText(
        form_.connectNetworkAction->iconText(), // the menu's text without its "&"
        texts().text("Address (smb://, sftp://, ftp://, dav://):"), QString());
    if (!address || address->trimmed().isEmpty()) {
        return;
    }
    const QString uri = address->trimmed();
    if (!platform::NetworkMounts::isNetworkAddress(uri)) {
        warn(texts().text("Not a network address: ") + uri);
        return;
    }
    QPointer<MainForm> window(&form_);
    mounts_->mount(uri,
                   [this, window](const QString& message, const QString& user,
                                  bool) -> std::optional<platform::Credentials> {
                       if (!window) {
                           return std::nullopt;
                       }
                       const std::optional<QString> name =
                           form_.dialogs().inputText(message, texts().text("User:"), user);
                       if (!name) {
                           return std::nullopt;
                       }
                       const std::optional<QString> password =
                           form_.dialogs().inputPassword(message, texts().text("Password:"));
                       if (!password) {
                           return std::nullopt;
                       }
                       return platform::Credentials{*name, *password, false};
                   });
}

void ShellCommands::disconnectNetworkDrive() {
    const std::vector<platform::NetworkMount> mounts = platform::NetworkMounts::list();
    if (mounts.empty()) {
        form_.dialogs().message(texts().text("No network place is connected."),
                                platform::MessageIcon::Information, platform::Ok);
        return;
    }
    QStringList names;
    for (const platform::NetworkMount& m : mounts) {
        names << m.name + QStringLiteral("  (") + m.uri + QLatin1Char(')');
    }
    QInputDialog dialog(&form_);
    dialog.setObjectName(QStringLiteral("disconnectDialog"));
    dialog.setWindowTitle(form_.disconnectNetworkAction->iconText());
    dialog.setLabelText(texts().text("Network place:"));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    if ((execDialog ? execDialog(dialog) : dialog.exec()) != QDialog::Accepted) {
        return;
    }
    const qsizetype index = names.indexOf(dialog.textValue());
    if (index < 0) {
        return;
    }
    mounts_->unmount(mounts[std::size_t(index)].uri);
}

void ShellCommands::remoteDesktop() {
    const QStringList clients = {QStringLiteral("remmina"), QStringLiteral("xfreerdp"),
                                 QStringLiteral("krdc")};
    for (const QString& client : clients) {
        if (!QStandardPaths::findExecutable(client).isEmpty()) {
            const int error = form_.launcher().startCommand({client}, QString());
            if (error != 0) {
                warn(client + QStringLiteral("\r\n") + platform::systemErrorText(error));
            }
            return;
        }
    }
    form_.dialogs().message(texts()
                                .text("No remote desktop program is installed (tried: %1).")
                                .arg(clients.join(QStringLiteral(", "))),
                            platform::MessageIcon::Information, platform::Ok);
}

PanelWidget* ShellCommands::dropTargetAt(const QPoint& windowPos) const {
    PanelWidget* left = form_.leftPanel();
    const PanelState& ls = left->panel().state();
    const PanelState& rs = form_.rightPanel()->panel().state();
    if ((ls.shellMode && rs.shellMode) || (ls.rootView && rs.rootView)) {
        return nullptr;
    }
    const QPoint leftOrigin = left->mapTo(&form_, QPoint(0, 0));
    const bool overLeft =
        windowPos.x() >= leftOrigin.x() && windowPos.x() < leftOrigin.x() + left->width();
    PanelWidget* target = overLeft ? left : form_.rightPanel();
    // A drag of ours is not dropped on the half it came from.
    if (target == dragSource_ || target->panel().state().rootView) {
        return nullptr;
    }
    return target;
}

void ShellCommands::startDrag(PanelWidget* panel, int pressedRow) {
    if (form_.leftPanel()->panel().state().shellMode &&
        form_.rightPanel()->panel().state().shellMode) {
        return;
    }
    const QStringList paths = pathsOfRows(
        panel, panel->isMarked(pressedRow) ? panel->markedRows() : std::vector<int>{pressedRow});
    if (paths.isEmpty()) {
        return;
    }
    std::vector<platform::Path> items;
    for (const QString& path : paths) {
        items.push_back(platform::Path::fromString(path));
    }
    auto* drag = new QDrag(panel->list());
    drag->setMimeData(
        platform::FileClipboard::mimeData(items, platform::FileClipboard::Action::Copy).release());
    dragSource_ = panel;
    // The receiver decides between copy and move; drops on our own window always copy.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    dragSource_ = nullptr;
    if (DroppedFiles dropped = std::exchange(dropAfterDrag_, {}); dropped.panel) {
        copyDropped(dropped.panel, dropped.contents);
    }
    PanelWidget* other = panel == form_.leftPanel() ? form_.rightPanel() : form_.leftPanel();
    if (!other->panel().state().shellMode &&
        other->panel().state().folder == panel->panel().state().folder) {
        FileCommands::reread(other->panel(), other->currentRow());
    }
}

bool ShellCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const QMimeData* data = drag->mimeData();
            const bool files = data && (data->hasFormat(platform::FileClipboard::uriListFormat) ||
                                        data->hasFormat(platform::FileClipboard::gnomeFormat));
            // The enter is taken wherever it happens, or the window would see no more of
            // this drag; the moves then say where a drop is welcome.
            if (files &&
                (event->type() == QEvent::DragEnter || dropTargetAt(drag->position().toPoint()))) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            PanelWidget* target = dropTargetAt(drop->position().toPoint());
            if (!target || !drop->mimeData()) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            filesDropped(target, *drop->mimeData());
            return true;
        }
        default:
            return false;
        }
    }
    for (PanelWidget* panel : {form_.leftPanel(), form_.rightPanel()}) {
        if (watched != panel->list()->viewport()) {
            continue;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressedPanel_ = mouse->button() == Qt::LeftButton ? panel : nullptr;
            pressPos_ = mouse->position().toPoint();
            return false;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            pressedPanel_ = nullptr;
            return false;
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (pressedPanel_ != panel || !(mouse->buttons() & Qt::LeftButton) ||
                (mouse->position().toPoint() - pressPos_).manhattanLength() <
                    QApplication::startDragDistance()) {
                return false;
            }
            const QModelIndex index = panel->list()->indexAt(pressPos_);
            if (!index.isValid()) {
                return false;
            }
            pressedPanel_ = nullptr;
            startDrag(panel, index.row());
            return true;
        }
        default:
            return false;
        }
    }
    return false;
}
