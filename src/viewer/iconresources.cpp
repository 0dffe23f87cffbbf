#include "viewer/iconresources.h"

#include "viewer/iconimagedecoder.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace viewer {

namespace {

constexpr std::uint32_t ResourceIcon = 3;
constexpr std::uint32_t ResourceGroupIcon = 14;
constexpr std::uint32_t HighBit = 0x80000000u;

std::uint16_t u16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t u32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
void put16(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}
void put32(QByteArray& out, qint64 value) {
    for (int i = 0; i < 4; ++i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}
int sideOf(int stored) {
    return stored == 0 ? 256 : stored;
}

} // namespace

// Walks the resource directory of a PE file. Offsets inside the directory are relative to
// its start and must stay inside the section that holds it; data entries give addresses
// that are mapped to file offsets through the section table.
class IconResources::PeReader {
public:
    PeReader(const ByteSource& source, std::vector<Icon>& icons) : source_(source), icons_(icons) {}

    void run() {
        if (!readHeaders()) {
            return;
        }
        const auto root = directory(0);
        if (!root) {
            return;
        }
        std::optional<std::uint32_t> groups;
        std::optional<std::uint32_t> images;
        for (const Entry& e : *root) {
            if (!e.named() && e.isDirectory()) {
                if (e.id() == ResourceGroupIcon && !groups) {
                    groups = e.target();
                } else if (e.id() == ResourceIcon && !images) {
                    images = e.target();
                }
            }
        }
        if (!groups || !images) {
            return;
        }
        const auto groupEntries = directory(*groups);
        const auto imageEntries = directory(*images);
        if (!groupEntries || !imageEntries) {
            return;
        }
        for (const Entry& e : *imageEntries) {
            if (!e.named() && e.isDirectory() && !imageDirectories_.contains(e.id())) {
                imageDirectories_.insert(e.id(), e.target());
            }
        }
        for (const Entry& e : *groupEntries) {
            if (int(icons_.size()) >= MaxIcons || reads_ > MaxReads) {
                break;
            }
            if (!e.isDirectory()) {
                continue;
            }
            const auto data = firstData(e.target());
            if (data) {
                readGroup(*data);
            }
        }
    }

private:
    struct Entry {
        std::uint32_t name = 0;
        std::uint32_t offset = 0;
        bool named() const { return name & HighBit; }
        std::uint32_t id() const { return name & 0xFFFF; }
        bool isDirectory() const { return offset & HighBit; }
        std::uint32_t target() const { return offset & ~HighBit; }
    };
    struct Data {
        qint64 offset = 0;
        qint64 size = 0;
    };
    struct Section {
        std::uint32_t address = 0;
        std::uint32_t virtualSize = 0;
        std::uint32_t rawSize = 0;
        std::uint32_t rawOffset = 0;
    };

    bool read(qint64 offset, void* to, qint64 count) {
        ++reads_;
        return reads_ <= MaxReads && source_.read(offset, to, count);
    }

