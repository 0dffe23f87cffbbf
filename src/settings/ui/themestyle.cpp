#include "settings/ui/themestyle.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>

ThemeStyle::ThemeStyle(const ThemeColors& colors)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), colors_(colors) {}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelItemViewRow) {
        // The row background of an item view cell: nothing to draw unless the row is selected
        // or alternating. Lists ask for it once per cell painted.
        const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (cell != nullptr && (cell->state & State_Selected) == 0 &&
            (cell->features & QStyleOptionViewItem::Alternate) == 0) {
            return;
        }
    }
    if (element == PE_PanelTipLabel) {
        painter->save();
        painter->setPen(color(colors_.accent));
        painter->setBrush(color(colors_.toolTipBase));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            drawScrollBar(*bar, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void ThemeStyle::drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter,
                               const QWidget* widget) const {
    // Fusion fills the groove of a tall scroll bar with a gradient and edge lines; the raster
    // engine splits such fills across threads and waits for them. The groove only changes with
    // the bar's size, state and palette: it is kept as a picture, and the slider and the arrow
    // buttons are drawn over it as Fusion draws them, in Fusion's order.
    const SubControls fixed = SC_ScrollBarGroove | SC_ScrollBarAddPage | SC_ScrollBarSubPage |
                              SC_ScrollBarFirst | SC_ScrollBarLast;
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
    const QString key = QStringLiteral("tandrel-scrollbar:%1x%2:%3:%4:%5:%6:%7:%8")
                            .arg(bar.rect.width())
                            .arg(bar.rect.height())
                            .arg(uint(bar.state))
                            .arg(uint(bar.activeSubControls))
                            .arg(uint(bar.subControls & fixed))
                            .arg(bar.palette.cacheKey())
                            .arg(ratio)
                            .arg(int(bar.direction));
    QPixmap still;
    if (!QPixmapCache::find(key, &still)) {
        QImage canvas((QSizeF(bar.rect.size()) * ratio).toSize(),
                      QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        QStyleOptionSlider part(bar);
        part.rect = QRect(QPoint(0, 0), bar.rect.size());
        part.subControls = bar.subControls & fixed;
        QPainter canvasPainter(&canvas);
        QProxyStyle::drawComplexControl(CC_ScrollBar, &part, &canvasPainter, widget);
        canvasPainter.end();
        // A groove that covers the whole bar becomes an opaque picture, which is drawn as a
        // plain copy rather than blended.
        still = QPixmap::fromImage(std::move(canvas));
        QPixmapCache::insert(key, still);
    }
    painter->drawPixmap(bar.rect.topLeft(), still);
    QStyleOptionSlider moving(bar);
    moving.subControls = bar.subControls & ~fixed;
    if (moving.subControls != SC_None) {
        QProxyStyle::drawComplexControl(CC_ScrollBar, &moving, painter, widget);
    }
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    switch (element) {
    case CE_MenuBarEmptyArea:
    case CE_MenuBarItem:
        // Fusion paints the bar from the window colour and its items' text in the button text
        // colour; a hovered item is highlighted like a pressed one.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem themed(*item);
            if (themed.state & State_Selected) {
                themed.state |= State_Sunken;
            }
            setMenuBarColors(themed.palette);
            QProxyStyle::drawControl(element, &themed, painter, widget);
        } else {
            QStyleOption themed(*option);
            setMenuBarColors(themed.palette);
            QProxyStyle::drawControl(element, &themed, painter, widget);
        }
        return;
    case CE_Splitter:
        // A plain bar in the accent, without Fusion's grip.
        painter->fillRect(option->rect, color(colors_.accent));
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ThemeStyle::setMenuBarColors(QPalette& palette) const {
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, color(colors_.menuBar));
        palette.setColor(group, QPalette::ButtonText, color(colors_.menuBarText));
        palette.setColor(group, QPalette::WindowText, color(colors_.menuBarText));
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, color(colors_.menuBar));
}

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                   const QSize& contentsSize, const QWidget* widget) const {
    if (type == CT_MenuBarItem && !contentsSize.isEmpty()) {
        return contentsSize + QSize(16, 8); // 8 pixels of room beside the text, 4 above and below
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
    if (metric == PM_ToolTipLabelFrameWidth) {
        return 5; // the frame's line and room around the text
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
