/*
 * Builds the preview rows of a multi-rename and decides whether they can run. make() first asks
 * the rules for all the new names and only then judges the rows, since a clash depends on the old
 * and new names together. runnable() and problemText() work from the marks it leaves.
 */
#include "fileops/renameplan.h"

#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <QHash>

bool RenamePlan::validName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0))) {
        return false;
    }
    // Counted in encoded bytes, so a name of fewer than 255 characters can still be too long.
    return platform::fileNameToBytes(name).size() <= MaxNameBytes;
}

std::vector<RenameRow> RenamePlan::make(const RenameRules& rules,
                                        const std::vector<RenameItem>& items,
                                        const QSet<QString>& existing) {
    std::vector<RenameRow> rows;
    rows.reserve(items.size());
    QSet<QString> oldNames;
    QHash<QString, int> targets;
    for (std::size_t i = 0; i < items.size(); ++i) {
        RenameRow row;
        row.oldName = items[i].name;
        row.newName = rules.newName(items[i], qint64(i));
        oldNames.insert(row.oldName);
        // Unchanged names count as well: an item that stays "b" and another that becomes "b" are
        // both marked Duplicate.
        ++targets[row.newName];
        rows.push_back(std::move(row));
    }
    for (RenameRow& row : rows) {
        // Tested first: rules with an error give an empty name for each row, which then reads as
        // invalid, not as duplicate.
        if (!validName(row.newName)) {
            row.problem = RenameProblem::Invalid;
        } else if (targets.value(row.newName) > 1) {
            row.problem = RenameProblem::Duplicate;
        } else if (row.changes() && existing.contains(row.newName) &&
                   !oldNames.contains(row.newName)) {
            // For a→b, b→c the name b is there but belongs to a marked item, so a→b is no clash;
            // had b stayed, the count above would have caught it.
            row.problem = RenameProblem::Exists;
        }
    }
    return rows;
}

bool RenamePlan::runnable(const std::vector<RenameRow>& rows) {
    bool change = false;
    for (const RenameRow& row : rows) {
        if (row.problem != RenameProblem::None) {
            return false;
        }
        change = change || row.changes();
    }
    // False for an empty list too.
    return change;
}

QString RenamePlan::problemText(RenameProblem problem) {
    const platform::Texts texts = platform::Texts::current();
    switch (problem) {
    case RenameProblem::None:
        return QString();
    case RenameProblem::Invalid:
        return texts.text("invalid name");
    case RenameProblem::Duplicate:
        return texts.text("given twice");
    case RenameProblem::Exists:
        return texts.text("exists already");
    }
    return QString();
}
