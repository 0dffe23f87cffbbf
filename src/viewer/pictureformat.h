#pragma once
// Which reader decodes a picture. A picture is decoded from its own bytes and nothing else:
// only readers of raster formats are used, chosen from a fixed list, so content that claims to
// be another format (SVG text in a file named .png, whose <image xlink:href> would make the
// SVG reader open any path, a pipe or a device among them) is not decoded. Icons may be SVG,
// but only an SVG that refers to nothing outside itself.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class QIODevice;
class QImageReader;

namespace viewer {

class PictureFormat {
public:
    enum class Use { Picture, Icon };

    // The reader formats allowed for that use, in the order content is tried in.
    static const QList<QByteArray>& allowed(Use use);
    // Points reader at device (positioned at the picture's start) with the format of the
    // extension (without the dot) when that is allowed and the content is of it, else with the
    // allowed format the content is of. Without one the reader gets no format and reads nothing.
    // Format detection is off either way: the reader never picks another reader by itself.
    static void choose(QImageReader& reader, QIODevice& device, QByteArrayView extension,
                       Use use = Use::Picture);
    // An SVG document that names anything outside itself: an href (of <image>, <use>, ...)
    // that is neither a fragment ("#id") nor a data: URI, or an external entity. A document
    // that is not well-formed counts as one too.
    static bool hasExternalReferences(const QByteArray& svg);
};

} // namespace viewer
