#include "search/ui/zipencform.h"

#include "archive/ziplist.h"
#include "archive/ziprun.h"
#include "encryption/encryptionprompts.h"
#include "encryption/fileencryption.h"
#include "platform/dialogs.h"
#include "platform/path.h"
#include "platform/systemerror.h"
#include "platform/workerthreads.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// What a run on the worker shows; each call is carried to the window's thread.
struct ZipEncForm::Progress {
    QPointer<ZipEncForm> window;
    std::shared_ptr<std::atomic<bool>> stop;

    bool stopped() const { return stop->load(); }
    void post(std::function<void(ZipEncForm&)> piece) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [w = window, piece = std::move(piece)] {
                if (w) {
                    piece(*w);
                }
            },
            Qt::QueuedConnection);
    }
    void name(const QString& text) const {
        post([text](ZipEncForm& w) {
            w.statusLabel_->setText(QStringLiteral("Working ..."));
            w.nameLabel_->setText(platform::Path::fromString(text).displayText());
        });
    }
    void bar(int value, int maximum) const {
        post([value, maximum](ZipEncForm& w) {
            w.bar_->setMaximum(maximum);
            w.bar_->setValue(value);
        });
    }
    void gauge(int value, int maximum) const {
        post([value, maximum](ZipEncForm& w) {
            w.gauge_->setMaximum(maximum);
            w.gauge_->setValue(value);
        });
    }
    void message(const QString& text, platform::MessageIcon icon) const {
        post([text, icon](ZipEncForm& w) { w.host_.dialogs->message(text, icon, platform::Ok); });
    }
};

namespace {

// The zip run's view: progress to the window, a stop turned into the run's cancel.
class ZipView : public archive::ZipRunView {
public:
    explicit ZipView(const ZipEncForm::Progress& progress) : progress_(progress) {}
    archive::ZipRun* run = nullptr;

    void showName(const QString& name) override { progress_.name(name); }
    void setBar(int percent) override {
        checkStop();
        progress_.bar(percent, 100);
    }
    void setGauge(int percent) override {
        checkStop();
        progress_.gauge(percent, 100);
    }
    void warning(const QString& text) override {
        progress_.message(text, platform::MessageIcon::Warning);
    }

private:
    void checkStop() {
        if (run != nullptr && progress_.stopped()) {
            run->cancel();
        }
    }
    const ZipEncForm::Progress& progress_;
};

std::optional<struct stat> statOf(const QString& path) {
    struct stat st;
    if (::stat(platform::Path::fromString(path).c_str(), &st) != 0) {
        return std::nullopt;
    }
    return st;
}

} // namespace

