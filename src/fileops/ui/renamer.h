#pragma once
// F9: renaming the current row of a panel in place. Files are renamed by the file system
// (asking before an existing file is replaced); folders and links go through the file
// operation engine, in a job. The other panel is kept on a folder that still exists. The
// entry is looked at and renamed on workers, with the deadline of a drive that may not answer.
#include "fileops/filecommands.h"
#include "panels/fileentry.h"

#include <optional>

class PanelWidget;
class RenameEditor;

class Renamer : public QObject {
    Q_OBJECT
public:
    // The editor opens in the lists of the two panel widgets, which show host.left and
    // host.right.
    Renamer(FileCommandHost host, PanelWidget* left, PanelWidget* right, QObject* parent = nullptr);
    ~Renamer() override;

    // Opens the editor on the current row of the panel, with its full name, once the entry
    // was looked at: a system item, a file that cannot be opened or that another program
    // writes get no editor.
    void AtnevezesProc(PanelWidget* panel);
    // The editor was accepted with text s: renames the entry the editor was opened on, or
    // the current row when none is open.
    void edited(PanelWidget* panel, const QString& s);

    RenameEditor* editor() const { return editor_; }

private:
    // The entry being edited, kept from the moment the editor opens: a re-read meanwhile
    // may move the cursor to another row.
    struct Editing {
        PanelWidget* panel = nullptr;
        QString folder;
        TFileEntry entry;
    };

    void rename(const Editing& editing, const QString& s);
    // Whether the user means s, a name that is only an extension ("photo.jpg" erased to
    // ".jpg"); on No the editor opens again with s.
    bool confirmOnlyExtension(const Editing& editing, const QString& s);
    void renameFile(const Editing& editing, const QString& s);
    // The new name is taken: asks, then replaces it.
    void replace(const Editing& editing, const QString& s);
    // Folders and links. otherInside: the other panel's folder when it is inside the entry.
    void renameByEngine(const Editing& editing, const QString& s, const QString& otherInside);
    // After a rename (done or not): the panels read again; the other one leaves otherGone, a
    // folder inside the renamed one that is no longer there.
    void renamed(const Editing& editing, const QString& s, const QString& otherGone);
    void message(const QString& text) const;

    PanelWidget* other(PanelWidget* panel) const { return panel == left_ ? right_ : left_; }

    FileCommandHost host_;
    PanelWidget* left_;
    PanelWidget* right_;
    RenameEditor* editor_ = nullptr;
    std::optional<Editing> editing_;
};
