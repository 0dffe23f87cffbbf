#include "fileops/ui/renamer.h"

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

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Renamer::Renamer(FileCommandHost host, PanelWidget* left, PanelWidget* right, QObject* parent)
    : QObject(parent), host_(std::move(host)), left_(left), right_(right),
      editor_(new RenameEditor()) {
    connect(editor_, &RenameEditor::accepted, this, [this](const QString& text) {
        for (PanelWidget* w : {left_, right_}) {
            if (w->list() == editor_->list()) {
                edited(w, text);
            }
        }
    });
    connect(editor_, &RenameEditor::abandoned, this, [this] {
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
    PanelState& state = panel->panel().state();
    const int row = panel->currentRow();
    if (s.isEmpty() || row < 0 || size_t(row) >= state.entries.size()) {
        state.renaming = false;
        return;
    }
    const TFileEntry entry = state.entries[size_t(row)];
    if (s == entry.RealName) {
        state.renaming = false;
        return;
    }
    const QString oldPath = state.folder + entry.RealName;
    const QString newPath = state.folder + s;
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
        if (os.folder == state.folder) {
            FileCommands::reread(otherLogic);
        } else if (!platform::FolderListing::isFolder(os.folder)) {
            otherLogic.navigateTo(state.folder);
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
    const QString question = host_.text(99, QStringLiteral("Az átnevezés nem történt meg")) +
                             QStringLiteral("\r") + newPath + QStringLiteral("\r\r") +
                             host_.text(100, QStringLiteral("Felülírjam?"));
    if (host_.dialogs->message(question, platform::MessageIcon::Question,
                               platform::Yes | platform::No) != platform::Yes) {
        return;
    }
    // A read-only file is replaced too: its attributes are cleared first.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        ::chmod(to.constData(), st.st_mode | S_IWUSR);
        (void)platform::writeStoredAttributes(newPath, 0);
    }
    if (::unlink(to.constData()) != 0) {
        message(platform::systemErrorText(errno));
        return;
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        message(platform::systemErrorText(errno));
    }
}
