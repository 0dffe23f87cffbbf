#include "fileops/ui/attributecommand.h"

#include "fileops/attributeeditor.h"
#include "fileops/ui/attrform.h"
#include "platform/formats.h"

#include "panels/panel.h"
#include "platform/attributes.h"
#include "platform/dialogs.h"
#include "platform/systemerror.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <algorithm>
#include <optional>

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
    Panel* p = host_.active();
    Panel* q = p == host_.left ? host_.right : host_.left;
    const PanelState& state = p->state();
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
    const QString path = folder + name;
    const std::optional<std::uint32_t> oldBits = AttributeEditor::read(path);
    if (!oldBits) {
        host_.dialogs->message(platform::systemErrorText(errno), platform::MessageIcon::Warning,
                               platform::Ok);
        return;
    }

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
    form.FileDirName->setText(shortened(name));
    form.FilePathName->setText(shortened(folder));
    form.ChangeDate->setText(platform::Formats::dateTime(date));
    form.EnycryptedL->setText(encryptedNote);
    form.DateCheckBox->setEnabled(isFile);
    form.DatePicker->setEnabled(isFile);
    form.TimePicker->setEnabled(isFile);
    form.DatePicker->setDate(date.date());
    form.TimePicker->setTime(date.time());
    form.FileIconImage->setPixmap(QFileIconProvider().icon(QFileInfo(path)).pixmap(32, 32));
    form.ReadOnly->setChecked(*oldBits & platform::AttrReadOnly);
    form.Archive->setChecked(*oldBits & platform::AttrArchive);
    form.System->setChecked(*oldBits & platform::AttrSystem);
    form.Hidden->setChecked(*oldBits & platform::AttrHidden);

    const int result = host_.execDialog ? host_.execDialog(form) : form.exec();
    if (result != QDialog::Accepted) {
        return;
    }
    // The time shown has whole seconds: left as it was shown, the file keeps its own,
    // fraction and all.
    std::optional<QDateTime> modified;
    if (form.DateCheckBox->isChecked() && form.DateCheckBox->isEnabled()) {
        const QDateTime picked(form.DatePicker->date(), form.TimePicker->time());
        if (!date.isValid() || picked.toSecsSinceEpoch() != date.toSecsSinceEpoch()) {
            modified = picked;
        }
    }
    std::uint32_t newBits = *oldBits & ~AttributeEditor::EditableBits;
    newBits |= form.ReadOnly->isChecked() ? std::uint32_t(platform::AttrReadOnly) : 0u;
    newBits |= form.Archive->isChecked() ? std::uint32_t(platform::AttrArchive) : 0u;
    newBits |= form.System->isChecked() ? std::uint32_t(platform::AttrSystem) : 0u;
    newBits |= form.Hidden->isChecked() ? std::uint32_t(platform::AttrHidden) : 0u;
    if (newBits == *oldBits && !modified) {
        return;
    }
    if (const int error = AttributeEditor::apply(path, *oldBits, newBits, modified)) {
        host_.dialogs->message(platform::systemErrorText(error), platform::MessageIcon::Warning,
                               platform::Ok);
    }
    const int remembered = state.rememberedRow;
    if (q->state().folder == state.folder) {
        FileCommands::reread(*q);
    }
    FileCommands::reread(*p, remembered);
}
