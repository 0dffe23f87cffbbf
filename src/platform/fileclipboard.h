#pragma once
// Files on the clipboard as the Linux desktop's file managers put them there: text/uri-list
// for every program, x-special/gnome-copied-files ("copy" or "cut", then one URI a line) for
// the file managers' paste, and the paths as plain text.
#include "platform/path.h"

#include <QMimeData>
#include <memory>
#include <vector>

namespace platform {

enum class ClipboardAction { Copy, Cut };

// The clipboard data naming files (absolute paths; names that are not UTF-8 are escaped in
// the URIs byte for byte).
std::unique_ptr<QMimeData> fileMimeData(const std::vector<Path>& files,
                                        ClipboardAction action = ClipboardAction::Copy);
// Puts the files on the system clipboard.
void putFilesOnClipboard(const std::vector<Path>& files,
                         ClipboardAction action = ClipboardAction::Copy);

} // namespace platform
