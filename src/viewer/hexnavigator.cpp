#include "viewer/hexnavigator.h"

#include "platform/formats.h"

#include <algorithm>
#include <limits>

namespace viewer {

int HexNavigator::scrollMaximum(qint64 maxOffset) {
    return int(std::min<qint64>(maxOffset, std::numeric_limits<int>::max()));
}

qint64 HexNavigator::bottomOffset(const View& view) {
    return std::max<qint64>(0, view.maxOffset - view.visible + 1);
}

int HexNavigator::positionFor(const View& view, double line) {
    if (view.maxOffset <= 0) {
        return 0;
    }
    const double position = line / double(view.maxOffset) * view.scrollMaximum;
    return int(std::clamp(position, 0.0, double(view.scrollMaximum)));
}

HexNavigator::Move HexNavigator::afterKey(const View& before, qint64 offset, int focusRow) {
    Move move;
    move.offset = offset;
    const qint64 lastDrawn = before.offset + before.visible - 1;
    if (before.fileSize - lastDrawn * 16 < before.visible) {
        move.scrollPosition = before.scrollMaximum;
    } else {
        move.scrollPosition = positionFor(before, double(offset + focusRow));
    }
    return move;
}

HexNavigator::Move HexNavigator::pageUp(const View& view, int focusRow) {
    if (view.offset == 0) {
        return Move{0, 0, false};
    }
    const qint64 offset = view.visible < view.offset ? view.offset - view.visible : view.offset - 1;
    return afterKey(view, offset, focusRow);
}

HexNavigator::Move HexNavigator::pageDown(const View& view, int focusRow) {
    const qint64 o = view.offset;
    const qint64 v = view.visible;
    const qint64 m = view.maxOffset;
    qint64 offset = o;
    if (o + 2 * v < m) {
        const qint64 lastDrawn = o + v - 1;
        offset = lastDrawn + v < m - 1 ? o + v : o + 1;
    } else if (focusRow == view.visible - 1) {
        offset = o + 1;
    }
    return afterKey(view, std::min(offset, std::max(o, bottomOffset(view))), focusRow);
}

HexNavigator::Move HexNavigator::up(const View& view, int focusRow) {
    if (view.offset == 0) {
        return Move{0, 0, false};
    }
    return afterKey(view, view.offset - 1, focusRow);
}

HexNavigator::Move HexNavigator::down(const View& view, int focusRow) {
    qint64 offset = view.offset;
    if (focusRow == view.visible - 1) {
        offset = std::min(offset + 1, std::max(view.offset, bottomOffset(view)));
    }
    return afterKey(view, offset, focusRow);
}

HexNavigator::Move HexNavigator::home(const View&) {
    return Move{0, 0, false};
}

qint64 HexNavigator::lastLine(const View& view) {
    return view.fileSize > 0 ? (view.fileSize - 1) / 16 : 0;
}

HexNavigator::Move HexNavigator::end(const View& view) {
    return Move{std::max<qint64>(0, lastLine(view) - view.visible + 1), view.scrollMaximum, false};
}

int HexNavigator::endRow(const View& view) {
    return int(lastLine(view) - end(view).offset);
}

HexNavigator::Move HexNavigator::wheelDown(const View& view) {
    const qint64 o = view.offset;
    const qint64 v = view.visible;
    const qint64 m = view.maxOffset;
    Move move;
    move.focusList = true;
    if (o + v >= m + 1) {
        move.offset = std::max<qint64>(0, m - v);
        move.scrollPosition = view.scrollMaximum;
        return move;
    }
    move.offset = o;
    if (o != m) {
        move.offset = m < o + 2 * v ? o + 1 : o + v;
    }
    move.scrollPosition = positionFor(view, double(move.offset + v));
    return move;
}

HexNavigator::Move HexNavigator::wheelUp(const View& view) {
    Move move;
    move.offset = view.offset;
    if (view.offset != 0) {
        move.offset = view.visible < view.offset ? view.offset - view.visible : view.offset - 1;
    }
    move.scrollPosition = positionFor(view, double(move.offset));
    return move;
}

HexNavigator::Move HexNavigator::afterScrollStep(const View& view, qint64 offset) {
    Move move;
    move.offset = offset;
    move.focusList = true;
    move.scrollPosition = offset + view.visible < view.maxOffset
                              ? positionFor(view, double(offset))
                              : positionFor(view, double(offset + view.visible));
    return move;
}

HexNavigator::Move HexNavigator::scroll(const View& view, ScrollAction action, int position) {
    const qint64 o = view.offset;
    const qint64 v = view.visible;
    const qint64 m = view.maxOffset;
    switch (action) {
    case ScrollAction::LineUp:
        return afterScrollStep(view, o > 0 ? o - 1 : o);
    case ScrollAction::LineDown:
        if (o + v >= m + 1) {
            return Move{o, std::nullopt, false};
        }
        return afterScrollStep(view, o < m ? o + 1 : o);
    case ScrollAction::PageUp:
        return afterScrollStep(view, v < o ? o - v : 0);
    case ScrollAction::PageDown:
        if (o + v >= m + 1) {
            return Move{bottomOffset(view), std::nullopt, false};
        }
        if (o < m) {
            return afterScrollStep(view, m < o + 2 * v ? o + 1 : o + v);
        }
        return Move{o, std::nullopt, false};
    case ScrollAction::Top:
        return Move{0, std::nullopt, false};
    case ScrollAction::Bottom:
        return Move{bottomOffset(view), std::nullopt, false};
    case ScrollAction::Track:
        if (view.scrollMaximum <= 0) {
            return Move{0, std::nullopt, false};
        }
        return Move{
            std::max<qint64>(0, qint64(double(position) / view.scrollMaximum * double(m - v))),
            std::nullopt, false};
    }
    return Move{o, std::nullopt, false};
}

QString HexNavigator::percentText(const View& view) {
    const double percent =
        view.maxOffset > 0 ? double(view.offset) / double(view.maxOffset) * 100.0 : 0.0;
    return platform::Formats::twoDecimals(percent) + QStringLiteral(" % ");
}

} // namespace viewer
