#include "fileops/ui/renamer.h"

#include "fileops/commandtexts.h"
#include "fileops/ui/renameeditor.h"

#include "panels/panel.h"
#include "panels/ui/panelwidget.h"
#include "platform/attributes.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/fileoperation.h"
#include "platform/folderlisting.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/openforwriting.h"
#include "platform/renamenoreplace.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/uniquefd.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// What F9 finds out about an entry before its editor opens.
struct RenameCheck {
    int error = 0;        // the system's reason not to rename it, told to the user
    bool refused = false; // a system item: no editor, without a word
};

RenameCheck checkRenamable(const QString& path, bool isFile) {
    RenameCheck check;
    if (isFile) {
        const QByteArray bytes = platform::fileNameToBytes(path);
        const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno != ELOOP) {
            check.error = errno;
            return check;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    const std::int64_t attributes = platform::attributesOf(path);
    if (attributes >= 0 && (attributes & platform::AttrSystem) != 0) {
        check.refused = true;
    } else if (isFile && platform::openForWritingElsewhere(path)) {
        check.error = EBUSY;
    }
    return check;
}

// Whether the entry at path answers: asked before anything is renamed, so that a drive that
// stopped answering is found out before it is changed.
int probe(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? 0 : errno;
}

// What renaming a file without replacing another did.
struct FileRename {
    int error = 0;
    bool targetExists = false; // another entry has the new name: the user is asked first
};

FileRename renameWithoutReplacing(const QString& oldPath, const QString& newPath,
                                  std::chrono::steady_clock::time_point deadline) {
    const QByteArray from = platform::fileNameToBytes(oldPath);
    const QByteArray to = platform::fileNameToBytes(newPath);
    FileRename done;
    if (const int error = probe(from)) {
        done.error = error;
        return done;
    }
    if (platform::DeadlineCall::isPast(deadline)) {
        return done; // the user was told that nothing was done
    }
    const int error =
        platform::renameNoReplace(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
    if (error != EEXIST) {
        done.error = error;
        return done;
    }
    const QByteArray folder = platform::fileNameToBytes(QFileInfo(oldPath).path());
    platform::UniqueFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArray fromName = platform::fileNameToBytes(QFileInfo(oldPath).fileName());
    const QByteArray toName = platform::fileNameToBytes(QFileInfo(newPath).fileName());
    struct stat source {};
    struct stat target {};
    if (dir.valid() &&
        ::fstatat(dir.get(), fromName.constData(), &source, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstatat(dir.get(), toName.constData(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
        platform::sameEntry(source, target)) {
        // Only the case changes on a file system that ignores case: one entry, not a conflict.
        done.error =
            platform::renameThroughTemporary(dir.get(), fromName.constData(), toName.constData());
        return done;
    }
    done.targetExists = true;
    return done;
}

} // namespace

Renamer::Renamer(FileCommandHost host, PanelWidget* left, PanelWidget* right, QObject* parent)
    : QObject(parent), host_(std::move(host)), left_(left), right_(right),
      editor_(new RenameEditor()) {
    connect(editor_, &RenameEditor::accepted, this, [this](const QString& text) {
        if (const std::optional<Editing> editing = std::exchange(editing_, std::nullopt)) {
            rename(*editing, text);
        }
    });
    connect(editor_, &RenameEditor::abandoned, this, [this] {
        editing_.reset();
        host_.left->state().renaming = false;
        host_.right->state().renaming = false;
    });
    // The slow second click on a selected row takes the same way as F9.
    for (PanelWidget* w : {left_, right_}) {
        connect(w, &PanelWidget::renameRequested, this,
                [this](PanelWidget* panel) { AtnevezesProc(panel); });
    }
}

Renamer::~Renamer() {
    // The editor lives in a list's viewport once opened; before that it has no parent.
    if (editor_->parent() == nullptr) {
        delete editor_;
    }
}

void Renamer::message(const QString& text) const {
    host_.dialogs->message(text, platform::MessageIcon::Warning, platform::Ok);
}

void Renamer::AtnevezesProc(PanelWidget* panel) {
    PanelState& state = panel->panel().state();
    const int row = panel->currentRow();
    if (state.shellMode || panel->selectedRows().empty() || row < 0 ||
        size_t(row) >= state.entries.size()) {
        return;
    }
    const Editing editing{panel, state.folder, state.entries[size_t(row)]};
    // The parent row is never renamed.
    if (editing.entry.isParent() || editing.entry.RealName.isEmpty()) {
        return;
    }
    state.renaming = true;
    // The entry is looked at on a worker: it may sit on a mount that does not answer.
    const QString path = editing.folder + editing.entry.RealName;
    const bool isFile = editing.entry.IsFile;
    platform::DeadlineCall::of(*this, QStringLiteral("check"))
        .start<RenameCheck>(
            path, [path, isFile] { return checkRenamable(path, isFile); },
            [this, editing, row, path](std::optional<RenameCheck> check) {
                PanelState& now = editing.panel->panel().state();
                // The panel may have gone on meanwhile: the editor opens only on the same row.
                const bool same = now.folder == editing.folder &&
                                  editing.panel->currentRow() == row &&
                                  size_t(row) < now.entries.size() &&
                                  now.entries[size_t(row)].RealName == editing.entry.RealName;
                if (!check || check->error != 0 || check->refused || !same) {
                    now.renaming = false;
                }
                if (!check) {
                    tellDriveDoesNotAnswer(host_, path);
                } else if (check->error != 0) {
                    message(platform::systemErrorText(check->error));
                } else if (!check->refused && same) {
                    editing_ = editing;
                    editor_->open(editing.panel->list(), row, editing.entry.RealName);
                }
            });
}

void Renamer::edited(PanelWidget* panel, const QString& s) {
    if (editing_ && editing_->panel == panel) {
        rename(*std::exchange(editing_, std::nullopt), s);
        return;
    }
    const PanelState& state = panel->panel().state();
    const int row = panel->currentRow();
    if (row < 0 || size_t(row) >= state.entries.size()) {
        panel->panel().state().renaming = false;
        return;
    }
    rename(Editing{panel, state.folder, state.entries[size_t(row)]}, s);
}

bool Renamer::confirmOnlyExtension(const Editing& editing, const QString& s) {
    const QString& old = editing.entry.RealName;
    const bool onlyExtension = s.size() > 1 && s.startsWith(QLatin1Char('.')) &&
                               s.indexOf(QLatin1Char('.'), 1) < 0 &&
                               old.lastIndexOf(QLatin1Char('.')) > 0;
    if (!onlyExtension) {
        return true;
    }
    const CommandTexts texts(host_.settings && host_.settings().english);
    if (host_.dialogs->message(texts.onlyExtensionQuestion(s), platform::MessageIcon::Question,
                               platform::Yes | platform::No) == platform::Yes) {
        return true;
    }
    const int row = editing.panel->panel().findRowByName(old);
    if (row >= 0 && editing.panel->panel().state().folder == editing.folder) {
        editing.panel->selectRow(row);
        editing_ = editing;
        editor_->open(editing.panel->list(), row, s);
    } else {
        editing.panel->panel().state().renaming = false;
    }
    return false;
}

void Renamer::rename(const Editing& editing, const QString& s) {
    PanelWidget* panel = editing.panel;
    PanelState& state = panel->panel().state();
    const TFileEntry& entry = editing.entry;
    if (s.isEmpty() || s == entry.RealName) {
        state.renaming = false;
        return;
    }
    if (s.contains(QLatin1Char('/')) || s.contains(QChar(0)) || s == QLatin1String(".") ||
        s == QLatin1String("..")) {
        // A rename never moves the entry into another folder.
        state.renaming = false;
        message(CommandTexts(host_.settings && host_.settings().english).invalidRenameName(s));
        return;
    }
    if (!confirmOnlyExtension(editing, s)) {
        return;
    }
    state.renaming = false;
    const QString oldPath = editing.folder + entry.RealName;
    // The other panel inside a folder renamed goes to where the folder was.
    const PanelState& os = other(panel)->panel().state();
    const QString otherInside =
        !os.shellMode && platform::Path::fromString(os.folder).isSameOrChildOf(
                             platform::Path::fromString(oldPath))
            ? os.folder
            : QString();
    if (entry.IsDir || entry.SymLink || entry.IsLink || !entry.IsFile) {
        renameByEngine(editing, s, otherInside);
    } else {
        renameFile(editing, s);
    }
}

void Renamer::renamed(const Editing& editing, const QString& s, const QString& otherGone) {
    Panel& logic = editing.panel->panel();
    logic.reread([&logic, s](const Panel::ReadOutcome&) {
        Q_EMIT logic.selectRowRequested(std::max(0, logic.findRowByName(s)));
    });
    Panel& otherLogic = other(editing.panel)->panel();
    const PanelState& os = otherLogic.state();
    if (os.shellMode) {
        return;
    }
    if (os.folder == editing.folder) {
        FileCommands::reread(otherLogic);
    } else if (!otherGone.isEmpty() && os.folder == otherGone) {
        otherLogic.navigateTo(editing.folder);
    }
}

void Renamer::renameByEngine(const Editing& editing, const QString& s, const QString& otherInside) {
    // The drive is asked first, with a deadline; the rename itself is a job, whose questions
    // come to the window.
    const QString oldPath = editing.folder + editing.entry.RealName;
    const QByteArray bytes = platform::fileNameToBytes(oldPath);
    platform::DeadlineCall::of(*this, QStringLiteral("rename"))
        .start<int>(
            oldPath, [bytes] { return probe(bytes); },
            [this, editing, s, oldPath, otherInside](std::optional<int> answered) {
                if (!answered) {
                    tellDriveDoesNotAnswer(host_, oldPath);
                    return;
                }
                const std::shared_ptr<platform::OperationUi> ui = host_.makeUi(false);
                auto gone = std::make_shared<bool>(false);
                auto job = std::make_unique<platform::Job>(
                    platform::JobKind::Rename, QStringList{oldPath}, editing.folder,
                    [ui, oldPath, s, otherInside, gone](const platform::StopToken& stop) {
                        platform::FileOperation operation(*ui);
                        operation.setStopFlag(stop.flag());
                        platform::OperationResult result = operation.rename(oldPath, s);
                        *gone = !otherInside.isEmpty() &&
                                !platform::FolderListing::isFolder(otherInside);
                        return result;
                    });
                connect(job.get(), &platform::Job::finished, this,
                        [this, editing, s, otherInside, gone] {
                            renamed(editing, s, *gone ? otherInside : QString());
                        });
                host_.jobs->start(std::move(job));
            });
}

void Renamer::renameFile(const Editing& editing, const QString& s) {
    const QString oldPath = editing.folder + editing.entry.RealName;
    const QString newPath = editing.folder + s;
    const auto deadline = platform::DeadlineCall::deadlineFromNow();
    platform::DeadlineCall::of(*this, QStringLiteral("rename"))
        .start<FileRename>(
            oldPath,
            [oldPath, newPath, deadline] {
                return renameWithoutReplacing(oldPath, newPath, deadline);
            },
            [this, editing, s, oldPath, newPath](std::optional<FileRename> done) {
                if (!done) {
                    tellDriveDoesNotAnswer(host_, oldPath);
                } else if (done->targetExists) {
                    replace(editing, s);
                } else {
                    if (done->error != 0) {
                        message(platform::systemErrorText(done->error));
                    }
                    renamed(editing, s, QString());
                }
            });
}

void Renamer::replace(const Editing& editing, const QString& s) {
    const QString oldPath = editing.folder + editing.entry.RealName;
    const QString newPath = editing.folder + s;
    const QString question = host_.text(99, QStringLiteral("Az átnevezés nem történt meg")) +
                             QStringLiteral("\r") + newPath + QStringLiteral("\r\r") +
                             host_.text(100, QStringLiteral("Felülírjam?"));
    if (host_.dialogs->message(question, platform::MessageIcon::Question,
                               platform::Yes | platform::No) != platform::Yes) {
        renamed(editing, s, QString());
        return;
    }
    // rename(2) replaces the old file in one step, a read-only one too: should the rename
    // fail (the source went while the question was open), the old file is still there.
    const QByteArray from = platform::fileNameToBytes(oldPath);
    const QByteArray to = platform::fileNameToBytes(newPath);
    platform::DeadlineCall::of(*this, QStringLiteral("rename"))
        .start<int>(
            oldPath,
            [from, to] { return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno; },
            [this, editing, s, oldPath](std::optional<int> error) {
                if (!error) {
                    tellDriveDoesNotAnswer(host_, oldPath);
                    return;
                }
                if (*error != 0) {
                    message(platform::systemErrorText(*error));
                }
                renamed(editing, s, QString());
            });
}
