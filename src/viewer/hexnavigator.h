#pragma once
// How the hex view's first line moves under the keys, the mouse wheel and the scroll bar, and
// where the scroll bar goes. The list shows `visible` rows from line `offset` on; the scroll
// bar runs from 0 to min(maxOffset, 2^31 - 1).
#include <QString>
#include <QtGlobal>
#include <optional>

namespace viewer {

class HexNavigator {
public:
    struct View {
        qint64 offset = 0;    // the line in the first row
        int visible = 1;      // rows that fit, at least 1
        qint64 maxOffset = 0; // file size / 16
        qint64 fileSize = 0;
        int scrollMaximum = 0;
    };
    struct Move {
        qint64 offset = 0;
        // Where the scroll bar goes; nothing: it stays where its own action put it.
        std::optional<int> scrollPosition;
        // The list takes the focus unless its last row is selected.
        bool focusList = false;
    };
    enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Track };

    static int scrollMaximum(qint64 maxOffset);
    // The first line that puts the end of the file at the bottom row, as the scroll bar's
    // "bottom" does; no move goes further down.
    static qint64 bottomOffset(const View& view);

    // Keys on the list; focusRow is the list's focused row before the key moves it.
    static Move pageUp(const View& view, int focusRow);
    static Move pageDown(const View& view, int focusRow);
    static Move up(const View& view, int focusRow);
    static Move down(const View& view, int focusRow);
    // Ctrl+Home and Ctrl+End: the first and the last screen. The last screen ends with the
    // file's last line, which is line maxOffset - 1 when the size is a multiple of 16.
    static Move home(const View& view);
    static Move end(const View& view);
    // The row that shows the file's last line once end() has moved the view.
    static int endRow(const View& view);
    static Move wheelDown(const View& view);
    static Move wheelUp(const View& view);
    // position: the scroll bar's position after its own action (used by Track).
    static Move scroll(const View& view, ScrollAction action, int position);

    // offset / maxOffset as a percentage: "12.34 % ".
    static QString percentText(const View& view);

private:
    // The index of the file's last line (0 for an empty file).
    static qint64 lastLine(const View& view);
    static Move afterKey(const View& before, qint64 offset, int focusRow);
    static Move afterScrollStep(const View& view, qint64 offset);
    static int positionFor(const View& view, double line);
};

} // namespace viewer
