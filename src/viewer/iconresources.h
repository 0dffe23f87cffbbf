#pragma once
// The icons inside a file: the icon resources of a Windows program or library (PE32 and
// PE32+: .exe, .dll, .cpl, .scr, ...) and the one icon of an .ico file. Icons are counted and
// numbered as the system's icon extraction does: one per RT_GROUP_ICON resource, in the order
// of the resource directory.
//
// Files from anywhere are normal input: every offset and count is checked against the file,
// the resource tree is walked at its three fixed levels only (so a loop in it goes nowhere),
// and the work and memory are bounded whatever the file says. What does not check out is
// left out; a file that is not one of these, or is damaged, has no icons.
#include "viewer/bytesource.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace viewer {

class IconResources {
public:
    // One image of an icon, as its directory entry describes it.
    struct Image {
        int width = 0; // 1..256
        int height = 0;
        int colorCount = 0;
        int planes = 0;
        int bitCount = 0;
        qint64 offset = 0; // where its bytes lie in the file
        qint64 size = 0;
    };
    using Icon = std::vector<Image>;

    static constexpr int MaxIcons = 10000;
    static constexpr int MaxImagesPerIcon = 256;
    static constexpr qint64 MaxImageBytes = qint64(4) << 20;
    // File reads allowed for one listing; a file that needs more lists what was found.
    static constexpr int MaxReads = 200000;

    IconResources() = default;
    // The icons of the file at path; none when it cannot be opened.
    static IconResources read(const QString& path);
    static IconResources read(std::shared_ptr<const ByteSource> source);
    static IconResources fromBytes(const QByteArray& bytes);

    int count() const { return int(icons_.size()); }
    const Icon& icon(int index) const { return icons_[std::size_t(index)]; }

    // Icon index as an .ico file holding all its images as stored; empty when its bytes
    // cannot be read any more.
    QByteArray icoFile(int index) const;
    // Icon index at size x size pixels (ARGB32 premultiplied), from the image that suits that
    // size best; null when none of its images decodes.
    QImage image(int index, int size = 32) const;
    // Icon index at size x size on white, as a .bmp file; empty when it does not decode.
    QByteArray bmpFile(int index, int size = 32) const;

private:
    class PeReader;
    bool readIco();

    std::shared_ptr<const ByteSource> source_;
    std::vector<Icon> icons_;
};

} // namespace viewer
