#pragma once
// The console window's font question: fixed-pitch fonts only, sizes 6 to 16, the effects
// (strike-out, underline, colour), and an Apply button that shows a font without closing.
#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

class QWidget;

struct FontChoice {
    QFont font;
    QColor color;
};

class ConsoleFontDialog {
public:
    static constexpr int MinimumSize = 6;
    static constexpr int MaximumSize = 16;

    // Asks modally; apply is called for each press of Apply. Nothing when cancelled.
    static std::optional<FontChoice> ask(const FontChoice& initial, bool english,
                                         const std::function<void(const FontChoice&)>& apply,
                                         QWidget* parent);
};
