// Where the hex view's first line goes under the keys, the wheel and the scroll bar.
#include "viewer/hexnavigator.h"

#include <gtest/gtest.h>

using viewer::HexNavigator;
using Action = HexNavigator::ScrollAction;

namespace {

// A file of 1000 whole lines shown 30 rows at a time.
HexNavigator::View view(qint64 offset, qint64 maxOffset = 1000, int visible = 30) {
    HexNavigator::View v;
    v.offset = offset;
    v.visible = visible;
    v.maxOffset = maxOffset;
    v.fileSize = maxOffset * 16;
    v.scrollMaximum = HexNavigator::scrollMaximum(maxOffset);
    return v;
}

} // namespace

TEST(HexNavigator, Keys) {
    enum class Key { PageUp, PageDown, Up, Down, Home, End };
    struct Case {
        const char* name;
        Key key;
        qint64 offset;
        int focusRow;
        qint64 expected;
    };
    const Case cases[] = {
        {"page up by a screen", Key::PageUp, 100, 3, 70},
        {"page up near the top moves one line", Key::PageUp, 30, 3, 29},
        {"page up near the top moves one line", Key::PageUp, 1, 3, 0},
        {"page up at the top", Key::PageUp, 0, 3, 0},
        {"page down by a screen", Key::PageDown, 100, 29, 130},
        {"page down near the end moves one line", Key::PageDown, 940, 29, 941},
        {"page down near the end needs the last row", Key::PageDown, 940, 5, 940},
        {"page down stops at the last screen", Key::PageDown, 971, 29, 971},
        {"up moves one line", Key::Up, 100, 0, 99},
        {"up moves one line from any row", Key::Up, 100, 12, 99},
        {"up at the top", Key::Up, 0, 0, 0},
        {"down from the last row", Key::Down, 100, 29, 101},
        {"down from another row moves the cursor only", Key::Down, 100, 12, 100},
        {"down stops at the last screen", Key::Down, 971, 29, 971},
        {"ctrl+home", Key::Home, 500, 4, 0},
        {"ctrl+end ends the screen with the last line", Key::End, 5, 4, 970},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HexNavigator::View v = view(c.offset);
        HexNavigator::Move move;
        switch (c.key) {
        case Key::PageUp:
            move = HexNavigator::pageUp(v, c.focusRow);
            break;
        case Key::PageDown:
            move = HexNavigator::pageDown(v, c.focusRow);
            break;
        case Key::Up:
            move = HexNavigator::up(v, c.focusRow);
            break;
        case Key::Down:
            move = HexNavigator::down(v, c.focusRow);
            break;
        case Key::Home:
            move = HexNavigator::home(v);
            break;
        case Key::End:
            move = HexNavigator::end(v);
            break;
        }
        EXPECT_EQ(move.offset, c.expected);
    }
}

