#include "viewer/pictureformat.h"

#include <QImageReader>
#include <QXmlStreamReader>

namespace viewer {

namespace {

bool isAllowed(const QByteArray& format, PictureFormat::Use use) {
    return !format.isEmpty() && PictureFormat::allowed(use).contains(format);
}

// Whether the content at the device's start is of format; the device is left at the start.
bool contentIs(QImageReader& reader, QIODevice& device, const QByteArray& format) {
    device.seek(0);
    reader.setDevice(nullptr);
    reader.setFormat(format);
    reader.setDevice(&device);
    return reader.canRead();
}

// Style text that fetches something: an @import, or a url() that is no fragment of this
// document ("url(#gradient)") nor a data: URI.
bool styleNamesOutside(QStringView text) {
    if (text.contains(QLatin1String("@import"), Qt::CaseInsensitive)) {
        return true;
    }
    for (qsizetype at = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("url("), at + 4, Qt::CaseInsensitive)) {
        QStringView target = text.sliced(at + 4).trimmed();
        while (!target.isEmpty() && (target.front() == u'"' || target.front() == u'\'')) {
            target = target.sliced(1).trimmed();
        }
        if (!target.startsWith(u'#') &&
            !target.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool isReference(QStringView href) {
    const QStringView value = href.trimmed();
    return !value.isEmpty() && !value.startsWith(u'#') &&
           !value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

} // namespace

const QList<QByteArray>& PictureFormat::allowed(Use use) {
    // TGA has no signature, so it comes last; "jpg" and "tif" are the same readers' other names.
    static const QList<QByteArray> pictures = {"png",  "jpeg", "jpg", "gif", "bmp",
                                               "webp", "tiff", "tif", "ico", "tga"};
    static const QList<QByteArray> icons = pictures + QList<QByteArray>{"svg", "xpm"};
    return use == Use::Icon ? icons : pictures;
}

void PictureFormat::choose(QImageReader& reader, QIODevice& device, QByteArrayView extension,
                           Use use) {
    reader.setAutoDetectImageFormat(false);
    const QByteArray own = extension.toByteArray().toLower();
    if (isAllowed(own, use) && contentIs(reader, device, own)) {
        return;
    }
    // A picture under another format's name: a JPEG named .png still shows.
    for (const QByteArray& format : allowed(use)) {
        if (format != own && contentIs(reader, device, format)) {
            return;
        }
    }
    device.seek(0);
    reader.setDevice(nullptr);
    reader.setFormat("none");
    reader.setDevice(&device);
}

bool PictureFormat::hasExternalReferences(const QByteArray& svg) {
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Entities, external or not, have no place in an icon.
            if (!xml.entityDeclarations().isEmpty() ||
                xml.text().contains(QLatin1String("SYSTEM")) ||
                xml.text().contains(QLatin1String("PUBLIC"))) {
                return true;
            }
            break;
        case QXmlStreamReader::EntityReference:
            return true;
        case QXmlStreamReader::StartElement:
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                if ((attribute.name() == QLatin1String("href") && isReference(attribute.value())) ||
                    styleNamesOutside(attribute.value())) {
                    return true;
                }
            }
            break;
        case QXmlStreamReader::Characters:
            if (styleNamesOutside(xml.text())) {
                return true;
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            // <?xml-stylesheet href="..."?>
            if (xml.processingInstructionTarget() == QLatin1String("xml-stylesheet")) {
                return true;
            }
            break;
        default:
            break;
        }
    }
    return xml.hasError();
}

} // namespace viewer
