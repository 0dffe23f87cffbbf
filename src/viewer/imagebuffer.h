#pragma once
// Images of a few megabytes that are filled once, as a decoded photo is. Their pixels live in
// memory the kernel may back with huge pages, so filling them costs a handful of page faults
// instead of one per 4 KiB: on a virtual machine every fault is an exit to the hypervisor, and
// for a photo the faults cost as much as a fifth of the decoding.
#include <QImage>
#include <QSize>

namespace viewer {

class ImageBuffer {
public:
    // An image of size in a 32-bit format (Format_RGB32, Format_ARGB32...), uninitialised;
    // a plain QImage when the memory cannot be had that way. Null when size is empty.
    static QImage create(QSize size, QImage::Format format);
};

} // namespace viewer
