#pragma once
// The preview of a multi-rename: each marked item with its new name and what stands in its
// way. A new name is invalid when it is empty, "." or "..", holds a "/" or a NUL, or is longer
// than a file name may be (255 bytes); it collides when two items would get it, or when an
// item of the folder that is not renamed away has it already.
#include "fileops/renamerules.h"

#include <QSet>
#include <QString>
#include <vector>

enum class RenameProblem { None, Invalid, Duplicate, Exists };

struct RenameRow {
    QString oldName;
    QString newName;
    RenameProblem problem = RenameProblem::None;

    bool changes() const { return newName != oldName; }
};

class RenamePlan {
public:
    static constexpr qsizetype MaxNameBytes = 255;

    // existing: every name in the folder now, the marked items' included.
    static std::vector<RenameRow> make(const RenameRules& rules,
                                       const std::vector<RenameItem>& items,
                                       const QSet<QString>& existing);
    static bool validName(const QString& name);
    // Rows that can run: none has a problem and at least one changes.
    static bool runnable(const std::vector<RenameRow>& rows);
    // The text of a problem for the preview's mark column.
    static QString problemText(RenameProblem problem);
};
