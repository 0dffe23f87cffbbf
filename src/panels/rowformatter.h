#pragma once
// What a panel row shows: caption, the four other columns, image and dimming.
#include "panels/panelstate.h"

#include <QString>

struct RowText {
    QString caption;
    QString columns[4]; // extension, size, date, attributes
    int image = 0;
    bool dimmed = false;
};

class RowFormatter {
public:
    // row is the entry's index; the folder size shows only on the row where it was asked for.
    static RowText format(const PanelState& panel, const TFileEntry& entry, int row);
    // One piece of the row, for a view that asks for one cell at a time: column 0 is the
    // caption, 1 to 4 the other columns.
    static QString columnText(const PanelState& panel, const TFileEntry& entry, int row,
                              int column);
    static QString caption(const TFileEntry& entry);
    static int image(const TFileEntry& entry);
    static bool dimmed(const PanelState& panel, const TFileEntry& entry);
    // Whether the size column of the entry shows its folder-size sum on row, which other
    // changes of the entry decide (the text cannot be kept).
    static bool showsFolderSum(const TFileEntry& entry, int row) {
        return entry.IsDir && entry.folderSizeAsked() && entry.ItemIndex == row &&
               !entry.isParent();
    }

    // "###,###,###": digit grouping, no decimals.
    static QString grouped(double value);
    // "###,###.00": digit grouping, two decimals.
    static QString groupedTwoDecimals(double value);
    // "yyyy.mm.dd hh:nn" in local time, times before 1970 too; empty for TFileEntry::NoDate.
    static QString dateText(std::int64_t msecsSinceEpoch);
    // Five positions from "-----": r a h s e.
    static QString attributeText(std::int32_t attr);
};
