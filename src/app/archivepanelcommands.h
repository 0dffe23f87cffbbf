#pragma once
// The commands of the main window on panels inside archives: F3 and F4 on a private copy of an
// entry, F5 out of an archive (and into one), F6, F7, F8, the pack command (Alt+F5), and the
// commands that have no meaning inside an archive disabled while the active panel is in one.
// The work itself is window-free (src/archivefs); this brings it to the panels, questions and
// jobs of the window.
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class MainForm;
class Panel;
class PanelWidget;
class QAction;
struct CommandSettings;

namespace platform {
class Job;
class OperationUi;
} // namespace platform

namespace archivefs {
class OpenArchive;
class PrivateCopy;
struct UpdateRequest;
} // namespace archivefs

class ArchivePanelCommands : public QObject {
    Q_OBJECT
public:
    explicit ArchivePanelCommands(MainForm& form);
    ~ArchivePanelCommands() override;

    // F3 and F4 when the active panel is in an archive; false when it is not.
    bool view();
    bool edit();

private:
    bool copy(Panel& from, Panel& to, const CommandSettings& settings);
    bool move(Panel& from, Panel& to, const CommandSettings& settings);
    bool remove(Panel& panel, bool permanently, const CommandSettings& settings);
    bool makeFolder(Panel& panel, const CommandSettings& settings);

    // The names marked in panel (or under its cursor); says so and gives none when there are
    // none.
    QStringList chosenNames(Panel& panel, bool copying, const CommandSettings& settings);
    std::shared_ptr<platform::OperationUi> makeUi(bool holdWindows) const;
    // Extracts names of from's folder into folder; then runs next, if any, on success.
    platform::Job* extract(Panel& from, const QStringList& names, const QString& folder,
                           bool background, bool moving = false);
    // Writes a change into an archive; every panel in that archive is read again after it,
    // panel (if any) with its cursor on the folder cursorFolder when one is given.
    platform::Job* update(Panel* panel, archivefs::UpdateRequest request, bool background,
                          const QString& cursorFolder = QString());
    // An entry's copy changed in the editor: asks whether to put it back, and does.
    void putBack(const QString& archiveFile, const QString& shownFolder,
                 const QByteArray& folderPath, const QString& copy);
    // The archive of panel can take changes; says why not when it cannot.
    bool changeable(const Panel& panel, const CommandSettings& settings);
    // F3 and F4: a private copy of the entry at the cursor, then opened.
    bool openCopy(bool editing);
    void updateActions();

    MainForm& form_;
    // The commands that have no meaning inside an archive.
    std::vector<QAction*> outside_;
};
