#pragma once
// The status line under a panel and the drive-size label above it.
#include "panels/panelstate.h"

#include <QString>
#include <optional>
#include <vector>

class StatusLine {
public:
    // Empty when the panel has no entries.
    static QString text(const PanelState& panel, const std::vector<int>& selectedRows,
                        const QString& fileWord, const QString& folderWord);
    // displayName + two blanks + free KB + freeText + total KB + ofText; without space
    // information (drive not ready) only the display name.
    static QString driveSizeLabel(const QString& displayName, std::optional<double> freeBytes,
                                  std::optional<double> totalBytes, const QString& freeText,
                                  const QString& ofText);
};