    bool readHeaders() {
        unsigned char dos[64];
        if (!read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
            return false;
        }
        const qint64 pe = u32(dos + 0x3C);
        unsigned char coff[24];
        if (!read(pe, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0) {
            return false;
        }
        const int sectionCount = std::min<int>(u16(coff + 6), 96);
        const qint64 optionalSize = u16(coff + 20);
        unsigned char optional[240] = {};
        const qint64 optionalRead = std::min<qint64>(optionalSize, sizeof optional);
        if (optionalRead < 2 || !read(pe + 24, optional, optionalRead)) {
            return false;
        }
        qint64 countAt;
        qint64 directoriesAt;
        switch (u16(optional)) {
        case 0x10B: // PE32
            countAt = 92;
            directoriesAt = 96;
            break;
        case 0x20B: // PE32+
            countAt = 108;
            directoriesAt = 112;
            break;
        default:
            return false;
        }
        const qint64 resourceAt = directoriesAt + 2 * 8;
        if (resourceAt + 8 > optionalRead || u32(optional + countAt) < 3) {
            return false;
        }
        const std::uint32_t resourceAddress = u32(optional + resourceAt);
        if (resourceAddress == 0) {
            return false;
        }
        std::vector<unsigned char> table(std::size_t(sectionCount) * 40);
        if (table.empty() || !read(pe + 24 + optionalSize, table.data(), qint64(table.size()))) {
            return false;
        }
        for (int i = 0; i < sectionCount; ++i) {
            const unsigned char* s = table.data() + std::size_t(i) * 40;
            sections_.push_back(Section{u32(s + 12), u32(s + 8), u32(s + 16), u32(s + 20)});
        }
        // The directory may reach to the end of the raw data of its section.
        qint64 available = 0;
        const auto start = fileOffset(resourceAddress, &available);
        if (!start) {
            return false;
        }
        rootOffset_ = *start;
        rootLength_ = available;
        return true;
    }

    // The file offset of a relative virtual address, and how many bytes of the section's raw
    // data follow it.
    std::optional<qint64> fileOffset(std::uint32_t address, qint64* available) const {
        for (const Section& s : sections_) {
            const qint64 extent = std::max(s.virtualSize, s.rawSize);
            if (address >= s.address && qint64(address) - s.address < extent) {
                const qint64 delta = qint64(address) - s.address;
                if (delta >= s.rawSize) {
                    return std::nullopt; // in memory only: zeros, no icon
                }
                *available = qint64(s.rawSize) - delta;
                return qint64(s.rawOffset) + delta;
            }
        }
        return std::nullopt;
    }

    // The entries of the directory at offset (relative to the root); nothing when the
    // directory does not lie inside the resource section.
    std::optional<std::vector<Entry>> directory(std::uint32_t offset) {
        unsigned char head[16];
        if (offset > rootLength_ - 16 || !read(rootOffset_ + offset, head, sizeof head)) {
            return std::nullopt;
        }
        const qint64 count = qint64(u16(head + 12)) + u16(head + 14);
        if (qint64(offset) + 16 + count * 8 > rootLength_) {
            return std::nullopt;
        }
        std::vector<unsigned char> raw(static_cast<std::size_t>(count) * 8);
        if (count > 0 && !read(rootOffset_ + offset + 16, raw.data(), count * 8)) {
            return std::nullopt;
        }
        std::vector<Entry> entries(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i] = Entry{u32(raw.data() + i * 8), u32(raw.data() + i * 8 + 4)};
        }
        return entries;
    }

    // The data of the first language under a name directory.
    std::optional<Data> firstData(std::uint32_t nameDirectory) {
        unsigned char head[24];
        if (nameDirectory > rootLength_ - 24 ||
            !read(rootOffset_ + nameDirectory, head, sizeof head)) {
            return std::nullopt;
        }
        if (u16(head + 12) + u16(head + 14) == 0) {
            return std::nullopt;
        }
        const Entry first{u32(head + 16), u32(head + 20)};
        if (first.isDirectory() || first.target() > rootLength_ - 16) {
            return std::nullopt;
        }
        unsigned char data[16];
        if (!read(rootOffset_ + first.target(), data, sizeof data)) {
            return std::nullopt;
        }
        const qint64 size = u32(data + 4);
        qint64 available = 0;
        const auto offset = fileOffset(u32(data), &available);
        if (!offset || size <= 0 || size > available || size > MaxImageBytes) {
            return std::nullopt;
        }
        return Data{*offset, size};
    }

    std::optional<Data> imageData(std::uint32_t id) {
        const auto known = resolved_.constFind(id);
        if (known != resolved_.constEnd()) {
            return *known;
        }
        std::optional<Data> data;
        const auto directory = imageDirectories_.constFind(id);
        if (directory != imageDirectories_.constEnd()) {
            data = firstData(*directory);
        }
        resolved_.insert(id, data);
        return data;
    }

    void readGroup(const Data& group) {
        if (group.size < 6) {
            return;
        }
        const qint64 length = std::min<qint64>(group.size, 6 + 14 * 65535);
        std::vector<unsigned char> bytes(std::size_t(length), 0);
        if (!read(group.offset, bytes.data(), length)) {
            return;
        }
        const unsigned char* p = bytes.data();
        const qint64 count = u16(p + 4);
        if (u16(p) != 0 || u16(p + 2) != 1 || count == 0 || 6 + 14 * count > length) {
            return;
        }
        Icon icon;
        for (qint64 i = 0; i < count && int(icon.size()) < MaxImagesPerIcon; ++i) {
            if (reads_ > MaxReads) {
                return;
            }
            const unsigned char* e = p + 6 + 14 * i;
            const auto data = imageData(u16(e + 12));
            if (!data) {
                continue;
            }
            icon.push_back(Image{sideOf(e[0]), sideOf(e[1]), e[2], u16(e + 4), u16(e + 6),
                                 data->offset, data->size});
        }
        if (!icon.empty()) {
            icons_.push_back(std::move(icon));
        }
    }

