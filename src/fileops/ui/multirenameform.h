#pragma once
// The multi-rename window (Ctrl+M) over the marked entries of a folder: the name and extension
// masks, search and replace, the change of case and the counter, with a live preview of every
// new name and a mark where one cannot be used. Rename runs as a job (MultiRename) and keeps
// the window usable; afterwards Undo takes the names back, once. Presets are kept in the
// configuration (RenamePresets).
#include "fileops/multirename.h"
#include "fileops/renameplan.h"

#include "platform/path.h"

#include <QDialog>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class RenamePresets;
class RenamePreviewModel;

namespace platform {
class Dialogs;
class JobList;
} // namespace platform

class MultiRenameForm : public QDialog {
    Q_OBJECT
public:
    struct Host {
        platform::Dialogs* dialogs = nullptr;
        platform::JobList* jobs = nullptr;
        RenamePresets* presets = nullptr;
        // After a run or an undo: the panels read their folders again.
        std::function<void()> refreshPanels;
    };

    // items: the marked entries of folder; existing: every name the folder holds (the preview
    // marks a new name that one of them has).
    MultiRenameForm(Host host, platform::Path folder, std::vector<RenameItem> items,
                    QSet<QString> existing, QWidget* parent = nullptr);
    ~MultiRenameForm() override;

    // The names of the folder as read anew (the panel may hide some).
    void setExisting(QSet<QString> existing);
    RenameOptions options() const;
    void setOptions(const RenameOptions& options);
    const std::vector<RenameRow>& rows() const;
    bool running() const { return bool(shared_); }

    // The commands of the buttons.
    void rename();
    void undo();
    void savePreset();
    void deletePreset();

Q_SIGNALS:
    // A run or an undo ended (went through, failed or was stopped).
    void runEnded(bool succeeded);

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void schedulePreview();
    void updatePreview();
    void fillPresets();
    void presetChosen(int index);
    void start(std::vector<MultiRename::Pair> pairs, bool undoing);
    void ended(bool undoing);
    void updateButtons();

    Host host_;
    platform::Path folder_;
    std::vector<RenameItem> items_;
    QSet<QString> existing_;
    std::vector<MultiRename::Pair> lastRun_; // what Undo takes back
    std::shared_ptr<MultiRename::Shared> shared_;
    QTimer previewTimer_;
    QTimer progressTimer_;
    bool runnable_ = false;

    QLineEdit* nameMask_ = nullptr;
    QLineEdit* extensionMask_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLineEdit* replace_ = nullptr;
    QCheckBox* regex_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
    QComboBox* caseChange_ = nullptr;
    QSpinBox* counterStart_ = nullptr;
    QSpinBox* counterStep_ = nullptr;
    QSpinBox* counterDigits_ = nullptr;
    QComboBox* presetBox_ = nullptr;
    QPushButton* savePreset_ = nullptr;
    QPushButton* deletePreset_ = nullptr;
    RenamePreviewModel* model_ = nullptr;
    QTableView* preview_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* renameButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
