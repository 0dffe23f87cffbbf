#pragma once
// F9: renaming the current row of a panel in place. Files are renamed by the file system
// (asking before an existing file is replaced); folders and links go through the file
// operation engine. The other panel is kept on a folder that still exists.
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

    // Opens the editor on the current row of the panel.
    void AtnevezesProc(PanelWidget* panel);
    // Before the editor opens: the text to edit (the full name), or nothing when refused.
    std::optional<QString> editing(PanelWidget* panel);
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
    void renameFile(const QString& oldPath, const QString& newPath);
    void message(const QString& text) const;

    PanelWidget* other(PanelWidget* panel) const { return panel == left_ ? right_ : left_; }

    FileCommandHost host_;
    PanelWidget* left_;
    PanelWidget* right_;
    RenameEditor* editor_ = nullptr;
    std::optional<Editing> editing_;
};
