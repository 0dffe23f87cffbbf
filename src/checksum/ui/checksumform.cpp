#include "checksum/ui/checksumform.h"

#include "checksum/checksumrun.h"
#include "checksum/checksumtype.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/openforwriting.h"
#include "settings/languagetable.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const builtInCaption = "Ellenőrző összeg fájl létrehozása";

// Digest names for the hints: two buttons share the caption "SHA2_512".
const char* const digestNames[] = {"MD5",     "SHA-1",   "SHA-256",     "SHA-224",    "SHA-256",
                                   "SHA-384", "SHA-512", "SHA-512/224", "SHA-512/256"};

} // namespace

// Forwards what a run shows to the window's controls.
class TCheckSumForm::RunView : public checksum::ChecksumRunView {
public:
    explicit RunView(TCheckSumForm& form) : form_(form) {}

    void pumpEvents() override { platform::pumpEvents(); }
    void showName(const QString& path) override { form_.nameLabel_->setText(path); }
    void showSize(const QString& text) override { form_.sizeLabel_->setText(text); }
    void setGauge(int files) override { form_.gauge_->setValue(files); }
    void warning(const QString& text) override {
        form_.dialogs_.message(text, platform::MessageIcon::Warning, platform::Ok);
    }
    void finished() override { Q_EMIT form_.panelRefreshRequested(); }

private:
    TCheckSumForm& form_;
};

TCheckSumForm::TCheckSumForm(const QString& folder, const QStringList& files,
                             const LanguageTable& language, platform::Dialogs& dialogs,
                             QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), language_(language),
      view_(std::make_unique<RunView>(*this)),
      run_(std::make_unique<checksum::ChecksumRun>(folder, files, *view_,
                                                   platform::openForWritingElsewhere)) {
    buildWidgets();
    gauge_->setRange(0, run_->fileCount());
    gauge_->setValue(0);
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    applyTexts(files.isEmpty() ? QString() : base + files.first());
}

TCheckSumForm::~TCheckSumForm() = default;

QString TCheckSumForm::text(int line, const QString& builtIn) const {
    return language_.isLoaded() ? language_.text(line) : builtIn;
}

QRadioButton* TCheckSumForm::typeButton(int type) const {
    return qobject_cast<QRadioButton*>(types_->button(type));
}

int TCheckSumForm::type() const {
    return run_->type();
}

void TCheckSumForm::buildWidgets() {
    typeGroup_ = new QGroupBox(this);
    types_ = new QButtonGroup(this);
    auto* grid = new QGridLayout(typeGroup_);
    const auto& all = checksum::checksumTypes();
    for (const checksum::ChecksumType& t : all) {
        auto* button = new QRadioButton(QString::fromLatin1(t.caption), typeGroup_);
        button->setToolTip(QString::fromLatin1(digestNames[t.type]) + QStringLiteral(", *") +
                           QString::fromLatin1(t.extension));
        types_->addButton(button, t.type);
        // Three columns of three, filled column by column.
        grid->addWidget(button, t.type % 3, t.type / 3);
    }
    types_->button(0)->setChecked(true);
    connect(types_, &QButtonGroup::idClicked, this, [this](int id) { run_->setType(id); });

    nameLabel_ = new QLabel(this);
    nameLabel_->setTextFormat(Qt::PlainText);
    nameLabel_->setMinimumWidth(360);
    sizeLabel_ = new QLabel(this);
    sizeLabel_->setTextFormat(Qt::PlainText);
    gauge_ = new QProgressBar(this);

    startButton_ = new QPushButton(this);
    startButton_->setDefault(true);
    cancelButton_ = new QPushButton(this);
    cancelButton_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel_);
    layout->addWidget(sizeLabel_);
    layout->addWidget(typeGroup_);
    layout->addWidget(gauge_);
    layout->addLayout(buttons);

    connect(startButton_, &QPushButton::clicked, this, &TCheckSumForm::StartClick);
    connect(cancelButton_, &QPushButton::clicked, this, &TCheckSumForm::CancelClick);
}

void TCheckSumForm::applyTexts(const QString& firstPath) {
    const QString caption = text(97, QString::fromUtf8(builtInCaption));
    setWindowTitle(caption);
    typeGroup_->setTitle(caption);
    cancelButton_->setText(text(118, QStringLiteral("Mégsem")));
    startButton_->setText(text(117, QStringLiteral("Indítás")));
    if (language_.isLoaded()) {
        run_->setSizePieces(language_.text(55), language_.text(194));
    }
    nameLabel_->setText(firstPath);
    sizeLabel_->setText(firstPath.isEmpty() ? QString() : run_->sizeText(firstPath));
}

void TCheckSumForm::StartClick() {
    if (running_) {
        return;
    }
    running_ = true;
    startButton_->setEnabled(false);
    typeGroup_->setEnabled(false);
    setWindowTitle(QStringLiteral(" Dolgozom..."));
    run_->start();
    running_ = false;
    accept();
}

void TCheckSumForm::CancelClick() {
    run_->cancel();
    close();
}

void TCheckSumForm::closeEvent(QCloseEvent* event) {
    run_->cancel();
    QDialog::closeEvent(event);
}

void TCheckSumForm::reject() {
    run_->cancel();
    QDialog::reject();
}
