#include "settings/ui/styleengine.h"

#include "settings/styletable.h"
#include "settings/ui/themestyle.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

namespace {

int currentIndex = -1;

QColor color(std::uint32_t rgb) {
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

} // namespace

QPalette StyleEngine::palette(const VisualStyle& style) {
    const ThemeColors& c = style.colors;
    const QColor button = color(c.button);
    const bool dark = button.lightness() < 128;
    QPalette p;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, color(c.window));
        p.setColor(group, QPalette::WindowText, color(c.windowText));
        p.setColor(group, QPalette::Base, color(c.base));
        p.setColor(group, QPalette::AlternateBase, color(c.alternateBase));
        p.setColor(group, QPalette::Text, color(c.text));
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, color(c.buttonText));
        p.setColor(group, QPalette::BrightText, color(c.highlightedText));
        p.setColor(group, QPalette::Highlight, color(c.highlight));
        p.setColor(group, QPalette::HighlightedText, color(c.highlightedText));
        p.setColor(group, QPalette::ToolTipBase, color(c.toolTipBase));
        p.setColor(group, QPalette::ToolTipText, color(c.toolTipText));
        p.setColor(group, QPalette::Link, color(c.link));
        p.setColor(group, QPalette::LinkVisited, color(c.link));
        p.setColor(group, QPalette::PlaceholderText, color(c.disabledText));
        // Bevels: Fusion draws frames and gradients from these.
        p.setColor(group, QPalette::Light, dark ? button.lighter(135) : button.lighter(112));
        p.setColor(group, QPalette::Midlight, dark ? button.lighter(118) : button.lighter(106));
        p.setColor(group, QPalette::Mid, dark ? button.darker(130) : button.darker(125));
        p.setColor(group, QPalette::Dark, dark ? button.darker(160) : button.darker(150));
        p.setColor(group, QPalette::Shadow, dark ? QColor(0, 0, 0) : button.darker(300));
    }
    p.setColor(QPalette::Disabled, QPalette::Text, color(c.disabledText));
    p.setColor(QPalette::Disabled, QPalette::WindowText, color(c.disabledWindowText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, color(c.disabledWindowText));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, color(c.disabledText));
    p.setColor(QPalette::Disabled, QPalette::Highlight, color(c.alternateBase));
    return p;
}

bool StyleEngine::apply(int index) {
    const VisualStyle* style = StyleTable::at(index);
    if (!style) {
        return false;
    }
    if (auto* themed = qobject_cast<ThemeStyle*>(QApplication::style())) {
        themed->setColors(style->colors);
        // Two themes may share a palette and differ only in what the style draws itself.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            window->update();
        }
    } else {
        QApplication::setStyle(new ThemeStyle(style->colors)); // the application owns it
    }
    const QPalette themePalette = palette(*style);
    QApplication::setPalette(themePalette);
    QToolTip::setPalette(themePalette);
    currentIndex = index;
    return true;
}

bool StyleEngine::applyByName(const QString& name) {
    return apply(StyleTable::indexOf(name));
}

int StyleEngine::current() {
    return currentIndex;
}
