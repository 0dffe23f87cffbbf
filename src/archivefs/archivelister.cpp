/*
 * Turns an archive file into an ArchiveIndex. list() looks at the first four bytes: a zip
 * signature sends the file to the central directory reader, and a file without one, or a zip which
 * that reader declines, goes to the libarchive loop, which hands one entry after another to an
 * ArchiveIndexBuilder. Where libarchive reports an encrypted header, before or during that loop,
 * whatever was built is dropped and 7-Zip lists the archive from its start. Both loops end in a
 * Listing that carries an index, an error text or the request for a password.
 */
#include "archivefs/archivelister.h"

#include "archivefs/libarchiveread.h"
#include "archivefs/sevenzip.h"
#include "archivefs/ziplisting.h"

#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <QFile>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

namespace archivefs {

namespace {

Compression compressionOf(int filter) {
    switch (filter) {
    case ARCHIVE_FILTER_NONE:
        return Compression::None;
    case ARCHIVE_FILTER_GZIP:
        return Compression::Gzip;
    case ARCHIVE_FILTER_BZIP2:
        return Compression::Bzip2;
    case ARCHIVE_FILTER_XZ:
        return Compression::Xz;
    case ARCHIVE_FILTER_ZSTD:
        return Compression::Zstd;
    case ARCHIVE_FILTER_LZIP:
        return Compression::Lzip;
    case ARCHIVE_FILTER_LZMA:
        return Compression::Lzma;
    case ARCHIVE_FILTER_COMPRESS:
        return Compression::Compress;
    case ARCHIVE_FILTER_LZ4:
        return Compression::Lz4;
    default:
        // A filter without a value of its own does not stop the listing; the archive is shown with
        // its compression as Other.
        return Compression::Other;
    }
}

Container containerOf(int format) {
    // libarchive keeps the family in the high bits and the variant in the low ones: ustar
    // (0x30001) and pax (0x30002) both become ARCHIVE_FORMAT_TAR (0x30000) under the mask. RAR 5
    // has a base of its own, hence its second label.
    switch (format & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
        return Container::Zip;
    case ARCHIVE_FORMAT_TAR:
        return Container::Tar;
    case ARCHIVE_FORMAT_7ZIP:
        return Container::SevenZip;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
        return Container::Rar;
    case ARCHIVE_FORMAT_ISO9660:
        return Container::Iso;
    case ARCHIVE_FORMAT_CPIO:
        return Container::Cpio;
    case ARCHIVE_FORMAT_AR:
        return Container::Ar;
    default:
        return Container::Other;
    }
}

// A zip with entries starts with a local header (03 04), an empty one with the end record (05 06).
// A zip with something in front of it is not recognised here and goes to libarchive. So does a
// file that cannot be opened, which leaves the wording of the error to that route.
bool startsWithZipSignature(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = f.read(4);
    return head == QByteArray("PK\x03\x04", 4) || head == QByteArray("PK\x05\x06", 4);
}

} // namespace

QString ArchiveLister::cannotRead(const QString& file, const QString& reason) {
    return platform::Texts::current()
        .text("The archive %1 cannot be read:\n%2")
        .arg(file, platform::Texts::current().translate(reason));
}

Listing ArchiveLister::list(const QString& file, const std::optional<QString>& password,
                            const std::atomic<bool>* stop, const QString& shown) {
    const QString name = shown.isEmpty() ? file : shown;
    if (startsWithZipSignature(file)) {
        // No value means the zip reader could not deal with this file; libarchive then tries it.
        if (std::optional<Listing> zip = ZipListing::list(file, name)) {
            return std::move(*zip);
        }
    }
    return listWithLibarchive(file, password, stop, name);
}

Listing ArchiveLister::listWithLibarchive(const QString& file,
                                          const std::optional<QString>& password,
                                          const std::atomic<bool>* stop, const QString& shown) {
    Listing out;
    // Declared before the reader, so it is destroyed after it: libarchive converts entry names
    // through the current locale.
    const Utf8Locale locale;
    LibarchiveRead reader;
    if (!reader.open(platform::fileNameToBytes(file))) {
        // 7z archives with encrypted names fail here already.
        if (reader.error().contains(QLatin1String("header is encrypted"))) {
            return listWithSevenZip(file, password, shown);
        }
        out.error = cannotRead(shown, reader.error());
        return out;
    }
    struct archive* a = reader.get();
    ArchiveIndexBuilder builder;
    archive_entry* entry = nullptr;
    std::uint32_t ordinal = 0;
    ArchiveFormat format;
    for (;;) {
        // Looked at once per entry. A stopped listing hands out no index, so a partial one cannot
        // pass for the whole archive.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            out.error = platform::Texts::current().text("Stopped.");
            return out;
        }
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) {
            break;
        }
        // Lesser results such as ARCHIVE_WARN pass on to the code below, so an entry read with a
        // warning is still listed.
        if (r == ARCHIVE_FATAL || r == ARCHIVE_RETRY) {
            if (reader.error().contains(QLatin1String("header is encrypted"))) {
                return listWithSevenZip(file, password, shown);
            }
            out.error = cannotRead(shown, reader.error());
            return out;
        }
        // The format is settled once the first header has been read. Filter 0 is the one next to
        // the format: a .tar.gz gives Tar and Gzip.
        if (ordinal == 0) {
            format.container = containerOf(archive_format(a));
            format.compression = compressionOf(archive_filter_code(a, 0));
        }
        const QByteArray path = LibarchiveRead::pathOf(entry);
        ArchiveIndexBuilder::Entry e;
        // Entry holds views, so path here and target below must live until builder.add(e) has
        // returned.
        e.path = path;
        const mode_t type = archive_entry_filetype(entry);
        e.folder = type == AE_IFDIR;
        e.link = type == AE_IFLNK;
        const char* hard = archive_entry_hardlink(entry);
        e.hardLink = hard != nullptr && !e.folder;
        // What remains after folders, links and regular files: a FIFO or a device. Hard links are
        // excluded first, as their entry need not carry a file type.
        e.special = !e.folder && !e.link && !e.hardLink && type != AE_IFREG;
        QByteArray target;
        if (e.link || e.hardLink) {
            target = LibarchiveRead::linkTargetOf(entry, e.hardLink);
            e.linkTarget = target;
        }
        e.size = archive_entry_size_is_set(entry) ? std::uint64_t(archive_entry_size(entry)) : 0;
        // 10 s and 250,000,000 ns give 10,250 ms. A time or size the archive does not state
        // becomes 0.
        e.mtimeMs = archive_entry_mtime_is_set(entry)
                        ? std::int64_t(archive_entry_mtime(entry)) * 1000 +
                              archive_entry_mtime_nsec(entry) / 1000000
                        : 0;
        e.mode = archive_entry_perm(entry);
        e.encrypted = archive_entry_is_data_encrypted(entry) != 0;
        e.ordinal = ordinal++;
        builder.add(e);
        // Skipping reads nothing where the format knows where the next entry starts.
        if (archive_read_data_skip(a) == ARCHIVE_FATAL) {
            out.error = cannotRead(shown, reader.error());
            return out;
        }
    }
    // An archive without entries never reached the assignment in the loop, so its format is taken
    // here, before finish() needs it.
    if (ordinal == 0) {
        format.container = containerOf(archive_format(a));
        format.compression = compressionOf(archive_filter_code(a, 0));
    }
    out.index = std::make_shared<ArchiveIndex>(builder.finish(format));
    return out;
}

