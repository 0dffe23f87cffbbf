#pragma once
// The checksum window ("Cf"): writes a checksum file of the chosen type next to each
// selected file of the active panel.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class LanguageTable;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace platform {
class Dialogs;
} // namespace platform

namespace checksum {
class ChecksumRun;
} // namespace checksum

class TCheckSumForm : public QDialog {
    Q_OBJECT
public:
    // files: the names of the selected files of folder in panel order; not empty.
    TCheckSumForm(const QString& folder, const QStringList& files, const LanguageTable& language,
                  platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TCheckSumForm() override;

    QGroupBox* typeGroup() const { return typeGroup_; }
    // The type buttons in window order; the index is the type number.
    QRadioButton* typeButton(int type) const;
    QPushButton* startButton() const { return startButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* sizeLabel() const { return sizeLabel_; }
    QProgressBar* gauge() const { return gauge_; }
    int type() const;
    bool running() const { return running_; }

    void StartClick();
    void CancelClick();

Q_SIGNALS:
    // Checksum files were written: the panel should read its folder again.
    void panelRefreshRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class RunView;

    void buildWidgets();
    void applyTexts(const QString& firstPath);
    QString text(int line, const QString& builtIn) const;

    platform::Dialogs& dialogs_;
    const LanguageTable& language_;
    std::unique_ptr<RunView> view_;
    std::unique_ptr<checksum::ChecksumRun> run_;
    bool running_ = false;

    QGroupBox* typeGroup_ = nullptr;
    QButtonGroup* types_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QProgressBar* gauge_ = nullptr;
};
