#pragma once
// The console window ("I/O"): the user types a command into the first line of a dark output
// area, or picks one from a prepared list, presses Enter, and the command's output replaces the
// text of the area. Two lists exist, one of commands whose output is shown and one of programs
// and folders to open; a filter narrows the list as the user types. A few commands are refused,
// and two interactive programs open in a terminal of their own instead.
#include "console/commandlist.h"
#include "console/ui/consolefontdialog.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

class LanguageTable;
class OutputArea;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSplitter;

namespace platform {
class Dialogs;
class Launcher;
} // namespace platform

namespace console {
class TVxSThread;
}

class TWindow : public QDialog {
    Q_OBJECT
public:
    struct Services {
        const LanguageTable& language;
        platform::Dialogs& dialogs;
        platform::Launcher& launcher;
        bool english = false;
        // The configuration file that keeps the window's font; empty when there is none.
        QString configPath;
        // The folder commands run in, asked for each command.
        std::function<QString()> folder;
        // Where the command lists are read from; empty: the usual places.
        QString listFolder;
    };

    static constexpr int PanelCount = 8;

    explicit TWindow(Services services, QWidget* parent = nullptr);
    ~TWindow() override;

    OutputArea* output() const { return output_; }
    QListWidget* commandList() const { return list_; }
    QLineEdit* filterEdit() const { return filter_; }
    QRadioButton* redirectionButton() const { return redirectionButton_; }
    QRadioButton* runButton() const { return runButton_; }
    QPushButton* fontButton() const { return fontButton_; }
    QLabel* filterLabel() const { return filterLabel_; }
    QGroupBox* modeBox() const { return modeBox_; }
    QString panelText(int panel) const;
    // True while idle; false while output of a command arrives.
    bool commandReady() const { return commandReady_; }
    bool running() const { return runner_ != nullptr; }
    console::TVxSThread* runner() const { return runner_; }

    // The font question; tests replace it.
    std::function<std::optional<FontChoice>(const FontChoice& initial,
                                            const std::function<void(const FontChoice&)>& apply)>
        chooseFont;

    // Where the programs that open in a terminal are installed; tests replace it.
    std::function<QString(const QString&)> findProgram;

    // Runs the command in the first line of the output area.
    void RunCommand();
    // Ends what the window started.
    void STOPExecute();
    void FontButtonClick();
    void RedirectionMode();
    void RunMode();

Q_SIGNALS:
    // A command ended and its output is all in the area.
    void commandFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void applyTexts();
    QString text(int line, const QString& builtIn) const;
    QString listPath(const QString& name) const;
    void loadList(bool redirection);
    void showList();
    void listClicked(QListWidgetItem* item);
    void outputArrived(const QString& output, qint64 skipped);
    void ThreadTerminated();
    void lookUpProcesses();
    // Starts command in folder, which answered just now.
    void startRunner(const QString& command, const QString& folder);
    void clearPanels(int from, int to);
    void setPanel(int panel, const QString& text);
    void openInTerminal(QStringList program);

    Services services_;
    bool commandReady_ = true;
    bool redirection_ = true;
    bool rebuilding_ = false;
    bool outputShown_ = false;
    QStringList redirectionLines_; // REDFList
    QStringList runLines_;         // RUNFList
    QString commandsFound_;
    console::TVxSThread* runner_ = nullptr;
    QTimer lookUpTimer_;

    OutputArea* output_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QLabel* filterLabel_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QGroupBox* modeBox_ = nullptr;
    QRadioButton* redirectionButton_ = nullptr;
    QRadioButton* runButton_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    QListWidget* list_ = nullptr;
    std::array<QLabel*, PanelCount> panels_{};
};
