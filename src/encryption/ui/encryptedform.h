#pragma once
// The encryption window ("E/D"): encrypts or decrypts the listed files in place with a key
// made from the password. A run is synchronous and lets events run between the pieces of a
// file, so Stop and Close can be pressed; they take effect before the next file.
#include "encryption/encryptionlist.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class LanguageTable;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace platform {
class Dialogs;
} // namespace platform

namespace encryption {
class FileEncryption;
} // namespace encryption

class TEcryptedForm : public QDialog {
    Q_OBJECT
public:
    // english chooses the built-in English or Hungarian messages; the control texts come
    // from the language table when it is loaded.
    TEcryptedForm(const encryption::EncryptionList& list, const LanguageTable& language,
                  bool english, platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TEcryptedForm() override;

    QListWidget* listBox() const { return listBox_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QPushButton* showPasswordButton() const { return showPasswordButton_; }
    QPushButton* encryptButton() const { return encryptButton_; }
    QPushButton* decryptButton() const { return decryptButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* generateButton() const { return generateButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* loadButton() const { return loadButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QProgressBar* gauge() const { return gauge_; }
    QLabel* label1() const { return Label1; }
    QLabel* fileNameLabel() const { return fileNameLabel_; }

    // The Encrypt and Decrypt buttons.
    void EncryptClick();
    void DecryptClick();
    void StopClick();
    void GeneratePasswordClick();
    void SavePasswordClick();
    void LoadPasswordClick();

Q_SIGNALS:
    // A file of a run is done (transformed or failed); the run goes on with the next one.
    void fileFinished(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildWidgets();
    void applyTexts();
    void applyPasswordRule();
    void run(bool decrypting);
    // Transforms one file; returns the failure text for the closing report, or empty.
    QString transformFile(encryption::FileEncryption& encryption, const QString& path,
                          bool decrypting);
    void addProgress();
    void wipeKey();
    QString text(int line, const QString& builtIn) const;
    // Where the password file dialogs start: the folder of the first listed file.
    QString startFolder() const;

    encryption::EncryptionList list_;
    const LanguageTable& language_;
    bool english_;
    platform::Dialogs& dialogs_;

    // The key text of a run (key2 + key3 + key4), kept only while the run lasts.
    QString key;
    QString key2;
    QString key3;
    QString key4;
    // No run is in progress: a second Encrypt or Decrypt during a run does nothing.
    bool Vegzett = true;
    bool Stop = false;

    // Progress of the run in units of 64 bytes, and the gauge's scale to fit an int.
    std::int64_t progressCounter_ = 0;
    std::int64_t gaugeMaximum_ = 0;
    std::int64_t gaugeScale_ = 1;

    QListWidget* listBox_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QPushButton* showPasswordButton_ = nullptr;
    QPushButton* encryptButton_ = nullptr;
    QPushButton* decryptButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* fileNameLabel_ = nullptr;
};
