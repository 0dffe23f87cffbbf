#pragma once
// F9: renaming the current row of a panel in place. Files are renamed by the file system
// (asking before an existing file is replaced); folders and links go through the file
// operation engine. The other panel is kept on a folder that still exists.
#include "fileops/filecommands.h"

#include <optional>

class RenameEditor;

class Renamer : public QObject {
    Q_OBJECT
public:
    explicit Renamer(FileCommandHost host, QObject* parent = nullptr);
    ~Renamer() override;

    // Opens the editor on the current row of the panel.
    void AtnevezesProc(PanelWidget* panel);
    // Before the editor opens: the text to edit (the full name), or nothing when refused.
    std::optional<QString> editing(PanelWidget* panel);
    // The editor was accepted with text s.
    void edited(PanelWidget* panel, const QString& s);

    RenameEditor* editor() const { return editor_; }

private:
    void renameFile(PanelWidget* panel, const QString& oldPath, const QString& newPath);
    void message(const QString& text) const;

    FileCommandHost host_;
    RenameEditor* editor_ = nullptr;
};
