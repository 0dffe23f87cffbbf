#pragma once
// The results archive window ("ZED"): the search results packed into zip archives one by one,
// unpacked, encrypted or decrypted in place, deleted, or shown together. The runs are the zip
// window's and the encryption window's own (archive::ZipRun, encryption::FileEncryption),
// carried out on a worker; the window shows their progress and takes Cancel at any time.
#include "archive/ziplist.h"
#include <QDialog>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace platform {
class Dialogs;
}

struct ZipEncHost {
    platform::Dialogs* dialogs = nullptr;
    std::function<QString(int line, const QString& builtIn)> text;
    std::function<bool()> languageLoaded;
    std::function<bool()> english;
    std::function<void()> refreshPanels;
    std::function<void(const QStringList& paths)> properties;
    // The entry at this position of the list was deleted.
    std::function<void(int index)> removed;
};

class ZipEncForm : public QDialog {
    Q_OBJECT
public:
    ZipEncForm(ZipEncHost host, QStringList list, QWidget* parent = nullptr);
    ~ZipEncForm() override;

    QListWidget* listBox() const { return listBox_; }
    QPushButton* encryptButton() const { return encryptButton_; }
    QPushButton* decryptButton() const { return decryptButton_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QRadioButton* twofishButton() const { return twofish_; }
    QRadioButton* noneButton() const { return none_; }
    const QStringList& list() const { return list_; }
    bool running() const { return running_; }

    void ZipClick();
    void UnZipClick();
    void EncryptClick() { crypt(false); }
    void DecryptClick() { crypt(true); }
    void DeleteClick();
    void CancelClick();
    void AllPropertiesClick();

    // How a run on the worker reaches the window.
    struct Progress;

    // The question before Delete.
    static QString deleteQuestion(const QStringList& list);

Q_SIGNALS:
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void crypt(bool decrypting);
    void startRun(std::function<void(Progress&)> work);
    // Zips or unzips list on the worker as the zip window does, then ends the run.
    static void zipAndReport(Progress& progress, archive::ZipList list, const QString& password,
                             bool unpacking);
    void endZipRun(const QString& failures);
    void setRunning(bool running);
    void updateCryptButtons(int minimumLength);
    QString text(int line, const QString& builtIn) const { return host_.text(line, builtIn); }
    QString completionText() const;

    ZipEncHost host_;
    QStringList list_;
    std::shared_ptr<std::atomic<bool>> stop_;
    bool running_ = false;
    QListWidget* listBox_ = nullptr;
    QPushButton* zipButton_ = nullptr;
    QPushButton* unzipButton_ = nullptr;
    QPushButton* encryptButton_ = nullptr;
    QPushButton* decryptButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* propertiesButton_ = nullptr;
    QPushButton* showPassword_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QRadioButton* twofish_ = nullptr;
    QRadioButton* none_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};
