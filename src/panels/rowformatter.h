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

    // "###,###,###": digit grouping, no decimals.
    static QString grouped(double value);
    // "###,###.00": digit grouping, two decimals.
    static QString groupedTwoDecimals(double value);
    // "yyyy.mm.dd hh:nn" in local time; empty for a negative time.
    static QString dateText(std::int64_t msecsSinceEpoch);
    // Five positions from "-----": r a h s e.
    static QString attributeText(std::int32_t attr);
};
