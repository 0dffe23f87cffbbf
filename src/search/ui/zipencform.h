#pragma once
// The results archive window ("ZED"): the search results packed into zip archives one by one,
// unpacked, encrypted or decrypted in place, deleted, or shown together. Each command is the
// run every window uses for it (archive::ZipRun, encryption::EncryptionRun, DeleteRun),
// carried out as a job of the program's job list; the window shows its progress and its
// questions, takes Cancel at any time, and ends each run with one report.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class LanguageTable;
class PasswordPanel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace platform {
class Dialogs;
class RunWindowView;
class Job;
class JobList;
class OperationUi;
struct OperationResult;
} // namespace platform

struct ZipEncHost {
    platform::Dialogs* dialogs = nullptr;
    platform::JobList* jobs = nullptr;
    const LanguageTable* language = nullptr;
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
    QGroupBox* listFrame() const { return listFrame_; }
    QPushButton* zipButton() const { return zipButton_; }
    QPushButton* unzipButton() const { return unzipButton_; }
    QPushButton* encryptButton() const { return encryptButton_; }
    QPushButton* decryptButton() const { return decryptButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    // The password, typed twice (Encrypt needs both to agree), and its buttons.
    PasswordPanel& passwordPanel() const { return *password_; }
    QRadioButton* twofishButton() const { return twofish_; }
    QRadioButton* noneButton() const { return none_; }
    QLabel* statusLabel() const { return statusLabel_; }
    const QStringList& list() const { return list_; }
    bool running() const { return !job_.isNull(); }
    // Asks the question of an unzip run about an entry onto an existing file; by default the
    // program's conflict question over this window.
    void setQuestions(std::shared_ptr<platform::OperationUi> questions) {
        questions_ = std::move(questions);
    }

    void ZipClick();
    void UnZipClick();
    void EncryptClick() { crypt(false); }
    void DecryptClick() { crypt(true); }
    void DeleteClick();
    void CancelClick();
    void AllPropertiesClick();

Q_SIGNALS:
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void applyTexts();
    void zipRun(bool unpacking);
    void crypt(bool decrypting);
    // What a run shows lands in this window's controls; conflicts asks about existing files.
    std::shared_ptr<platform::RunWindowView>
    runView(std::shared_ptr<platform::OperationUi> conflicts,
            std::function<void(int index)> removed = {});
    void start(std::unique_ptr<platform::Job> job,
               std::function<void(const platform::OperationResult&)> ended);
    void setRunning(bool running);
    void updateCryptButtons(int minimumLength);
    QString text(int line, const QString& builtIn) const;
    QString completionText() const;
    QString startFolder() const;
    bool english() const { return host_.english && host_.english(); }
    // Bar and gauge full, the name label empty and "Done" below it.
    void showDone();

    ZipEncHost host_;
    QStringList list_;
    std::shared_ptr<platform::OperationUi> questions_;
    QPointer<platform::Job> job_;
    QGroupBox* listFrame_ = nullptr;
    QListWidget* listBox_ = nullptr;
    PasswordPanel* password_ = nullptr;
    QPushButton* zipButton_ = nullptr;
    QPushButton* unzipButton_ = nullptr;
    QPushButton* encryptButton_ = nullptr;
    QPushButton* decryptButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* propertiesButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QRadioButton* twofish_ = nullptr;
    QRadioButton* none_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};