Listing ArchiveLister::listWithSevenZip(const QString& file, const std::optional<QString>& password,
                                        const QString& shown) {
    Listing out;
    const SevenZip::ListResult listed = SevenZip::list(file, password);
    switch (listed.status) {
    case SevenZip::Status::Ok:
        break;
    case SevenZip::Status::NeedsPassword:
        out.needsPassword = true;
        return out;
    // needsPassword is set here too, so a caller testing just that flag asks again; wrongPassword
    // tells the second attempt from the first. error stays empty in both cases.
    case SevenZip::Status::WrongPassword:
        out.needsPassword = true;
        out.wrongPassword = true;
        return out;
    default:
        out.error = cannotRead(shown, listed.error);
        return out;
    }
    ArchiveIndexBuilder builder;
    std::uint32_t ordinal = 0;
    for (const SevenZip::Item& item : listed.items) {
        ArchiveIndexBuilder::Entry e;
        e.path = item.path;
        e.folder = item.folder;
        e.link = item.link;
        e.size = item.size;
        e.mtimeMs = item.mtimeMs;
        e.mode = item.mode;
        e.encrypted = item.encrypted;
        e.ordinal = ordinal++;
        builder.add(e);
    }
    auto index = std::make_shared<ArchiveIndex>(
        builder.finish(ArchiveFormat{Container::SevenZip, Compression::None}));
    // An encrypted header led here, so both flags are set whatever the single items say. This has
    // to happen before the index goes into the Listing, which holds it as const.
    index->namesEncrypted = true;
    index->anyEncrypted = true;
    out.index = std::move(index);
    return out;
}

} // namespace archivefs
