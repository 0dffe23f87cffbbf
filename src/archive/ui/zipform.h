#pragma once
// The zip window ("Z/U", Alt+F9): packs each listed file or folder into an archive next to it,
// or unpacks each listed zip archive. A run is synchronous and lets events run between blocks,
// so Cancel and Close act during it.
#include "archive/ziplist.h"

#include <QDialog>
#include <QString>

class LanguageTable;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace platform {
class Dialogs;
} // namespace platform

namespace archive {
class ZipRun;
} // namespace archive

class TZipForm : public QDialog {
    Q_OBJECT
public:
    TZipForm(archive::ZipList list, const LanguageTable& language, platform::Dialogs& dialogs,
             QWidget* parent = nullptr);
    ~TZipForm() override;

    QListWidget* listBox() const { return listBox_; }
    QGroupBox* listFrame() const { return listFrame_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QPushButton* showPasswordButton() const { return showPasswordButton_; }
    QPushButton* zipButton() const { return zipButton_; }
    QPushButton* unzipButton() const { return unzipButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* generateButton() const { return generateButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* loadButton() const { return loadButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QProgressBar* gauge() const { return gauge_; }
    QLabel* nameLabel() const { return nameLabel_; }
    // The text of the box shown when a run is over.
    const QString& completionText() const { return completion_; }
    bool running() const { return run_ != nullptr; }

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
    class RunView;

    void buildWidgets();
    void applyTexts();
    void runWith(bool unpacking);
    void runFinished();
    void setRunButtons(bool enabled);
    QString text(int line, const QString& builtIn) const;
    QString startFolder() const;

    archive::ZipList list_;
    const LanguageTable& language_;
    platform::Dialogs& dialogs_;
    QString completion_;
    archive::ZipRun* run_ = nullptr; // the run in progress, owned by runWith's stack

    QGroupBox* listFrame_ = nullptr;
    QListWidget* listBox_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QPushButton* showPasswordButton_ = nullptr;
    QPushButton* zipButton_ = nullptr;
    QPushButton* unzipButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* nameLabel_ = nullptr;
};
