#include "archive/ui/zipform.h"

#include "archive/ziprun.h"
#include "encryption/ui/passwordfilecommands.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "settings/languagetable.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {} // namespace

// Forwards what a run shows to the window's controls.
class TZipForm::RunView : public archive::ZipRunView {
public:
    explicit RunView(TZipForm& form) : form_(form) {}

    void pumpEvents() override { platform::pumpEvents(); }
    void selectEntry(int index) override { form_.listBox_->setCurrentRow(index); }
    void showName(const QString& name) override { form_.nameLabel_->setText(name); }
    void setBar(int percent) override { form_.progressBar_->setValue(percent); }
    void setGauge(int percent) override { form_.gauge_->setValue(percent); }
    void warning(const QString& text) override {
        form_.dialogs_.message(text, platform::MessageIcon::Warning, platform::Ok);
    }
    void finished() override { form_.runFinished(); }

private:
    TZipForm& form_;
};

TZipForm::TZipForm(archive::ZipList list, const LanguageTable& language, platform::Dialogs& dialogs,
                   QWidget* parent)
    : QDialog(parent), list_(std::move(list)), language_(language), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Tandrel Zip / UnZip"));
    buildWidgets();
    applyTexts();
    listBox_->addItems(list_.paths);
    // The list is only to look at; what the user types first is the password.
    passwordEdit_->setFocus();
}

TZipForm::~TZipForm() = default;

QString TZipForm::text(int line, const QString& builtIn) const {
    return language_.isLoaded() ? language_.text(line) : builtIn;
}

QString TZipForm::startFolder() const {
    return list_.paths.isEmpty() ? QString() : QFileInfo(list_.paths.first()).path();
}

void TZipForm::buildWidgets() {
    listFrame_ = new QGroupBox(this);
    listBox_ = new QListWidget(listFrame_);
    listBox_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* frameLayout = new QVBoxLayout(listFrame_);
    frameLayout->addWidget(listBox_);

    nameLabel_ = new QLabel(this);
    nameLabel_->setTextFormat(Qt::PlainText);
    nameLabel_->setMinimumWidth(200);
    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    gauge_ = new QProgressBar(this);
    gauge_->setRange(0, 100);
    gauge_->setValue(0);

    // Masked with "*"; spaces allowed and no length limit beyond the field's own.
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    passwordEdit_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    passwordEdit_->setMinimumWidth(260);
    showPasswordButton_ = new QPushButton(this);
    showPasswordButton_->setAutoDefault(false);

    const auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        return button;
    };
    zipButton_ = makeButton("zipButton");
    unzipButton_ = makeButton("unzipButton");
    cancelButton_ = makeButton("cancelButton");
    generateButton_ = makeButton("generateButton");
    saveButton_ = makeButton("saveButton");
    loadButton_ = makeButton("loadButton");
    closeButton_ = makeButton("closeButton");
    // This window offers no generated passwords: the button stays hidden and unconnected.
    generateButton_->hide();

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {zipButton_, unzipButton_, cancelButton_}) {
        buttons->addWidget(b);
    }
    buttons->addSpacing(12);
    for (QPushButton* b : {generateButton_, saveButton_, loadButton_}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(closeButton_);

    auto* password = new QHBoxLayout;
    password->addWidget(passwordEdit_, 1);
    password->addWidget(showPasswordButton_);

    auto* left = new QVBoxLayout;
    left->addWidget(listFrame_, 1);
    left->addWidget(nameLabel_);
    left->addWidget(progressBar_);
    left->addWidget(gauge_);
    left->addLayout(password);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(720, 420);

    connect(showPasswordButton_, &QPushButton::clicked, this, [this] {
        passwordEdit_->setEchoMode(passwordEdit_->echoMode() == QLineEdit::Password
                                       ? QLineEdit::Normal
                                       : QLineEdit::Password);
    });
    connect(zipButton_, &QPushButton::clicked, this, &TZipForm::ZipClick);
    connect(unzipButton_, &QPushButton::clicked, this, &TZipForm::UnZipClick);
    connect(cancelButton_, &QPushButton::clicked, this, &TZipForm::CancelClick);
    connect(saveButton_, &QPushButton::clicked, this, &TZipForm::SavePasswordClick);
    connect(loadButton_, &QPushButton::clicked, this, &TZipForm::LoadPasswordClick);
    connect(closeButton_, &QPushButton::clicked, this, &TZipForm::close);
}

void TZipForm::applyTexts() {
    nameLabel_->clear();
    // A button caption breaks lines at "\n".
    const QString show = language_.isLoaded()
                             ? language_.text(184) + QLatin1Char('\n') + language_.text(185)
                             : QStringLiteral("Mutat\nJelszót");
    showPasswordButton_->setText(show);
    showPasswordButton_->setToolTip(show);
    completion_ = text(186, QStringLiteral("Done"));
    listFrame_->setTitle(text(188, QStringLiteral("Fájlok")));
    cancelButton_->setText(text(46, QStringLiteral("Mégsem")));
    closeButton_->setText(text(83, QStringLiteral("Bezárás")));
    zipButton_->setText(text(174, QStringLiteral("Zip")));
    unzipButton_->setText(text(84, QStringLiteral("UnZip")));
    generateButton_->setText(text(204, QStringLiteral("Jelszó generálása")));
    saveButton_->setText(text(202, QStringLiteral("Jelszó mentése")));
    loadButton_->setText(text(203, QStringLiteral("Jelszó betöltése")));
}

void TZipForm::setRunButtons(bool enabled) {
    zipButton_->setEnabled(enabled);
    unzipButton_->setEnabled(enabled);
}

void TZipForm::ZipClick() {
    runWith(false);
}

void TZipForm::UnZipClick() {
    runWith(true);
}

void TZipForm::runWith(bool unpacking) {
    // Cancel enables the buttons again while the stopped run is still unwinding.
    if (run_) {
        return;
    }
    setRunButtons(false);
    progressBar_->setValue(0);
    gauge_->setValue(0);
    RunView view(*this);
    archive::ZipRun run(list_, passwordEdit_->text(), view);
    run_ = &run;
    if (unpacking) {
        run.unzip();
    } else {
        run.zip();
    }
    run_ = nullptr;
}

void TZipForm::runFinished() {
    const bool cancelled = run_ && run_->aborted();
    if (cancelled) {
        // A stopped run ends quietly; its archive in progress was not put in place.
        progressBar_->setValue(0);
        gauge_->setValue(0);
        nameLabel_->clear();
    } else if (gauge_->value() < 100) {
        gauge_->setValue(100);
    }
    Q_EMIT panelsRefreshRequested();
    if (!cancelled) {
        dialogs_.message(completion_, platform::MessageIcon::Information, platform::Ok);
    }
    setRunButtons(true);
}

void TZipForm::CancelClick() {
    if (run_) {
        run_->cancel();
    }
    setRunButtons(true);
}

void TZipForm::SavePasswordClick() {
    PasswordFileCommands(language_, dialogs_).save(passwordEdit_->text(), startFolder());
}

void TZipForm::LoadPasswordClick() {
    if (const auto password = PasswordFileCommands(language_, dialogs_).load(startFolder())) {
        passwordEdit_->setText(*password);
    }
}

void TZipForm::closeEvent(QCloseEvent* event) {
    if (run_) {
        run_->cancel();
    }
    QDialog::closeEvent(event);
}

void TZipForm::reject() {
    if (run_) {
        run_->cancel();
    }
    QDialog::reject();
}
