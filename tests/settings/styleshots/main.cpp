// Renders the main window and the settings dialog in each of the forty styles, offscreen, and
// puts the forty pictures on one contact sheet: tandrel-styleshots OUTPUT.png
#include "stylescene.h"

#include "settings/styletable.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tandrel-styleshots OUTPUT.png\n");
        return 2;
    }
    // Nothing of the user's own configuration is read or written.
    QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config", "data", "cache", "runtime"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    }
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    constexpr int columns = 5;
    constexpr int thumbWidth = 300;
    constexpr int captionHeight = 22;
    constexpr int gap = 8;
    StyleScene scene(false);
    std::vector<QImage> thumbs;
    for (int i = 0; i < StyleTable::Count; ++i) {
        scene.apply(i);
        thumbs.push_back(scene.overview(thumbWidth));
    }
    const int thumbHeight = thumbs.front().height();
    const int rows = (StyleTable::Count + columns - 1) / columns;
    QImage sheet(columns * (thumbWidth + gap) + gap,
                 rows * (thumbHeight + captionHeight + gap) + gap, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < StyleTable::Count; ++i) {
        const int x = gap + (i % columns) * (thumbWidth + gap);
        const int y = gap + (i / columns) * (thumbHeight + captionHeight + gap);
        painter.drawText(QRect(x, y, thumbWidth, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1  %2").arg(i).arg(StyleTable::name(i)));
        painter.drawImage(x, y + captionHeight, thumbs[std::size_t(i)]);
        painter.drawRect(
            QRect(x, y + captionHeight, thumbWidth, thumbHeight).adjusted(0, 0, -1, -1));
    }
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "tandrel-styleshots: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
