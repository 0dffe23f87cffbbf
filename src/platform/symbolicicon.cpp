/*
 * Wraps a theme icon in an icon engine that keeps only the icon's outline and supplies the colour
 * itself. Every drawing request goes through the engine's pixmap(), which renders the wrapped
 * icon, reads the application palette and floods the opaque parts with the colour chosen for the
 * mode. Because the palette is read on each request and no coloured pixmap is stored here, an icon
 * follows a palette change at its next paint. Size questions are passed on to the wrapped icon
 * unchanged.
 */
#include "platform/symbolicicon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace platform {

namespace {

class RecolouringEngine : public QIconEngine {
public:
    explicit RecolouringEngine(QIcon shape) : shape_(std::move(shape)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Goes through pixmap() so that painted icons and requested pixmaps get the same colour.
        // The result is stretched to rect when the theme returns another size.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // Normal is asked for whatever the mode, so that no disabled or selected effect is applied
        // to the shape first; mode only picks the colour below.
        QPixmap shape = shape_.pixmap(size, QIcon::Normal, state);
        // A null pixmap cannot be painted on, so it is handed back as it is.
        if (shape.isNull()) {
            return shape;
        }
        const QPalette palette = QGuiApplication::palette();
        const QColor colour = mode == QIcon::Disabled
                                  ? palette.color(QPalette::Disabled, QPalette::ButtonText)
                              : mode == QIcon::Selected ? palette.color(QPalette::HighlightedText)
                                                        : palette.color(QPalette::ButtonText);
        QPainter painter(&shape);
        // SourceIn keeps the alpha of the shape and takes the colour from the fill: a
        // half-transparent edge pixel stays half transparent in the new colour, and a clear pixel
        // stays clear. The default mode would give a solid rectangle.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(shape.rect(), colour);
        return shape;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return shape_.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return shape_.availableSizes(mode, state);
    }

    // The copy wraps the same shape and needs no palette state, since colours are worked out at
    // drawing time.
    QIconEngine* clone() const override { return new RecolouringEngine(shape_); }
    QString key() const override { return QStringLiteral("tandrel-symbolic"); }

private:
    QIcon shape_;
};

} // namespace

QIcon SymbolicIcon::fromTheme(const QString& name) {
    // Checked first because an engine around a null icon would still make a non-null QIcon, and
    // callers could not tell that the theme lacks the name.
    if (!QIcon::hasThemeIcon(name)) {
        return {};
    }
    // QIcon owns the engine.
    return QIcon(new RecolouringEngine(QIcon::fromTheme(name)));
}

} // namespace platform