TEST(HexNavigator, CtrlEndPutsTheLastLineOnTheLastRow) {
    struct Case {
        const char* name;
        qint64 fileSize;
        int visible;
        qint64 offset;
        int row;
    };
    const Case cases[] = {
        {"a multiple of 16: line 999 is the last", 16000, 30, 970, 29},
        {"a part line after 1000 whole ones", 16005, 30, 971, 29},
        {"fewer lines than rows", 20, 30, 0, 1},
        {"exactly one screen", 16 * 30, 30, 0, 29},
        {"an empty file", 0, 30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HexNavigator::View v = view(0, c.fileSize / 16, c.visible);
        v.fileSize = c.fileSize;
        EXPECT_EQ(HexNavigator::end(v).offset, c.offset);
        EXPECT_EQ(HexNavigator::endRow(v), c.row);
    }
}

TEST(HexNavigator, ScrollBarAfterKeys) {
    // The bar follows the focused line; near the end of the file it goes to its maximum.
    EXPECT_EQ(HexNavigator::up(view(100), 10).scrollPosition, 109);
    EXPECT_EQ(HexNavigator::pageDown(view(100), 29).scrollPosition, 159);
    EXPECT_EQ(HexNavigator::up(view(0), 10).scrollPosition, 0);
    // 5 rows of 16 bytes, shown 30 at a time: fewer bytes than rows remain after the last one.
    EXPECT_EQ(HexNavigator::down(view(0, 5), 29).scrollPosition, 5);
}

TEST(HexNavigator, ScrollBarActions) {
    struct Case {
        const char* name;
        Action action;
        qint64 offset;
        int position;
        qint64 expected;
    };
    const Case cases[] = {
        {"line up", Action::LineUp, 100, 0, 99},
        {"line up at the top", Action::LineUp, 0, 0, 0},
        {"line down", Action::LineDown, 100, 0, 101},
        {"line down at the end", Action::LineDown, 971, 0, 971},
        {"page up", Action::PageUp, 100, 0, 70},
        {"page up near the top goes to line 0", Action::PageUp, 20, 0, 0},
        {"page down", Action::PageDown, 100, 0, 130},
        {"page down near the end", Action::PageDown, 950, 0, 951},
        {"page down at the end", Action::PageDown, 980, 0, 971},
        {"top", Action::Top, 500, 0, 0},
        {"bottom", Action::Bottom, 5, 0, 971},
        {"thumb at half way", Action::Track, 0, 500, 485},
        {"thumb at the end", Action::Track, 0, 1000, 970},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HexNavigator::scroll(view(c.offset), c.action, c.position).offset, c.expected);
    }
    // A file smaller than the screen never moves.
    EXPECT_EQ(HexNavigator::scroll(view(0, 3), Action::Bottom, 0).offset, 0);
    EXPECT_EQ(HexNavigator::scroll(view(0, 3), Action::Track, 3).offset, 0);
    EXPECT_EQ(HexNavigator::scroll(view(0, 0), Action::Track, 0).offset, 0);
}

TEST(HexNavigator, Wheel) {
    EXPECT_EQ(HexNavigator::wheelDown(view(100)).offset, 130);
    EXPECT_EQ(HexNavigator::wheelDown(view(950)).offset, 951);
    EXPECT_EQ(HexNavigator::wheelDown(view(971)).offset, 970);
    EXPECT_EQ(HexNavigator::wheelDown(view(971)).scrollPosition, 1000);
    EXPECT_EQ(HexNavigator::wheelDown(view(0, 3)).offset, 0);
    EXPECT_EQ(HexNavigator::wheelUp(view(100)).offset, 70);
    EXPECT_EQ(HexNavigator::wheelUp(view(20)).offset, 19);
    EXPECT_EQ(HexNavigator::wheelUp(view(0)).offset, 0);
}

TEST(HexNavigator, LargeFilesKeepTheScrollBarInRange) {
    // 100 GiB: more lines than a scroll bar counts.
    const qint64 lines = (qint64(100) << 30) / 16;
    HexNavigator::View v = view(lines - 40, lines);
    EXPECT_EQ(v.scrollMaximum, 2147483647);
    EXPECT_EQ(HexNavigator::pageUp(v, 0).scrollPosition,
              int(double(lines - 70) / lines * v.scrollMaximum));
    EXPECT_EQ(HexNavigator::scroll(v, Action::Track, v.scrollMaximum).offset, lines - 30);
}

TEST(HexNavigator, Percentage) {
    EXPECT_EQ(HexNavigator::percentText(view(0)), QStringLiteral("0.00 % "));
    EXPECT_EQ(HexNavigator::percentText(view(125)), QStringLiteral("12.50 % "));
    EXPECT_EQ(HexNavigator::percentText(view(1000)), QStringLiteral("100.00 % "));
    EXPECT_EQ(HexNavigator::percentText(view(0, 0)), QStringLiteral("0.00 % "));
}
