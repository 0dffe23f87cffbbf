#include "search/ui/zipencform.h"

#include "archive/ziplist.h"
#include "archive/ziprun.h"
#include "encryption/encryptionrun.h"
#include "encryption/ui/passwordpanel.h"
#include "fileops/deleterun.h"
#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/path.h"
#include "platform/texts.h"
#include "platform/ui/commandbutton.h"
#include "platform/ui/progressoperationui.h"
#include "platform/ui/runwindowview.h"
#include "settings/languagetable.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ZipEncForm::ZipEncForm(ZipEncHost host, QStringList list, QWidget* parent)
    : QDialog(parent), host_(std::move(host)), list_(std::move(list)),
      questions_(std::make_shared<platform::ProgressOperationUi>(this)) {
    setObjectName(QStringLiteral("TZipEncForm"));
    buildWidgets();
    applyTexts();
    for (const QString& path : list_) {
        listBox_->addItem(platform::Path::fromString(path).displayText());
    }
    resize(760, 480);
}

ZipEncForm::~ZipEncForm() {
    if (job_) {
        job_->requestStop();
    }
}

QString ZipEncForm::text(int line, const QString& builtIn) const {
    return host_.language != nullptr && host_.language->isLoaded() ? host_.language->text(line)
                                                                   : builtIn;
}

QString ZipEncForm::completionText() const {
    return text(186, platform::Texts(english()).text("Done"));
}

QString ZipEncForm::startFolder() const {
    return list_.isEmpty() ? QString() : QFileInfo(list_.first()).path();
}

void ZipEncForm::buildWidgets() {
    auto* layout = new QVBoxLayout(this);
    listFrame_ = new QGroupBox(this);
    listBox_ = new QListWidget(listFrame_);
    auto* frameLayout = new QVBoxLayout(listFrame_);
    frameLayout->addWidget(listBox_);
    layout->addWidget(listFrame_, 1);

    zipButton_ = platform::commandButton(*this, "ZipButton", QStringLiteral("Zip"));
    unzipButton_ = platform::commandButton(*this, "UnZipButton", QStringLiteral("UnZip"));
    encryptButton_ = platform::commandButton(*this, "EncryptButton", QStringLiteral("Encrypt"));
    decryptButton_ = platform::commandButton(*this, "DecryptButton", QStringLiteral("Decrypt"));
    deleteButton_ = platform::commandButton(*this, "DeleteButton", QStringLiteral("Delete"));
    cancelButton_ = platform::commandButton(*this, "CancelButton", QStringLiteral("Cancel"));
    propertiesButton_ =
        platform::commandButton(*this, "AllPropertiesButton", QStringLiteral("All Properties"));
    closeButton_ = platform::commandButton(*this, "CloseButton", QStringLiteral("Close"));
    twofish_ = new QRadioButton(QStringLiteral("TwoFish"), this);
    none_ = new QRadioButton(platform::Texts(english()).textIn("no encryption", "None"), this);

    PasswordPanel::Options options;
    options.repeat = true;
    options.english = english();
    password_ = new PasswordPanel(*this, *host_.language, *host_.dialogs, options,
                                  [this] { return startFolder(); });
    password_->edit()->installEventFilter(this);

    auto* grid = new QGridLayout;
    grid->addWidget(zipButton_, 0, 0);
    grid->addWidget(unzipButton_, 0, 1);
    grid->addWidget(encryptButton_, 0, 2);
    grid->addWidget(decryptButton_, 0, 3);
    grid->addWidget(twofish_, 0, 4);
    grid->addWidget(none_, 0, 5);
    grid->addWidget(deleteButton_, 1, 0);
    grid->addWidget(cancelButton_, 1, 1);
    grid->addWidget(propertiesButton_, 1, 2);
    grid->addWidget(closeButton_, 1, 5);
    auto* passwordButtons = new QHBoxLayout;
    password_->addButtons(*passwordButtons);
    grid->addLayout(passwordButtons, 2, 0, 1, 3);
    grid->addLayout(password_->fieldsLayout(), 2, 3, 1, 3);
    layout->addLayout(grid);
    bar_ = new QProgressBar(this);
    gauge_ = new QProgressBar(this);
    nameLabel_ = new QLabel(this);
    nameLabel_->setObjectName(QStringLiteral("PLabel"));
    nameLabel_->setTextFormat(Qt::PlainText);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(bar_);
    layout->addWidget(gauge_);
    layout->addWidget(nameLabel_);
    layout->addWidget(statusLabel_);
    encryptButton_->setEnabled(false);
    decryptButton_->setEnabled(false);

    connect(zipButton_, &QPushButton::clicked, this, &ZipEncForm::ZipClick);
    connect(unzipButton_, &QPushButton::clicked, this, &ZipEncForm::UnZipClick);
    connect(encryptButton_, &QPushButton::clicked, this, &ZipEncForm::EncryptClick);
    connect(decryptButton_, &QPushButton::clicked, this, &ZipEncForm::DecryptClick);
    connect(deleteButton_, &QPushButton::clicked, this, &ZipEncForm::DeleteClick);
    connect(cancelButton_, &QPushButton::clicked, this, &ZipEncForm::CancelClick);
    connect(propertiesButton_, &QPushButton::clicked, this, &ZipEncForm::AllPropertiesClick);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    // A generated or loaded password enables Encrypt and Decrypt while "TwoFish" is chosen.
    for (QPushButton* filled : {password_->generateButton(), password_->loadButton()}) {
        connect(filled, &QPushButton::clicked, this, [this] { updateCryptButtons(1); });
    }
    connect(twofish_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            updateCryptButtons(7);
        }
    });
    connect(none_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            encryptButton_->setEnabled(false);
            decryptButton_->setEnabled(false);
        }
    });
}

