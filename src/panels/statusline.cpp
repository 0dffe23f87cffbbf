#include "panels/statusline.h"

#include "panels/rowformatter.h"

QString StatusLine::text(const PanelState& panel, const std::vector<int>& selectedRows,
                         const QString& fileWord, const QString& folderWord) {
    if (panel.entries.empty()) {
        return QString();
    }
    double fileBytes = 0;
    double folderBytes = 0;
    int files = 0;
    int folders = 0;
    for (int row : selectedRows) {
        if (row < 0 || size_t(row) >= panel.entries.size()) {
            continue;
        }
        const TFileEntry& e = panel.entries[size_t(row)];
        if (e.isParent()) {
            continue;
        }
        if (e.IsDir) {
            ++folders;
            if (!panel.shellMode) {
                folderBytes += e.sumsize;
            }
        } else if (e.IsFile) {
            ++files;
            fileBytes += e.size;
        }
    }
    const QString n = QStringLiteral(" ");
    if (panel.folderCount > 0) {
        return RowFormatter::grouped((fileBytes + folderBytes) / 1024) + QStringLiteral(" k / ") +
               RowFormatter::grouped(folderBytes / 1024 + panel.sizeSumKB) +
               QStringLiteral(" / k - ") + QString::number(files) + QStringLiteral(" / ") +
               QString::number(panel.fileCount) + n + fileWord + n + QString::number(folders) +
               QStringLiteral(" / ") + QString::number(panel.folderCount) + n + folderWord;
    }
    return RowFormatter::grouped(fileBytes / 1024) + QStringLiteral(" k / ") +
           RowFormatter::grouped(panel.sizeSumKB) + QStringLiteral(" / k - ") +
           QString::number(files) + QStringLiteral(" / ") + QString::number(panel.fileCount) + n +
           fileWord;
}

QString StatusLine::driveSizeLabel(const QString& displayName, std::optional<double> freeBytes,
                                   std::optional<double> totalBytes, const QString& freeText,
                                   const QString& ofText) {
    if (!freeBytes || !totalBytes) {
        return displayName;
    }
    return displayName + QStringLiteral("  ") +
           RowFormatter::groupedTwoDecimals(*freeBytes / 1024) + QStringLiteral(" KB ") + freeText +
           RowFormatter::groupedTwoDecimals(*totalBytes / 1024) + QStringLiteral(" KB ") + ofText;
}
