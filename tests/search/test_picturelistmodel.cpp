// The picture search's rows: thumbnails kept packed, only the rows painted lately as pixmaps.
#include "search/packedthumbnail.h"
#include "search/picturelistmodel.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

using search::PackedThumbnail;
using search::PictureListModel;

namespace {

QImage plain(QColor colour) {
    QImage image(90, 60, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(PictureListModel, ThumbnailsAreKeptPackedAndOnlyTheLastPaintedAreDecoded) {
    PictureListModel model;
    std::vector<search::FoundPicture> found;
    for (int i = 0; i < 300; ++i) {
        found.push_back({platform::Path::fromString(QStringLiteral("/p/%1.jpg").arg(i)),
                         QStringLiteral("%1.jpg").arg(i)});
    }
    model.append(std::move(found));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int row = 0; row < 300; ++row) {
        const QByteArray packed = PackedThumbnail::pack(plain(colours[row % 3]));
        ASSERT_FALSE(packed.isEmpty());
        EXPECT_LT(packed.size(), 2048) << "a plain thumbnail packs small";
        model.setThumbnail(row, packed, false, QSize(900, 600));
    }
    EXPECT_EQ(model.decodedCount(), 0) << "nothing is decoded before it is painted";
    model.setDecodedLimit(40);
    for (int row = 0; row < 300; ++row) {
        const QVariant shown = model.data(model.index(row), Qt::DecorationRole);
        ASSERT_TRUE(shown.canConvert<QPixmap>()) << row;
        const QColor centre = shown.value<QPixmap>().toImage().pixelColor(45, 30);
        const QColor wanted = colours[row % 3];
        EXPECT_LT(std::abs(centre.red() - wanted.red()) +
                      std::abs(centre.green() - wanted.green()) +
                      std::abs(centre.blue() - wanted.blue()),
                  30)
            << row;
        EXPECT_LE(model.decodedCount(), 40);
    }
    EXPECT_EQ(model.decodedCount(), 40);
    // A new thumbnail for a decoded row replaces what was shown.
    model.setThumbnail(299, PackedThumbnail::pack(plain(Qt::white)), false, QSize(900, 600));
    EXPECT_EQ(model.thumbnail(299).toImage().pixelColor(45, 30).lightness(), 255);
    EXPECT_TRUE(model.thumbnail(300).isNull());
    model.clear();
    EXPECT_EQ(model.decodedCount(), 0);
}

TEST(PackedThumbnail, ThumbnailsPackWithoutTheirCommonHeadersAndOtherSizesWhole) {
    for (const QSize size : {QSize(90, 60), QSize(40, 30)}) {
        SCOPED_TRACE(size.width());
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
            }
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 75);
        const QByteArray packed = PackedThumbnail::pack(image);
        if (size == QSize(90, 60)) {
            EXPECT_LT(packed.size(), jpeg.size() - 400) << "the shared headers are left out";
        } else {
            EXPECT_EQ(packed.size(), jpeg.size() + 1);
        }
        const QImage back = PackedThumbnail::unpack(packed);
        ASSERT_EQ(back.size(), size);
        const QColor corner = back.pixelColor(size.width() - 3, size.height() - 3);
        EXPECT_GT(corner.red(), 200);
        EXPECT_GT(corner.green(), 200);
    }
    EXPECT_TRUE(PackedThumbnail::unpack(QByteArray()).isNull());
}
