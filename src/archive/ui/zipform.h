#pragma once
// The zip window ("Z/U", Alt+F9): packs each listed file or folder into an archive next to it,
// or unpacks each listed zip archive. A run is a job of the program's job list: it works on a
// thread of its own, the window shows its progress, Cancel and Close stop it.
#include "archive/ziplist.h"
#include "platform/fileoperation.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

class LanguageTable;
class PasswordPanel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace platform {
class Dialogs;
class Job;
class JobList;
class OperationUi;
} // namespace platform

class TZipForm : public QDialog {
    Q_OBJECT
public:
    TZipForm(archive::ZipList list, const LanguageTable& language, platform::Dialogs& dialogs,
             platform::JobList& jobs, QWidget* parent = nullptr);
    ~TZipForm() override;

    QListWidget* listBox() const { return listBox_; }
    QGroupBox* listFrame() const { return listFrame_; }
    PasswordPanel& passwordPanel() const { return *password_; }
    QPushButton* zipButton() const { return zipButton_; }
    QPushButton* unzipButton() const { return unzipButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QProgressBar* gauge() const { return gauge_; }
    QLabel* nameLabel() const { return nameLabel_; }
    // The text of the box shown when a run is over.
    const QString& completionText() const { return completion_; }
    bool running() const { return !job_.isNull(); }
    // Asks the questions of an unzip run (an entry onto an existing file); by default the
    // program's conflict question over this window.
    void setQuestions(std::shared_ptr<platform::OperationUi> questions) {
        questions_ = std::move(questions);
    }

    void ZipClick();
    void UnZipClick();
    void CancelClick();
    void SavePasswordClick();
    void LoadPasswordClick();

Q_SIGNALS:
    // Archives were written or unpacked: both panels should read their folders again.
    void panelsRefreshRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildWidgets();
    void applyTexts();
    void runWith(bool unpacking);
    void runFinished(const platform::OperationResult& result);
    void setRunButtons(bool enabled);
    QString text(int line, const QString& builtIn) const;
    QString startFolder() const;

    archive::ZipList list_;
    const LanguageTable& language_;
    platform::Dialogs& dialogs_;
    platform::JobList& jobs_;
    std::shared_ptr<platform::OperationUi> questions_;
    QString completion_;
    QPointer<platform::Job> job_; // the run in progress

    QGroupBox* listFrame_ = nullptr;
    QListWidget* listBox_ = nullptr;
    PasswordPanel* password_ = nullptr;
    QPushButton* zipButton_ = nullptr;
    QPushButton* unzipButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* nameLabel_ = nullptr;
};
