#include "archive/ui/zipform.h"

#include "archive/ziprun.h"
#include "encryption/ui/passwordfilecommands.h"
#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/ui/progressoperationui.h"
#include "settings/languagetable.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// What a run shows, handed from the run's thread to the window. The latest values are kept
// and the window takes them in one queued call, however many blocks were done meanwhile, so a
// run of many small entries does not flood the window's queue. Questions and warnings wait
// for the window's answer. When the window is gone, nothing is shown and questions cancel.
class TZipForm::RunView : public archive::ZipRunView,
                          public std::enable_shared_from_this<TZipForm::RunView> {
public:
    RunView(TZipForm& form, std::shared_ptr<platform::OperationUi> questions)
        : form_(&form), questions_(std::move(questions)) {}

    void selectEntry(int index) override {
        update([&](State& s) { s.entry = index; });
    }
    void showName(const QString& name) override {
        update([&](State& s) { s.name = name; });
    }
    void setBar(int percent) override {
        update([&](State& s) { s.bar = percent; });
    }
    void setGauge(int percent) override {
        update([&](State& s) { s.gauge = percent; });
    }
    void warning(const QString& text) override {
        TZipForm* form = form_.data();
        if (form == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            form,
            [form = form_, text] {
                if (form) {
                    form->dialogs_.message(text, platform::MessageIcon::Warning, platform::Ok);
                }
            },
            Qt::BlockingQueuedConnection);
    }
    platform::ConflictAnswer askConflict(const platform::Conflict& conflict) override {
        if (!questions_) {
            return {platform::ConflictAction::Cancel, true};
        }
        return questions_->askConflict(conflict);
    }

private:
    struct State {
        int entry = -1;
        QString name;
        int bar = -1;
        int gauge = -1;
    };

    template <typename Change> void update(Change change) {
        bool post = false;
        {
            const QMutexLocker lock(&mutex_);
            change(state_);
            post = !posted_;
            posted_ = true;
        }
        if (post) {
            TZipForm* form = form_.data();
            if (form != nullptr) {
                QMetaObject::invokeMethod(
                    form, [self = shared_from_this(), form] { self->show(form); },
                    Qt::QueuedConnection);
            }
        }
    }

    // On the window's thread, which also deletes the window: a posted call for a window that
    // is gone is dropped with it.
    void show(TZipForm* form) {
        State s;
        {
            const QMutexLocker lock(&mutex_);
            s = state_;
            posted_ = false;
        }
        if (s.entry >= 0) {
            form->listBox_->setCurrentRow(s.entry);
        }
        form->nameLabel_->setText(s.name);
        if (s.bar >= 0) {
            form->progressBar_->setValue(s.bar);
        }
        if (s.gauge >= 0) {
            form->gauge_->setValue(s.gauge);
        }
    }

    QPointer<TZipForm> form_;
    std::shared_ptr<platform::OperationUi> questions_;
    QMutex mutex_;
    State state_;
    bool posted_ = false;
};

TZipForm::TZipForm(archive::ZipList list, const LanguageTable& language, platform::Dialogs& dialogs,
                   platform::JobList& jobs, QWidget* parent)
    : QDialog(parent), list_(std::move(list)), language_(language), dialogs_(dialogs), jobs_(jobs),
      questions_(std::make_shared<platform::ProgressOperationUi>(this)) {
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
    if (job_) {
        return;
    }
    setRunButtons(false);
    progressBar_->setValue(0);
    gauge_->setValue(0);
    auto view = std::make_shared<RunView>(*this, questions_);
    auto work = [view, list = list_, password = passwordEdit_->text(),
                 unpacking](const platform::StopToken& stop) {
        archive::ZipRun run(list, password, *view, stop);
        return unpacking ? run.unzip() : run.zip();
    };
    auto job = std::make_unique<platform::Job>(unpacking ? platform::JobKind::Unzip
                                                         : platform::JobKind::Zip,
                                               list_.paths, startFolder(), std::move(work));
    connect(job.get(), &platform::Job::finished, this, &TZipForm::runFinished);
    job_ = jobs_.start(std::move(job));
}

void TZipForm::runFinished(const platform::OperationResult& result) {
    job_.clear();
    if (result.cancelled) {
        // A stopped run ends quietly; its archive in progress was not put in place.
        progressBar_->setValue(0);
        gauge_->setValue(0);
        nameLabel_->clear();
    } else if (gauge_->value() < 100) {
        gauge_->setValue(100);
    }
    Q_EMIT panelsRefreshRequested();
    if (!result.failures.empty()) {
        dialogs_.message(archive::ZipRun::failureText(result.failures),
                         platform::MessageIcon::Warning, platform::Ok);
    } else if (!result.cancelled) {
        dialogs_.message(completion_, platform::MessageIcon::Information, platform::Ok);
    }
    setRunButtons(true);
}

void TZipForm::CancelClick() {
    // Zip and UnZip come back when the run has stopped, a block later.
    if (job_) {
        job_->requestStop();
    } else {
        setRunButtons(true);
    }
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
    if (job_) {
        job_->requestStop();
    }
    QDialog::closeEvent(event);
}

void TZipForm::reject() {
    if (job_) {
        job_->requestStop();
    }
    QDialog::reject();
}