    const ByteSource& source_;
    std::vector<Icon>& icons_;
    std::vector<Section> sections_;
    qint64 rootOffset_ = 0;
    qint64 rootLength_ = 0;
    int reads_ = 0;
    QHash<std::uint32_t, std::uint32_t> imageDirectories_;
    QHash<std::uint32_t, std::optional<Data>> resolved_;
};

IconResources IconResources::read(const QString& path) {
    return read(ByteSource::file(path));
}

IconResources IconResources::fromBytes(const QByteArray& bytes) {
    return read(ByteSource::memory(bytes));
}

IconResources IconResources::read(std::shared_ptr<const ByteSource> source) {
    IconResources result;
    if (!source) {
        return result;
    }
    result.source_ = std::move(source);
    unsigned char magic[4];
    if (!result.source_->read(0, magic, sizeof magic)) {
        return result;
    }
    if (magic[0] == 'M' && magic[1] == 'Z') {
        PeReader(*result.source_, result.icons_).run();
    } else if (magic[0] == 0 && magic[1] == 0 && magic[2] == 1 && magic[3] == 0) {
        result.readIco();
    }
    return result;
}

bool IconResources::readIco() {
    unsigned char head[6];
    if (!source_->read(0, head, sizeof head)) {
        return false;
    }
    const qint64 count = u16(head + 4);
    if (count == 0) {
        return false;
    }
    std::vector<unsigned char> entries(std::size_t(count) * 16);
    if (!source_->read(6, entries.data(), count * 16)) {
        return false;
    }
    Icon icon;
    for (qint64 i = 0; i < count && int(icon.size()) < MaxImagesPerIcon; ++i) {
        const unsigned char* e = entries.data() + i * 16;
        const qint64 size = u32(e + 8);
        const qint64 offset = u32(e + 12);
        if (size <= 0 || size > MaxImageBytes || offset + size > source_->size() ||
            offset < 6 + count * 16) {
            continue;
        }
        icon.push_back(
            Image{sideOf(e[0]), sideOf(e[1]), e[2], u16(e + 4), u16(e + 6), offset, size});
    }
    if (icon.empty()) {
        return false;
    }
    icons_.push_back(std::move(icon));
    return true;
}

QByteArray IconResources::icoFile(int index) const {
    if (index < 0 || index >= count()) {
        return QByteArray();
    }
    const Icon& icon = icons_[std::size_t(index)];
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, int(icon.size()));
    qint64 offset = 6 + 16 * qint64(icon.size());
    QByteArray data;
    for (const Image& image : icon) {
        const QByteArray bytes = source_->bytes(image.offset, image.size);
        if (bytes.isEmpty()) {
            return QByteArray();
        }
        out.append(char(image.width >= 256 ? 0 : image.width));
        out.append(char(image.height >= 256 ? 0 : image.height));
        out.append(char(image.colorCount));
        out.append(char(0));
        put16(out, image.planes);
        put16(out, image.bitCount);
        put32(out, bytes.size());
        put32(out, offset);
        offset += bytes.size();
        data.append(bytes);
    }
    return out + data;
}

QImage IconResources::image(int index, int size) const {
    if (index < 0 || index >= count() || size <= 0) {
        return QImage();
    }
    // Best first: the exact size with the most colours, then the nearest larger (shrinking
    // looks better than growing), then the nearest smaller.
    std::vector<const Image*> order;
    for (const Image& image : icons_[std::size_t(index)]) {
        order.push_back(&image);
    }
    auto rank = [size](const Image* image) {
        const int side = std::max(image->width, image->height);
        const int bits = image->bitCount == 0 ? 32 : image->bitCount;
        const int distance = side >= size ? side - size : 10000 + size - side;
        return std::make_pair(distance, -bits);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const Image* a, const Image* b) { return rank(a) < rank(b); });
    for (const Image* candidate : order) {
        QImage decoded =
            IconImageDecoder::decode(source_->bytes(candidate->offset, candidate->size));
        if (decoded.isNull()) {
            continue;
        }
        if (decoded.size() != QSize(size, size)) {
            decoded = decoded.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return QImage();
}

QByteArray IconResources::bmpFile(int index, int size) const {
    const QImage icon = image(index, size);
    if (icon.isNull()) {
        return QByteArray();
    }
    QImage canvas(size, size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, icon);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "BMP")) {
        return QByteArray();
    }
    return out;
}

} // namespace viewer
