#include "settings/ui/styleengine.h"

#include "settings/styletable.h"
#include "settings/ui/themestyle.h"

#include "platform/iconthemevariant.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

namespace {

int currentIndex = StyleEngine::noStyle;

// What the desktop gave Qt before the program set a style of its own.
struct DesktopLook {
    QString style;
    QPalette palette;
    QPalette toolTips;
    QString iconTheme;
};

const DesktopLook& desktopLook() {
    static const DesktopLook look = [] {
        DesktopLook taken;
        taken.style = QApplication::style() ? QApplication::style()->name() : QString();
        taken.palette = QApplication::palette();
        taken.toolTips = QToolTip::palette();
        taken.iconTheme = QIcon::themeName();
        return taken;
    }();
    return look;
}

// The icon theme in the variant of the palette's brightness, from theme (the desktop's own
// for its look, the one in use for the forty).
void followWithIcons(const QPalette& palette, QString theme) {
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        theme = QIcon::themeName();
    }
    const QString variant = platform::IconThemeVariant::forBackground(
        theme, StyleEngine::isDark(palette), QIcon::themeSearchPaths());
    if (!variant.isEmpty() && variant != QIcon::themeName()) {
        QIcon::setThemeName(variant);
    }
}

void refreshWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->update();
    }
}

} // namespace

QPalette StyleEngine::palette(const VisualStyle& style) {
    const ThemeColors& c = style.colors;
    const QColor button = ThemeStyle::color(c.button);
    const bool dark = button.lightness() < 128;
    QPalette p;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, ThemeStyle::color(c.window));
        p.setColor(group, QPalette::WindowText, ThemeStyle::color(c.windowText));
        p.setColor(group, QPalette::Base, ThemeStyle::color(c.base));
        p.setColor(group, QPalette::AlternateBase, ThemeStyle::color(c.alternateBase));
        p.setColor(group, QPalette::Text, ThemeStyle::color(c.text));
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, ThemeStyle::color(c.buttonText));
        p.setColor(group, QPalette::BrightText, ThemeStyle::color(c.highlightedText));
        p.setColor(group, QPalette::Highlight, ThemeStyle::color(c.highlight));
        p.setColor(group, QPalette::HighlightedText, ThemeStyle::color(c.highlightedText));
        p.setColor(group, QPalette::ToolTipBase, ThemeStyle::color(c.toolTipBase));
        p.setColor(group, QPalette::ToolTipText, ThemeStyle::color(c.toolTipText));
        p.setColor(group, QPalette::Link, ThemeStyle::color(c.link));
        p.setColor(group, QPalette::LinkVisited, ThemeStyle::color(c.link));
        p.setColor(group, QPalette::PlaceholderText, ThemeStyle::color(c.disabledText));
        // Bevels: Fusion draws frames and gradients from these.
        p.setColor(group, QPalette::Light, dark ? button.lighter(135) : button.lighter(112));
        p.setColor(group, QPalette::Midlight, dark ? button.lighter(118) : button.lighter(106));
        p.setColor(group, QPalette::Mid, dark ? button.darker(130) : button.darker(125));
        p.setColor(group, QPalette::Dark, dark ? button.darker(160) : button.darker(150));
        p.setColor(group, QPalette::Shadow, dark ? QColor(0, 0, 0) : button.darker(300));
    }
    p.setColor(QPalette::Disabled, QPalette::Text, ThemeStyle::color(c.disabledText));
    p.setColor(QPalette::Disabled, QPalette::WindowText, ThemeStyle::color(c.disabledWindowText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, ThemeStyle::color(c.disabledWindowText));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, ThemeStyle::color(c.disabledText));
    p.setColor(QPalette::Disabled, QPalette::Highlight, ThemeStyle::color(c.alternateBase));
    return p;
}

bool StyleEngine::isDark(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128;
}

bool StyleEngine::apply(int index) {
    const DesktopLook& desktop = desktopLook();
    if (index == StyleTable::DesktopIndex) {
        if (qobject_cast<ThemeStyle*>(QApplication::style())) {
            QStyle* own = QStyleFactory::create(desktop.style);
            QApplication::setStyle(own ? own : QStyleFactory::create(QStringLiteral("Fusion")));
        }
        QApplication::setPalette(desktop.palette);
        QToolTip::setPalette(desktop.toolTips);
        followWithIcons(desktop.palette, desktop.iconTheme);
        refreshWindows();
        currentIndex = index;
        return true;
    }
    const VisualStyle* style = StyleTable::at(index);
    if (!style) {
        return false;
    }
    if (auto* themed = qobject_cast<ThemeStyle*>(QApplication::style())) {
        themed->setColors(style->colors);
        // Two themes may share a palette and differ only in what the style draws itself.
        refreshWindows();
    } else {
        QApplication::setStyle(new ThemeStyle(style->colors)); // the application owns it
    }
    const QPalette themePalette = palette(*style);
    QApplication::setPalette(themePalette);
    QToolTip::setPalette(themePalette);
    followWithIcons(themePalette, QIcon::themeName());
    currentIndex = index;
    return true;
}

bool StyleEngine::applyByName(const QString& name) {
    return apply(StyleTable::indexOf(name));
}

int StyleEngine::current() {
    return currentIndex;
}
