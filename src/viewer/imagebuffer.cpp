#include "viewer/imagebuffer.h"

#include <cstdint>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace viewer {

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;
// Below this a huge page would be mostly empty: the allocator does better.
constexpr std::size_t Smallest = HugePage;

struct Mapping {
    void* address;
    std::size_t length;
};

void release(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->address, mapping->length);
    delete mapping;
}

} // namespace

QImage ImageBuffer::create(QSize size, QImage::Format format) {
    if (size.isEmpty()) {
        return QImage();
    }
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes < Smallest || QImage::toPixelFormat(format).bitsPerPixel() != 32) {
        return QImage(size, format);
    }
    // One huge page more, so the pixels can start on a huge page boundary.
    const std::size_t length = bytes + HugePage;
    void* address =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        return QImage(size, format);
    }
    const auto start = (reinterpret_cast<std::uintptr_t>(address) + HugePage - 1) & ~(HugePage - 1);
    auto* pixels = reinterpret_cast<uchar*>(start);
    // The slack before and after goes back, so no huge page reaches past the pixels.
    const std::size_t head = start - reinterpret_cast<std::uintptr_t>(address);
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t kept = (bytes + page - 1) / page * page;
    if (head > 0) {
        ::munmap(address, head);
    }
    if (length > head + kept) {
        ::munmap(pixels + kept, length - head - kept);
    }
    ::madvise(pixels, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // All pages at once, in one entry into the kernel; older kernels fault them in as usual.
    ::madvise(pixels, bytes, MADV_POPULATE_WRITE);
#endif
    auto mapping = std::make_unique<Mapping>(Mapping{pixels, kept});
    QImage image(pixels, size.width(), size.height(), bytesPerLine, format, release, mapping.get());
    if (image.isNull()) {
        release(mapping.release());
        return QImage(size, format);
    }
    // The image owns the mapping now, and releases it with its last copy.
    static_cast<void>(mapping.release());
    return image;
}

} // namespace viewer
