#pragma once
// The encryption window ("E/D"): encrypts or decrypts the listed files in place with a key
// made from the password. A run is a job on a worker thread; the window shows its progress,
// and Stop and Close end it: the file in progress is left unchanged, no later file is
// touched.
#include "encryption/encryptionlist.h"
#include "platform/job.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class LanguageTable;
class PasswordPanel;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace platform {
class Dialogs;
class JobList;
} // namespace platform

namespace encryption {
struct EncryptionSummary;
} // namespace encryption

class TEcryptedForm : public QDialog {
    Q_OBJECT
public:
    // english chooses the built-in English or Hungarian messages; the control texts come
    // from the language table when it is loaded.
    // Runs are kept in jobs while they last.
    TEcryptedForm(const encryption::EncryptionList& list, const LanguageTable& language,
                  bool english, platform::Dialogs& dialogs, platform::JobList& jobs,
                  QWidget* parent = nullptr);
    ~TEcryptedForm() override;

    QListWidget* listBox() const { return listBox_; }
    // The password, typed twice (Encrypt needs both to agree), and its buttons.
    PasswordPanel& passwordPanel() const { return *password_; }
    QPushButton* encryptButton() const { return encryptButton_; }
    QPushButton* decryptButton() const { return decryptButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QProgressBar* gauge() const { return gauge_; }
    QLabel* label1() const { return Label1; }
    QLabel* fileNameLabel() const { return fileNameLabel_; }
    // The run's job while it lasts (it may outlive the window after a close).
    platform::Job* job() const { return job_.data(); }
    bool running() const { return !Vegzett; }

    // The Encrypt and Decrypt buttons.
    void EncryptClick();
    void DecryptClick();
    void StopClick();
    void GeneratePasswordClick();
    void SavePasswordClick();
    void LoadPasswordClick();

Q_SIGNALS:
    // A file of a run is done (transformed or failed); the run goes on with the next one
    // once the handlers have returned.
    void fileFinished(const QString& path);
    // The run ended and its closing box was shown.
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildWidgets();
    void applyTexts();
    void applyPasswordRule();

    void run(bool decrypting);
    void fileDone(int index, const QString& failure);
    void runEnded(const encryption::EncryptionSummary& summary);
    QString text(int line, const QString& builtIn) const;
    // Where the password file dialogs start: the folder of the first listed file.
    QString startFolder() const;

    encryption::EncryptionList list_;
    const LanguageTable& language_;
    bool english_;
    platform::Dialogs& dialogs_;

    // No run is in progress: a second Encrypt or Decrypt during a run does nothing.
    bool Vegzett = true;
    bool Stop = false;

    platform::JobList& jobs_;
    QPointer<platform::Job> job_;

    QListWidget* listBox_ = nullptr;
    PasswordPanel* password_ = nullptr;
    QPushButton* encryptButton_ = nullptr;
    QPushButton* decryptButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* fileNameLabel_ = nullptr;
};