void ZipEncForm::applyTexts() {
    nameLabel_->clear();
    statusLabel_->clear();
    listFrame_->setTitle(text(188, QString::fromUtf8("Fájlok")));
    if (host_.language == nullptr || !host_.language->isLoaded()) {
        return;
    }
    cancelButton_->setText(text(46, cancelButton_->text()));
    closeButton_->setText(text(83, closeButton_->text()));
    zipButton_->setText(text(174, zipButton_->text()));
    unzipButton_->setText(text(84, unzipButton_->text()));
    encryptButton_->setText(text(182, encryptButton_->text()));
    decryptButton_->setText(text(183, decryptButton_->text()));
    deleteButton_->setText(text(51, deleteButton_->text()));
    propertiesButton_->setText(text(72, propertiesButton_->text()));
}

void ZipEncForm::updateCryptButtons(int minimumLength) {
    const bool on = !running() && !list_.isEmpty() && twofish_->isChecked() &&
                    password_->password().size() >= minimumLength;
    encryptButton_->setEnabled(on);
    decryptButton_->setEnabled(on);
}

bool ZipEncForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == password_->edit()) {
        if (event->type() == QEvent::KeyRelease) {
            updateCryptButtons(6);
        } else if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
                   (password_->password().isEmpty() || !twofish_->isChecked())) {
            encryptButton_->setEnabled(false);
            decryptButton_->setEnabled(false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ZipEncForm::setRunning(bool running) {
    for (QWidget* w : std::initializer_list<QWidget*>{twofish_, none_}) {
        w->setEnabled(!running);
    }
    // Once every entry was deleted there is nothing left to work on.
    for (QWidget* w : std::initializer_list<QWidget*>{zipButton_, unzipButton_, deleteButton_,
                                                      propertiesButton_}) {
        w->setEnabled(!running && !list_.isEmpty());
    }
    if (running) {
        encryptButton_->setEnabled(false);
        decryptButton_->setEnabled(false);
    } else {
        updateCryptButtons(6);
    }
}

void ZipEncForm::showDone() {
    bar_->setValue(bar_->maximum());
    gauge_->setValue(gauge_->maximum());
    nameLabel_->clear();
    statusLabel_->setText(platform::Texts(english()).text("Done"));
}

std::shared_ptr<platform::RunWindowView>
ZipEncForm::runView(std::shared_ptr<platform::OperationUi> conflicts,
                    std::function<void(int index)> removed) {
    platform::RunWindowView::Controls controls;
    controls.list = listBox_;
    controls.name = nameLabel_;
    controls.status = statusLabel_;
    controls.working = platform::Texts(english()).text("Working ...");
    controls.bar = bar_;
    controls.gauge = gauge_;
    controls.removed = std::move(removed);
    return std::make_shared<platform::RunWindowView>(*this, *host_.dialogs, std::move(controls),
                                                     std::move(conflicts));
}

// Runs the job; ended comes on this window's thread once it is over, then the panels are read
// again and runEnded() says so.
void ZipEncForm::start(std::unique_ptr<platform::Job> job,
                       std::function<void(const platform::OperationResult&)> ended) {
    connect(job.get(), &platform::Job::finished, this,
            [this, ended = std::move(ended)](const platform::OperationResult& result) {
                job_.clear();
                setRunning(false);
                ended(result);
                if (host_.refreshPanels) {
                    host_.refreshPanels();
                }
                Q_EMIT runEnded();
            });
    setRunning(true);
    job_ = host_.jobs->start(std::move(job));
}

void ZipEncForm::ZipClick() {
    zipRun(false);
}

void ZipEncForm::UnZipClick() {
    zipRun(true);
}

void ZipEncForm::zipRun(bool unpacking) {
    if (running()) {
        return;
    }
    bar_->setRange(0, 100);
    gauge_->setRange(0, 100);
    bar_->setValue(0);
    gauge_->setValue(0);
    auto view = runView(questions_);
    // The list is looked at on the worker: folders are not packed, and only zip archives by
    // their content are unpacked.
    auto list = [paths = list_, unpacking] {
        return unpacking ? archive::ZipList::archivesAmong(paths)
                         : archive::ZipList::filesAmong(paths);
    };
    start(archive::ZipRun::job(unpacking, std::move(list), password_->password(), std::move(view),
                               list_, startFolder()),
          [this](const platform::OperationResult& result) {
              showDone();
              if (result.failures.empty()) {
                  host_.dialogs->message(platform::Texts(english()).text("Done in"),
                                         platform::MessageIcon::Information, platform::Ok);
              } else {
                  host_.dialogs->message(archive::ZipRun::failureText(result.failures),
                                         platform::MessageIcon::Warning, platform::Ok);
              }
          });
}

void ZipEncForm::crypt(bool decrypting) {
    if (running() || !twofish_->isChecked() || password_->password().isEmpty()) {
        return;
    }
    bar_->setValue(0);
    gauge_->setValue(0);
    encryption::EncryptionRun::Request request;
    request.paths = list_;
    request.decrypting = decrypting;
    request.password = password_->password();
    request.repeated = password_->repeated();
    request.english = english();
    auto view = runView(nullptr);
    auto run = std::make_shared<encryption::EncryptionRun>(std::move(request), *view);
    const QString done = completionText();
    switch (run->confirm()) {
    case encryption::EncryptionRun::Confirmation::Refused:
        return;
    case encryption::EncryptionRun::Confirmation::Cancelled:
        bar_->setValue(bar_->maximum());
        gauge_->setValue(gauge_->maximum());
        host_.dialogs->message(done, platform::MessageIcon::Information, platform::Ok);
        return;
    case encryption::EncryptionRun::Confirmation::Go:
        break;
    }
    auto summary = std::make_shared<encryption::EncryptionSummary>();
    start(encryption::EncryptionRun::job(std::move(run), std::move(view), summary),
          [this, summary, done, decrypting](const platform::OperationResult&) {
              bar_->setValue(bar_->maximum());
              gauge_->setValue(gauge_->maximum());
              if (!decrypting) {
                  statusLabel_->setText(done);
                  nameLabel_->clear();
              }
              const QString report = summary->report(done, english());
              host_.dialogs->message(report,
                                     report == done ? platform::MessageIcon::Information
                                                    : platform::MessageIcon::Warning,
                                     platform::Ok);
          });
}

void ZipEncForm::DeleteClick() {
    if (running() || list_.isEmpty()) {
        return;
    }
    auto view = runView(nullptr, [this](int index) {
        if (index < 0 || index >= list_.size()) {
            return;
        }
        delete listBox_->takeItem(index);
        list_.removeAt(index);
        if (host_.removed) {
            host_.removed(index);
        }
    });
    auto run = std::make_shared<DeleteRun>(list_, english(), *view);
    bar_->setRange(0, int(list_.size()));
    gauge_->setRange(0, int(list_.size()));
    if (!run->confirm()) {
        nameLabel_->clear();
        statusLabel_->setText(platform::Texts(english()).text("Done"));
        return;
    }
    auto summary = std::make_shared<DeleteRun::Summary>();
    start(DeleteRun::job(std::move(run), std::move(view), summary),
          [this, summary](const platform::OperationResult&) {
              showDone();
              if (!summary->failures.empty()) {
                  host_.dialogs->message(summary->report(), platform::MessageIcon::Warning,
                                         platform::Ok);
              }
          });
}

void ZipEncForm::CancelClick() {
    if (host_.dialogs->message(platform::Texts(english()).text("Are you sure?"),
                               platform::MessageIcon::Warning,
                               platform::Ok | platform::Cancel) != platform::Ok) {
        return;
    }
    if (job_) {
        job_->requestStop();
    }
    if (host_.refreshPanels) {
        host_.refreshPanels();
    }
}

void ZipEncForm::AllPropertiesClick() {
    if (host_.properties && !list_.isEmpty()) {
        host_.properties(list_);
    }
}

void ZipEncForm::closeEvent(QCloseEvent* event) {
    if (job_) {
        job_->requestStop();
    }
    QDialog::closeEvent(event);
}
