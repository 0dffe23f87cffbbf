#include "fileops/ui/attributecommand.h"

#include "fileops/attributechange.h"
#include "fileops/attributeeditor.h"
#include "fileops/ui/attrform.h"
#include "platform/formats.h"

#include "panels/panel.h"
#include "platform/attributes.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/systemerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileIconProvider>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <algorithm>
#include <memory>
#include <optional>
#include <sys/stat.h>

AttributeCommand::AttributeCommand(FileCommandHost host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

void AttributeCommand::FileAttrActionExecute() {
    Panel* p = host_.active();
    if (p == nullptr || p->state().shellMode) {
        return;
    }
    FileAttrubutes();
}

void AttributeCommand::FileAttrubutes() {
    const std::vector<int> selected = host_.selectedRows(*host_.active());
    if (selected.empty() && host_.selectedRows(*host_.left).empty() &&
        host_.selectedRows(*host_.right).empty()) {
        return;
    }
    const PanelState& state = host_.active()->state();
    const int row = state.rememberedRow;
    QString name;
    QString folder;
    QDateTime date;
    bool isFile = false;
    QString encryptedNote;
    if (row >= 0 && size_t(row) < state.entries.size() &&
        std::find(selected.begin(), selected.end(), row) != selected.end()) {
        const TFileEntry& entry = state.entries[size_t(row)];
        name = entry.RealName;
        folder = state.folder;
        if (entry.date_tim != TFileEntry::NoDate) {
            date = QDateTime::fromMSecsSinceEpoch(entry.date_tim);
        }
        isFile = entry.IsFile;
        if (entry.attr & platform::AttrEncrypted) {
            encryptedNote =
                name + QStringLiteral(" : ") + host_.text(160, QStringLiteral("ENCRYPTED"));
        }
    }
    if (name.isEmpty() || name == QLatin1String("..")) {
        host_.dialogs->message(host_.text(161, QStringLiteral("Mégsem")),
                               platform::MessageIcon::Question, platform::Ok);
        return;
    }
    Item item;
    item.path = folder + name;
    item.name = name;
    item.folder = folder;
    item.date = date;
    item.isFile = isFile;
    item.encryptedNote = encryptedNote;
    struct Read {
        std::optional<Item> item;
        int error = 0;
    };
    platform::DeadlineCall::of(*this, QStringLiteral("attributes"))
        .start<Read>(
            item.path,
            [item]() mutable {
                Read read;
                const std::optional<std::uint32_t> bits = AttributeEditor::read(item.path);
                const std::optional<AttributeEditor::Ownership> own =
                    bits ? AttributeEditor::ownership(item.path) : std::nullopt;
                if (!bits || !own) {
                    read.error = errno;
                    return read;
                }
                item.bits = *bits;
                item.mode = own->mode;
                item.owner = own->owner;
                item.group = own->group;
                item.ownerName = platform::Accounts::userName(own->owner);
                item.groupName = platform::Accounts::groupName(own->group);
                item.owners = platform::Accounts::assignableOwners();
                // Only the owner (or the administrator) may give the item another group.
                if (platform::Accounts::mayChangeOwner() ||
                    own->owner == platform::Accounts::currentUser()) {
                    item.groups = platform::Accounts::assignableGroups();
                }
                read.item = std::move(item);
                return read;
            },
            [this, path = item.path](std::optional<Read> read) {
                if (!read) {
                    host_.dialogs->message(
                        platform::DeadlineCall::notAnsweringText(
                            platform::DeadlineCall::driveOf(path), host_.settings().english),
                        platform::MessageIcon::Warning, platform::Ok);
                } else if (!read->item) {
                    host_.dialogs->message(platform::systemErrorText(read->error),
                                           platform::MessageIcon::Warning, platform::Ok);
                } else {
                    showDialog(*read->item);
                }
            });
}

void AttributeCommand::fillPermissions(TAttrForm& form, const Item& item) {
    form.setPermissions(item.mode & 0777);
    const auto fill = [](QComboBox* box, const std::vector<platform::Account>& accounts,
                         unsigned current, const QString& currentName) {
        box->clear();
        box->addItem(currentName, current);
        for (const platform::Account& account : accounts) {
            if (account.id != current) {
                box->addItem(account.name, account.id);
            }
        }
        box->setCurrentIndex(0);
        box->setEnabled(!accounts.empty());
    };
    fill(form.OwnerBox, item.owners, item.owner, item.ownerName);
    fill(form.GroupBox, item.groups, item.group, item.groupName);
    form.RecursiveBox->setVisible(!item.isFile && S_ISDIR(item.mode));
    // Read-only is the owner's write permission: the two boxes follow each other.
    QCheckBox* ownerWrite = form.Permission[0][1];
    connect(form.ReadOnly, &QCheckBox::toggled, &form, [&form, ownerWrite](bool readOnly) {
        const QSignalBlocker blocker(form.ReadOnly);
        if (readOnly) {
            for (int who = 0; who < 3; ++who) {
                form.Permission[who][1]->setChecked(false);
            }
        } else {
            ownerWrite->setChecked(true);
        }
    });
    connect(ownerWrite, &QCheckBox::toggled, &form, [&form](bool writable) {
        const QSignalBlocker blocker(form.ReadOnly);
        form.ReadOnly->setChecked(!writable);
    });
}

void AttributeCommand::showDialog(const Item& item) {
    TAttrForm form(host_.window);
    if (host_.languageLoaded && host_.languageLoaded()) {
        form.setWindowTitle(host_.text(152, form.windowTitle()));
        form.DateCheckBox->setText(host_.text(153, form.DateCheckBox->text()));
        form.GroupBox1->setTitle(host_.text(154, form.GroupBox1->title()));
        form.Archive->setText(host_.text(155, form.Archive->text()));
        form.ReadOnly->setText(host_.text(156, form.ReadOnly->text()));
        form.System->setText(host_.text(157, form.System->text()));
        form.Hidden->setText(host_.text(158, form.Hidden->text()));
        form.CancelBtn->setText(host_.text(159, form.CancelBtn->text()));
    }
    const QFontMetrics metrics(host_.window != nullptr ? host_.window->font() : form.font());
    auto shortened = [&metrics](const QString& text) {
        return metrics.horizontalAdvance(text) > 440
                   ? metrics.elidedText(text, Qt::ElideMiddle, 470)
                   : text;
    };
    form.FileDirName->setText(shortened(item.name));
    form.FilePathName->setText(shortened(item.folder));
    form.ChangeDate->setText(platform::Formats::dateTime(item.date));
    form.EnycryptedL->setText(item.encryptedNote);
    form.DateCheckBox->setEnabled(item.isFile);
    form.DatePicker->setEnabled(item.isFile);
    form.TimePicker->setEnabled(item.isFile);
    form.DatePicker->setDate(item.date.date());
    form.TimePicker->setTime(item.date.time());
    // By the name only: the icon of the item's type reads nothing of the item.
    const QIcon generic =
        QFileIconProvider().icon(item.isFile ? QFileIconProvider::File : QFileIconProvider::Folder);
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(item.name, QMimeDatabase::MatchExtension);
    form.FileIconImage->setPixmap(
        (item.isFile
             ? QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), generic))
             : generic)
            .pixmap(32, 32));
    form.ReadOnly->setChecked(item.bits & platform::AttrReadOnly);
    form.Archive->setChecked(item.bits & platform::AttrArchive);
    form.System->setChecked(item.bits & platform::AttrSystem);
    form.Hidden->setChecked(item.bits & platform::AttrHidden);
    fillPermissions(form, item);

    const int result = host_.execDialog ? host_.execDialog(form) : form.exec();
    if (result != QDialog::Accepted) {
        return;
    }
    // The time shown has whole seconds: left as it was shown, the file keeps its own,
    // fraction and all.
    AttributeRequest request;
    request.path = item.path;
    AttributeEditor::Change& change = request.change;
    if (form.DateCheckBox->isChecked() && form.DateCheckBox->isEnabled()) {
        const QDateTime picked(form.DatePicker->date(), form.TimePicker->time());
        if (!item.date.isValid() || picked.toSecsSinceEpoch() != item.date.toSecsSinceEpoch()) {
            change.modified = picked;
        }
    }
    change.oldBits = item.bits;
    change.newBits = item.bits & ~AttributeEditor::EditableBits;
    change.newBits |= form.ReadOnly->isChecked() ? std::uint32_t(platform::AttrReadOnly) : 0u;
    change.newBits |= form.Archive->isChecked() ? std::uint32_t(platform::AttrArchive) : 0u;
    change.newBits |= form.System->isChecked() ? std::uint32_t(platform::AttrSystem) : 0u;
    change.newBits |= form.Hidden->isChecked() ? std::uint32_t(platform::AttrHidden) : 0u;
    const unsigned permissions = form.permissions();
    if (permissions != (item.mode & 0777)) {
        change.permissions = (item.mode & 07000) | permissions;
    }
    const unsigned owner = form.OwnerBox->currentData().toUInt();
    const unsigned group = form.GroupBox->currentData().toUInt();
    if (form.OwnerBox->currentIndex() > 0 && owner != item.owner) {
        change.owner = owner;
    }
    if (form.GroupBox->currentIndex() > 0 && group != item.group) {
        change.group = group;
    }
    request.recursive = !form.RecursiveBox->isHidden() && form.RecursiveBox->isChecked();
    if (request.recursive) {
        request.inside = AttributeRequest::insideChange(item.mode & 0777, permissions, change.owner,
                                                        change.group);
    }
    if (change.newBits == change.oldBits && !change.modified && !change.permissions &&
        !change.owner && !change.group && (!request.recursive || request.inside.empty())) {
        return;
    }
    Panel* p = host_.active();
    Panel* q = p == host_.left ? host_.right : host_.left;
    auto outcome = std::make_shared<AttributeOutcome>();
    auto job = std::make_unique<platform::Job>(platform::JobKind::Attributes,
                                               QStringList{item.path}, QString(),
                                               [request, outcome](const platform::StopToken& stop) {
                                                   *outcome = AttributeChange::apply(request, stop);
                                                   platform::OperationResult result;
                                                   result.aborted = outcome->error != 0;
                                                   return result;
                                               });
    const QPointer<Panel> panel(p);
    const QPointer<Panel> other(q);
    connect(job.get(), &platform::Job::finished, this, [this, outcome, panel, other, item] {
        if (outcome->error != 0) {
            const QString reason = platform::systemErrorText(outcome->error);
            host_.dialogs->message(outcome->failedPath == item.path
                                       ? reason
                                       : outcome->failedPath + QStringLiteral("\r\n") + reason,
                                   platform::MessageIcon::Warning, platform::Ok);
        }
        if (!panel) {
            return;
        }
        const int remembered = panel->state().rememberedRow;
        if (other && other->state().folder == panel->state().folder) {
            FileCommands::reread(*other);
        }
        FileCommands::reread(*panel, remembered);
    });
    host_.jobs->start(std::move(job));
}
