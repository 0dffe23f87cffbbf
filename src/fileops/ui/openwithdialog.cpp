#include "fileops/ui/openwithdialog.h"

#include "platform/texts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

OpenWithDialog::OpenWithDialog(const QString& path, const QString& mimeType,
                               const std::vector<platform::Application>& applications, bool english,
                               QWidget* parent)
    : QDialog(parent), applications_(applications), list_(new QListWidget(this)),
      command_(new QLineEdit(this)),
      // The type by its name in the interface language ("plain text document"), not its code.
      default_(new QCheckBox(platform::Texts(english)
                                 .text("Always use it for files of this type: %1")
                                 .arg(QMimeDatabase().mimeTypeForName(mimeType).comment()),
                             this)) {
    setObjectName(QStringLiteral("OpenWithDialog"));
    setWindowTitle(platform::Texts(english).text("Open with"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(path, this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    list_->setObjectName(QStringLiteral("applications"));
    for (const platform::Application& app : applications_) {
        auto* item = new QListWidgetItem(
            app.isDefault ? app.name + (platform::Texts(english).text("  (default)")) : app.name,
            list_);
        item->setToolTip(app.commandLine);
    }
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    layout->addWidget(list_, 1);
    layout->addWidget(new QLabel(platform::Texts(english).text("Or a command of your own:"), this));
    command_->setObjectName(QStringLiteral("command"));
    command_->setPlaceholderText(platform::Texts(english).text("program --option %f"));
    layout->addWidget(command_);
    default_->setObjectName(QStringLiteral("setAsDefault"));
    layout->addWidget(default_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    const auto updateOk = [this, ok] {
        ok->setEnabled(!command_->text().trimmed().isEmpty() || list_->currentRow() >= 0);
    };
    connect(command_, &QLineEdit::textChanged, this, updateOk);
    connect(list_, &QListWidget::currentRowChanged, this, updateOk);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    updateOk();
    resize(480, 420);
}

QString OpenWithDialog::applicationId() const {
    const int row = list_->currentRow();
    if (!command().isEmpty() || row < 0 || std::size_t(row) >= applications_.size()) {
        return {};
    }
    return applications_[std::size_t(row)].id;
}

QString OpenWithDialog::command() const {
    return command_->text().trimmed();
}

bool OpenWithDialog::setAsDefault() const {
    return default_->isChecked();
}
