#pragma once
// The console side of the main window: the tools toolbar, the command-line box under the
// panels, the terminal ("open command prompt") and the console window ("I/O").
#include "console/toolstable.h"
#include "platform/defaultapplication.h"

#include <QObject>
#include <QString>
#include <functional>

class MainForm;
class ToolsBar;

namespace platform {
class Launcher;
}

class ConsoleCommands : public QObject {
    Q_OBJECT
public:
    // activeFolder gives the active panel's folder.
    ConsoleCommands(MainForm& form, platform::Launcher& launcher,
                    std::function<QString()> activeFolder);
    ~ConsoleCommands() override;

    ToolsBar* toolsBar() const { return bar_; }
    // Puts the language table's texts on the toolbar.
    void retranslate();

    // The console window, modally.
    void openRedirectionWindow();
    // The terminal emulator in the active panel's folder.
    void openTerminal();
    // Runs the command-line box's text in the active panel's folder.
    void runCommandLine();
    void runTool(const console::ToolButton& tool);

    // How a tool's programs and the default applications are found; tests replace them.
    std::function<QString(const QString&)> findProgram;
    std::function<platform::DefaultApplication(const QString&)> defaultApplication;

Q_SIGNALS:
    // The command-line box's text was run (Enter or a double click).
    void commandLineRun(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadCommandLineItems();
    void warn(const QString& text);

    MainForm& form_;
    platform::Launcher& launcher_;
    std::function<QString()> activeFolder_;
    console::ToolsTable table_;
    ToolsBar* bar_ = nullptr;
};
