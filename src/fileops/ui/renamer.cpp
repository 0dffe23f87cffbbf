#include "fileops/ui/renamer.h"

#include "fileops/commandtexts.h"
#include "fileops/shelloperations.h"
#include "fileops/ui/renameeditor.h"

#include "panels/panel.h"
#include "panels/ui/panelwidget.h"
#include "platform/attributes.h"
#include "platform/dialogs.h"
#include "platform/folderlisting.h"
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
    if (state.shellMode || panel->selectedRows().empty()) {
        return;
    }
    state.renaming = true;
    const std::optional<QString> text = editing(panel);
    if (!text) {
        state.renaming = false;
        return;
    }
    editing_ = Editing{panel, state.folder, state.entries[size_t(panel->currentRow())]};
    editor_->open(panel->list(), panel->currentRow(), *text);
}

std::optional<QString> Renamer::editing(PanelWidget* panel) {
    const PanelState& state = panel->panel().state();
    const int row = panel->currentRow();
    if (state.shellMode || row < 0 || size_t(row) >= state.entries.size()) {
        return std::nullopt;
    }
    const TFileEntry& entry = state.entries[size_t(row)];
    // The parent row is never renamed.
    if (entry.isParent() || entry.RealName.isEmpty()) {
        return std::nullopt;
    }
    const QString path = state.folder + entry.RealName;
    const QByteArray bytes = platform::fileNameToBytes(path);
    if (entry.IsFile) {
        const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno != ELOOP) {
            message(platform::systemErrorText(errno));
            return std::nullopt;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    const std::int64_t attributes = platform::attributesOf(path);
    if (attributes >= 0 && (attributes & platform::AttrSystem) != 0) {
        return std::nullopt;
    }
    if (entry.IsFile && platform::openForWritingElsewhere(path)) {
        message(platform::systemErrorText(EBUSY));
        return std::nullopt;
    }
    return entry.RealName;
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
    const QString oldPath = editing.folder + entry.RealName;
    const QString newPath = editing.folder + s;
    const bool viaEngine = entry.IsDir || entry.SymLink || entry.IsLink || !entry.IsFile;
    if (viaEngine) {
        const auto ui = host_.makeUi(true);
        (void)shellops::mydlgRenameFiles(oldPath, s, *ui);
    } else {
        renameFile(oldPath, newPath);
    }
    state.renaming = false;
    Panel& logic = panel->panel();
    logic.reread([&logic, s](const Panel::ReadOutcome&) {
        Q_EMIT logic.selectRowRequested(std::max(0, logic.findRowByName(s)));
    });

    Panel& otherLogic = other(panel)->panel();
    const PanelState& os = otherLogic.state();
    if (!os.shellMode) {
        if (os.folder == editing.folder) {
            FileCommands::reread(otherLogic);
        } else if (!platform::FolderListing::isFolder(os.folder)) {
            otherLogic.navigateTo(editing.folder);
        }
    }
}

void Renamer::renameFile(const QString& oldPath, const QString& newPath) {
    const QByteArray from = platform::fileNameToBytes(oldPath);
    const QByteArray to = platform::fileNameToBytes(newPath);
    const int error =
        platform::renameNoReplace(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
    if (error == 0) {
        return;
    }
    if (error != EEXIST) {
        message(platform::systemErrorText(error));
        return;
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
        if (const int caseError = platform::renameThroughTemporary(dir.get(), fromName.constData(),
                                                                   toName.constData())) {
            message(platform::systemErrorText(caseError));
        }
        return;
    }
    const QString question = host_.text(99, QStringLiteral("Az átnevezés nem történt meg")) +
                             QStringLiteral("\r") + newPath + QStringLiteral("\r\r") +
                             host_.text(100, QStringLiteral("Felülírjam?"));
    if (host_.dialogs->message(question, platform::MessageIcon::Question,
                               platform::Yes | platform::No) != platform::Yes) {
        return;
    }
    // rename(2) replaces the old file in one step, a read-only one too: should the rename
    // fail (the source went while the question was open), the old file is still there.
    if (::rename(from.constData(), to.constData()) != 0) {
        message(platform::systemErrorText(errno));
    }
}
