#pragma once
// The commands with which the main window meets the rest of the desktop: properties (F2, the
// drive buttons' right button), open with (F10, and Enter's fallback), Get Assoc, run as
// administrator, the desktop link (Alt+F6), the clipboard (Ctrl+Alt+C / Ctrl+Alt+V, and
// Ctrl+C, Ctrl+X, Ctrl+V), drag and drop between the lists and other programs, the shell
// dialog and the network menu.
#include "platform/fileclipboard.h"
#include "platform/itemset.h"
#include "platform/texts.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class MainForm;
class PanelWidget;
class QAction;
class QDropEvent;
class QMimeData;

namespace platform {
class ElevatedStart;
class NetworkMounts;
} // namespace platform

class ShellCommands : public QObject {
    Q_OBJECT
public:
    explicit ShellCommands(MainForm& form);
    ~ShellCommands() override;

    // F2: the properties of the active panel's selection.
    void Tulajdonsagok();
    // The properties of a panel's current drive (a drive button's right button).
    void driveProperties(PanelWidget* panel);
    // F10: open the cursor's file with an application the user picks.
    void TarsitasMenubol();
    // Opens path with an application the user picks (also when its type has no default).
    void openWith(const QString& path);
    // "Get Assoc": the default application's command line for the selected file.
    void GetAssoc1Click();
    // Runs the selected file as administrator when it is a program.
    void Futtatsrendszergazdaknt1Click();
    // Alt+F6: a link to the cursor's item on the desktop.
    void CreateShortCut();
    // Puts the active panel's selection on the clipboard (copy or cut); with nothing selected
    // the clipboard is emptied.
    void copyToClipboard(platform::FileClipboard::Action action);
    // Copies (or, after a cut, moves) the clipboard's files into the active panel's folder.
    void pasteFromClipboard();
    // Copies the files of a drop into panel's folder, after the copy question, which is asked
    // once the drag has ended.
    void filesDropped(PanelWidget* panel, const QMimeData& data);
    void Shelldialog1Click();
    void connectNetworkDrive();
    void disconnectNetworkDrive();
    void remoteDesktop();

    // Starts this program again as administrator in folder; this window closes once the new
    // one is up, and stays saying why when pkexec is cancelled, refused or fails.
    void restartElevated(const QString& folder);
    // Whether a restart as administrator is waiting for the new instance.
    bool restartingElevated() const { return elevation_ != nullptr; }

    // Why starting elevated failed: names the missing pkexec and its package.
    static QString elevationErrorText(int error, bool english);
    // Why the elevated instance never came up, from pkexec's exit code (-1: ended by a signal).
    static QString elevationEndText(int exitCode, bool english);

    // The panel a drop at the window's point goes to, or null when it is refused there (the
    // drag's own half, a panel showing the root view).
    PanelWidget* dropTargetAt(const QPoint& windowPos) const;
    // The list a drag of ours started from, while it runs.
    PanelWidget* dragSource() const { return dragSource_; }

    // The language was chosen: the actions that only keys and the popup menu reach take its texts.
    void retranslate();

    // Shows a modal dialog and returns its result; tests fill the dialog and answer here.
    std::function<int(class QDialog& dialog)> execDialog;

    QAction* getAssocAction = nullptr;
    QAction* runAsAdministratorAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyFilesAction = nullptr;
    QAction* pasteFilesAction = nullptr;
    QAction* shellDialogAction = nullptr;
    QAction* connectAction = nullptr;
    QAction* disconnectAction = nullptr;
    QAction* remoteDesktopAction = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Full paths of the selected rows (".." left out); shell items resolved to their paths.
    QStringList selectedPaths(PanelWidget* panel) const;
    QStringList pathsOfRows(PanelWidget* panel, const std::vector<int>& rows) const;
    // The cursor's entry as a full path when it is a file; empty otherwise.
    QString selectedFile(PanelWidget* panel) const;
    // A drag from the pressed row: the marked rows when it is one of them, else that row.
    void startDrag(PanelWidget* panel, int pressedRow);
    void copyDropped(PanelWidget* panel, const platform::FileClipboard::Contents& contents);
    // The local paths of a transfer that are there, and the items they make.
    struct FoundPaths {
        QStringList present;
        QStringList missing;
        std::optional<platform::ItemSet> items;
        QString error; // why the items could not be made
    };
    // Copies or moves the local paths and foreign URIs into panel's folder.
    void transfer(PanelWidget* panel, const platform::FileClipboard::Contents& contents,
                  bool confirm);
    // The same once the local paths were looked at.
    void transferFound(PanelWidget* panel, const platform::FileClipboard::Contents& contents,
                       bool confirm, FoundPaths found);
    // The open-with window for path, whose type is type.
    void openWithType(const QString& path, const QString& type);
    void warn(const QString& text);
    platform::Texts texts() const;

    MainForm& form_;
    platform::NetworkMounts* mounts_;
    std::unique_ptr<platform::ElevatedStart> elevation_;
    PanelWidget* pressedPanel_ = nullptr;
    QPoint pressPos_;
    QPointer<PanelWidget> dragSource_;
    // A drop of our own drag, waiting for the drag to end.
    struct DroppedFiles {
        QPointer<PanelWidget> panel;
        platform::FileClipboard::Contents contents;
    };
    DroppedFiles dropAfterDrag_;
};
