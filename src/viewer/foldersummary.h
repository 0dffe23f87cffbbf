#pragma once
// F3 on a folder (or a link, or a place of the shell namespace) shows what the properties
// window will show once it exists: a plain summary from one lstat, without walking the folder.
#include <QString>

namespace viewer {

class FolderSummary {
public:
    static QString text(const QString& path, bool english);
};

} // namespace viewer
