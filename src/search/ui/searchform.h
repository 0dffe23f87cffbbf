#pragma once
// The file search window ("Keresés"): masks, start folder, "Dirs"/"Only dirs", the extended
// criteria, and the result list with its commands. The walk runs on a worker (SearchRun);
// results arrive in batches while the window stays usable, and Stop, Esc or closing end it
// at once, keeping what was found.
#include "search/searchcriteria.h"
#include "search/searchengine.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class ResultModel;
class SearchRun;

namespace platform {
class Dialogs;
}

// What the search window needs from the main window.
struct SearchHost {
    platform::Dialogs* dialogs = nullptr;
    // A text of the language table, or builtIn when no table is loaded.
    std::function<QString(int line, const QString& builtIn)> text;
    std::function<bool()> english;
    // The folder of the active panel (the start folder when the box is empty).
    std::function<QString()> activeFolder;
    // The font of the left file list.
    std::function<QFont()> listFont;
    // "Fájlhoz ugrás": the panel the window was opened from shows the path's folder with the
    // path's entry selected, and becomes the active panel.
    std::function<void(const QString& path)> jumpTo;
    // F3 of the main window.
    std::function<void()> view;
    // F3 on a result of a search for a text: the viewer on that file at its match.
    std::function<void(const QString& path, const TextMatch& match)> viewAt;
    // Moves the paths to the trash as a job; done runs on this thread when it ended.
    std::function<void(const QStringList& paths, std::function<void()> done)> trash;
    std::function<void(const QStringList& paths)> properties;
    // Opens a path with its default application (double click).
    std::function<void(const QString& path)> open;
    std::function<void()> refreshPanels;
    // The results archive window over the results ("ZED").
    std::function<void(ResultModel& results)> zed;
    // The product's help page.
    std::function<void()> help;
};

class SearchForm : public QDialog {
    Q_OBJECT
public:
    explicit SearchForm(SearchHost host, QWidget* parent = nullptr);
    ~SearchForm() override;

    ResultModel& results() { return *results_; }
    bool isSearching() const;
    // The request the controls describe.
    SearchRequest request() const;
    void setStartFolder(const QString& folder);
    void retranslate();

    // The commands of the window (buttons and keys call them; tests too).
    void KeresesButtonClick(); // start, or stop a running search
    void stopSearch();         // "Mégsem", Esc
    void jumpToFile();
    void deleteSelected();
    void showProperties();
    void saveResults();
    void loadResults();
    void openZed();
    // F3 and "F3 Nézőke": the current result at its match after a search for a text, else the
    // main window's F3.
    void view();
    QStringList selectedPaths() const;

Q_SIGNALS:
    // The walk ended (finished, stopped or failed) and the last results are in the list.
    void searchEnded(SearchEnd end);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes the results into file, on a worker: its drive may not answer.
    void writeResults(const QString& file);
    void tellDriveDoesNotAnswer(const QString& path);
    void build();
    void updateCount();
    void setCriterion(Criterion criterion);
    void fillUnits(QComboBox* box);
    std::vector<int> selectedRows() const;
    QString text(int line, const QString& builtIn) const { return host_.text(line, builtIn); }

    SearchHost host_;
    ResultModel* results_ = nullptr;
    SearchRun* run_ = nullptr;
    Criterion criterion_ = Criterion::None;

    QTabWidget* tabs_ = nullptr;
    QLabel* maskLabel_ = nullptr;
    QLineEdit* maskEdit_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QComboBox* folderBox_ = nullptr;
    QCheckBox* dirsBox_ = nullptr;
    QCheckBox* onlyDirsBox_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QLabel* containsLabel_ = nullptr;
    QLineEdit* containsEdit_ = nullptr;
    QCheckBox* regexBox_ = nullptr;
    QCheckBox* caseBox_ = nullptr;
    QCheckBox* wordsBox_ = nullptr;
    QCheckBox* binaryBox_ = nullptr;
    QListView* mirror_ = nullptr;
    QRadioButton* betweenDates_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QTimeEdit* startTime_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QTimeEdit* endTime_ = nullptr;
    QLabel* andLabel_ = nullptr;
    QRadioButton* notOlder_ = nullptr;
    QSpinBox* notOlderAmount_ = nullptr;
    QComboBox* notOlderUnit_ = nullptr;
    QRadioButton* older_ = nullptr;
    QSpinBox* olderAmount_ = nullptr;
    QComboBox* olderUnit_ = nullptr;
    QRadioButton* fileSize_ = nullptr;
    QComboBox* sizeComparison_ = nullptr;
    QLineEdit* sizeAmount_ = nullptr;
    QComboBox* sizeUnit_ = nullptr;
    QPlainTextEdit* loaded_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* foundLabel_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QListView* list_ = nullptr;
    QPushButton* viewButton_ = nullptr;
    QPushButton* newSearchButton_ = nullptr;
    QPushButton* propertiesButton_ = nullptr;
    QPushButton* jumpButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* zedButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