ZipEncForm::ZipEncForm(ZipEncHost host, QStringList list, QWidget* parent)
    : QDialog(parent), host_(std::move(host)), list_(std::move(list)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName(QStringLiteral("TZipEncForm"));
    auto* layout = new QVBoxLayout(this);
    listBox_ = new QListWidget(this);
    for (const QString& path : list_) {
        listBox_->addItem(platform::Path::fromString(path).displayText());
    }
    layout->addWidget(listBox_, 1);

    auto* grid = new QGridLayout;
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    zipButton_ = button("ZipButton", QStringLiteral("Zip"));
    unzipButton_ = button("UnZipButton", QStringLiteral("UnZip"));
    encryptButton_ = button("EncryptButton", QStringLiteral("Encrypt"));
    decryptButton_ = button("DecryptButton", QStringLiteral("Decrypt"));
    deleteButton_ = button("DeleteButton", QStringLiteral("Delete"));
    cancelButton_ = button("CancelButton", QStringLiteral("Cancel"));
    propertiesButton_ = button("AllPropertiesButton", QStringLiteral("All Properties"));
    closeButton_ = button("CloseButton", QStringLiteral("Close"));
    showPassword_ = button("ShowPasswordButton", QStringLiteral("Mutat\nJelszót"));
    showPassword_->setToolTip(QStringLiteral(" View password"));
    showPassword_->setCheckable(true);
    twofish_ = new QRadioButton(QStringLiteral("TwoFish"), this);
    none_ = new QRadioButton(QStringLiteral("None"), this);
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName(QStringLiteral("PasswordEdit"));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    passwordEdit_->setMaxLength(256);
    passwordEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^ ]{0,256}")), passwordEdit_));
    passwordEdit_->installEventFilter(this);
    grid->addWidget(zipButton_, 0, 0);
    grid->addWidget(unzipButton_, 0, 1);
    grid->addWidget(encryptButton_, 0, 2);
    grid->addWidget(decryptButton_, 0, 3);
    grid->addWidget(twofish_, 0, 4);
    grid->addWidget(none_, 0, 5);
    grid->addWidget(deleteButton_, 1, 0);
    grid->addWidget(cancelButton_, 1, 1);
    grid->addWidget(propertiesButton_, 1, 2);
    grid->addWidget(passwordEdit_, 1, 3, 1, 2);
    grid->addWidget(showPassword_, 1, 5);
    grid->addWidget(closeButton_, 1, 6);
    layout->addLayout(grid);
    bar_ = new QProgressBar(this);
    gauge_ = new QProgressBar(this);
    nameLabel_ = new QLabel(this);
    nameLabel_->setObjectName(QStringLiteral("PLabel"));
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(bar_);
    layout->addWidget(gauge_);
    layout->addWidget(nameLabel_);
    layout->addWidget(statusLabel_);

    encryptButton_->setEnabled(false);
    decryptButton_->setEnabled(false);
    if (host_.languageLoaded && host_.languageLoaded()) {
        showPassword_->setText(text(184, QString()) + QLatin1Char('\n') + text(185, QString()));
        cancelButton_->setText(text(46, cancelButton_->text()));
        closeButton_->setText(text(83, closeButton_->text()));
        zipButton_->setText(text(174, zipButton_->text()));
        unzipButton_->setText(text(84, unzipButton_->text()));
        encryptButton_->setText(text(182, encryptButton_->text()));
        decryptButton_->setText(text(183, decryptButton_->text()));
        deleteButton_->setText(text(51, deleteButton_->text()));
        propertiesButton_->setText(text(72, propertiesButton_->text()));
    }

    connect(zipButton_, &QPushButton::clicked, this, &ZipEncForm::ZipClick);
    connect(unzipButton_, &QPushButton::clicked, this, &ZipEncForm::UnZipClick);
    connect(encryptButton_, &QPushButton::clicked, this, &ZipEncForm::EncryptClick);
    connect(decryptButton_, &QPushButton::clicked, this, &ZipEncForm::DecryptClick);
    connect(deleteButton_, &QPushButton::clicked, this, &ZipEncForm::DeleteClick);
    connect(cancelButton_, &QPushButton::clicked, this, &ZipEncForm::CancelClick);
    connect(propertiesButton_, &QPushButton::clicked, this, &ZipEncForm::AllPropertiesClick);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    connect(showPassword_, &QPushButton::toggled, this, [this](bool shown) {
        passwordEdit_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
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
    resize(760, 480);
}

ZipEncForm::~ZipEncForm() {
    stop_->store(true);
}

void ZipEncForm::updateCryptButtons(int minimumLength) {
    const bool on =
        !running_ && twofish_->isChecked() && passwordEdit_->text().size() >= minimumLength;
    encryptButton_->setEnabled(on);
    decryptButton_->setEnabled(on);
}

bool ZipEncForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == passwordEdit_) {
        if (event->type() == QEvent::KeyRelease) {
            updateCryptButtons(6);
        } else if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
                   (passwordEdit_->text().isEmpty() || !twofish_->isChecked())) {
            encryptButton_->setEnabled(false);
            decryptButton_->setEnabled(false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString ZipEncForm::completionText() const {
    return host_.languageLoaded && host_.languageLoaded() ? text(186, QStringLiteral("Done"))
                                                          : QStringLiteral("Done");
}

void ZipEncForm::setRunning(bool running) {
    running_ = running;
    for (QWidget* w : std::initializer_list<QWidget*>{zipButton_, unzipButton_, deleteButton_,
                                                      twofish_, none_}) {
        w->setEnabled(!running);
    }
    if (running) {
        encryptButton_->setEnabled(false);
        decryptButton_->setEnabled(false);
    } else {
        updateCryptButtons(6);
    }
}

void ZipEncForm::startRun(std::function<void(Progress&)> work) {
    if (running_) {
        return;
    }
    stop_ = std::make_shared<std::atomic<bool>>(false);
    setRunning(true);
    Progress progress{this, stop_};
    platform::WorkerThreads::detach([progress, work = std::move(work)]() mutable {
        work(progress);
        progress.post([](ZipEncForm& w) {
            w.setRunning(false);
            w.host_.refreshPanels();
            Q_EMIT w.runEnded();
        });
    });
}

// Runs the zip window's code on the list, then ends the run with "Done in" or, when anything
// could not be done, with what and why.
void ZipEncForm::zipAndReport(Progress& progress, archive::ZipList list, const QString& password,
                              bool unpacking) {
    ZipView view(progress);
    archive::ZipRun run(std::move(list), password, view);
    view.run = &run;
    const platform::OperationResult result = unpacking ? run.unzip() : run.zip();
    const QString failures =
        result.failures.empty() ? QString() : archive::ZipRun::failureText(result.failures);
    progress.post([failures](ZipEncForm& w) { w.endZipRun(failures); });
}

void ZipEncForm::endZipRun(const QString& failures) {
    gauge_->setMaximum(100);
    gauge_->setValue(100);
    statusLabel_->setText(QStringLiteral("Done"));
    nameLabel_->clear();
    if (failures.isEmpty()) {
        host_.dialogs->message(QStringLiteral("Done in"), platform::MessageIcon::Information,
                               platform::Ok);
    } else {
        host_.dialogs->message(failures, platform::MessageIcon::Warning, platform::Ok);
    }
}

void ZipEncForm::ZipClick() {
    const QString password = passwordEdit_->text();
    const QStringList list = list_;
    startRun([list, password](Progress& progress) {
        archive::ZipList files;
        for (const QString& path : list) {
            const std::optional<struct stat> st = statOf(path);
            // Folders are not packed.
            if (st && S_ISREG(st->st_mode)) {
                files.paths.append(path);
                if (st->st_size >= 1 && st->st_size <= 2'147'483'648LL) {
                    files.total += std::uint64_t(st->st_size);
                }
            }
        }
        zipAndReport(progress, std::move(files), password, false);
    });
}

void ZipEncForm::UnZipClick() {
    const QString password = passwordEdit_->text();
    const QStringList list = list_;
    startRun([list, password](Progress& progress) {
        archive::ZipList archives;
        for (const QString& path : list) {
            const std::optional<struct stat> st = statOf(path);
            if (st && S_ISREG(st->st_mode) &&
                path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
                archives.paths.append(path);
            }
        }
        zipAndReport(progress, std::move(archives), password, true);
    });
}

void ZipEncForm::crypt(bool decrypting) {
    const bool english = host_.english && host_.english();
    const QString password = passwordEdit_->text();
    if (!twofish_->isChecked() || password.isEmpty()) {
        return;
    }
    if (host_.dialogs->message(
            encryption::EncryptionPrompts::confirmation(int(list_.size()), english),
            platform::MessageIcon::Warning, platform::Ok | platform::Cancel) != platform::Ok) {
        host_.dialogs->message(completionText(), platform::MessageIcon::Information, platform::Ok);
        return;
    }
    const QStringList list = list_;
    const QString done = completionText();
    const QString keyText = encryption::FileEncryption::keyTextFor(password);
    startRun([list, keyText, decrypting, done](Progress& progress) {
        std::int64_t total = 0;
        for (const QString& path : list) {
            if (const std::optional<struct stat> st = statOf(path); st && S_ISREG(st->st_mode)) {
                total += st->st_size;
            }
        }
        const int maximum = int(std::min<std::int64_t>(total / 64 + 1, INT_MAX));
        std::int64_t doneBytes = 0;
        encryption::FileEncryption cipher(keyText);
        for (const QString& path : list) {
            if (progress.stopped()) {
                break;
            }
            const std::optional<struct stat> st = statOf(path);
            if (!st || !S_ISREG(st->st_mode)) {
                continue;
            }
            progress.name(path);
            std::int64_t fileBytes = 0;
            const auto step = [&](std::int64_t bytes) {
                fileBytes += bytes;
                doneBytes += bytes;
                progress.bar(int(fileBytes / 64), int(st->st_size / 64 + 1));
                progress.gauge(int(doneBytes / 64), maximum);
            };
            const encryption::FileEncryption::Result result =
                decrypting ? cipher.DecryptFileInPlace(path, step)
                           : cipher.EncryptFileInPlace(path, step);
            if (!result) {
                progress.message(result.reason, platform::MessageIcon::Information);
            }
        }
        progress.post([done, decrypting](ZipEncForm& w) {
            w.gauge_->setValue(w.gauge_->maximum());
            w.bar_->setValue(w.bar_->maximum());
            if (!decrypting) {
                w.statusLabel_->setText(done);
                w.nameLabel_->clear();
            }
            w.host_.dialogs->message(done, platform::MessageIcon::Information, platform::Ok);
        });
    });
}

QString ZipEncForm::deleteQuestion(const QStringList& list) {
    QString question = QStringLiteral("Are you sure delete?\r\r");
    if (list.size() < 5) {
        for (const QString& path : list) {
            question += platform::Path::fromString(path).displayText() + QStringLiteral("\r\n");
        }
    } else {
        for (int i = 0; i < 5; ++i) {
            question += platform::Path::fromString(list[i]).displayText() + QLatin1Char('\r');
        }
    }
    question += QStringLiteral("\r\t ∑ ") + QString::number(list.size()) +
                (list.size() == 1 ? QStringLiteral(" File") : QStringLiteral(" File(s)"));
    return question;
}

void ZipEncForm::DeleteClick() {
    if (running_ || list_.isEmpty()) {
        return;
    }
    bar_->setMaximum(int(list_.size()));
    gauge_->setMaximum(int(list_.size()));
    if (host_.dialogs->message(deleteQuestion(list_), platform::MessageIcon::Warning,
                               platform::Yes | platform::No | platform::Cancel) != platform::Yes) {
        nameLabel_->clear();
        statusLabel_->setText(QStringLiteral("Done"));
        return;
    }
    const QStringList list = list_;
    startRun([list](Progress& progress) {
        int handled = 0;
        // From the last entry to the first, so the positions before stay valid.
        for (int index = int(list.size()) - 1; index >= 0; --index) {
            if (progress.stopped()) {
                break;
            }
            const QString& path = list[index];
            progress.name(path);
            const platform::Path bytes = platform::Path::fromString(path);
            const std::optional<struct stat> st = statOf(path);
            const int result =
                st && S_ISDIR(st->st_mode) ? ::rmdir(bytes.c_str()) : ::unlink(bytes.c_str());
            const int error = result == 0 ? 0 : errno;
            ++handled;
            progress.post([index, error, path, handled](ZipEncForm& w) {
                if (error == 0) {
                    delete w.listBox_->takeItem(index);
                    w.list_.removeAt(index);
                    if (w.host_.removed) {
                        w.host_.removed(index);
                    }
                } else {
                    // Unlike a silent failure, the user learns which file stayed.
                    w.host_.dialogs->message(platform::Path::fromString(path).displayText() +
                                                 QStringLiteral("\r\n") +
                                                 platform::systemErrorText(error),
                                             platform::MessageIcon::Warning, platform::Ok);
                }
                w.bar_->setValue(handled);
                w.gauge_->setValue(handled);
            });
        }
        progress.post([](ZipEncForm& w) {
            w.bar_->setValue(w.bar_->maximum());
            w.gauge_->setValue(w.gauge_->maximum());
            w.nameLabel_->clear();
            w.statusLabel_->setText(QStringLiteral("Done"));
        });
    });
}

void ZipEncForm::CancelClick() {
    if (host_.dialogs->message(QStringLiteral("Are you sure?"), platform::MessageIcon::Warning,
                               platform::Ok | platform::Cancel) != platform::Ok) {
        return;
    }
    stop_->store(true);
    host_.refreshPanels();
}

void ZipEncForm::AllPropertiesClick() {
    if (host_.properties && !list_.isEmpty()) {
        host_.properties(list_);
    }
}

void ZipEncForm::closeEvent(QCloseEvent* event) {
    stop_->store(true);
    QDialog::closeEvent(event);
}
