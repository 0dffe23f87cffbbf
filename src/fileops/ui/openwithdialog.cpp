#include "fileops/ui/openwithdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

OpenWithDialog::OpenWithDialog(const QString& path, const QString& mimeType,
                               const std::vector<platform::Application>& applications, bool english,
                               QWidget* parent)
    : QDialog(parent), applications_(applications), list_(new QListWidget(this)),
      command_(new QLineEdit(this)),
      default_(new QCheckBox(
          english ? QStringLiteral("Always use it for %1 files").arg(mimeType)
                  : QStringLiteral("Mindig ezzel nyissa a(z) %1 fájlokat").arg(mimeType),
          this)) {
    setObjectName(QStringLiteral("OpenWithDialog"));
    setWindowTitle(english ? QStringLiteral("Open with") : QString::fromUtf8("Megnyitás ezzel"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(path, this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    list_->setObjectName(QStringLiteral("applications"));
    for (const platform::Application& app : applications_) {
        auto* item = new QListWidgetItem(
            app.isDefault ? app.name + (english ? QStringLiteral("  (default)")
                                                : QString::fromUtf8("  (alapértelmezett)"))
                          : app.name,
            list_);
        item->setToolTip(app.commandLine);
    }
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    layout->addWidget(list_, 1);
    layout->addWidget(new QLabel(english ? QStringLiteral("Or a command of your own:")
                                         : QString::fromUtf8("Vagy saját parancs:"),
                                 this));
    command_->setObjectName(QStringLiteral("command"));
    command_->setPlaceholderText(QStringLiteral("program --option %f"));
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
