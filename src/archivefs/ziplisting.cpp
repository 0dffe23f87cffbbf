/*
 * Turns the headers of a zip archive into an ArchiveIndex. The entries are added in the order the
 * reader gives them, while each one's ordinal is its rank by data offset, worked out beforehand.
 * The result has three forms: a listing with an index, a listing with an error for an archive that
 * cannot be read, or nothing, which leaves the file to libarchive.
 */
#include "archivefs/ziplisting.h"

#include "archive/filestream.h"
#include "archive/ziperror.h"
#include "archive/zipheader.h"
#include "archive/zipnames.h"
#include "archive/zipreader.h"

#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <algorithm>
#include <sys/stat.h>

namespace archivefs {

std::optional<Listing> ZipListing::list(const QString& file, const QString& shown) {
    Listing out;
    try {
        archive::FileStream stream(platform::fileNameToBytes(file),
                                   archive::FileStream::Mode::Read);
        archive::ZipReader reader(stream);
        std::vector<archive::ZipHeader> headers = reader.takeEntries();
        // libarchive reads a zip archive's entries in the order of their data: their ordinal
        // is their place in that order.
        std::vector<std::size_t> byOffset(headers.size());
        for (std::size_t i = 0; i < byOffset.size(); ++i) {
            byOffset[i] = i;
        }
        std::stable_sort(byOffset.begin(), byOffset.end(), [&](std::size_t a, std::size_t b) {
            return headers[a].localHeaderOffset < headers[b].localHeaderOffset;
        });
        std::vector<std::uint32_t> ordinal(headers.size());
        // Turns the sorted order round: offsets 500, 0, 200 give byOffset 1, 2, 0 and so the
        // ordinals 2, 0, 1.
        for (std::size_t rank = 0; rank < byOffset.size(); ++rank) {
            ordinal[byOffset[rank]] = std::uint32_t(rank);
        }
        ArchiveIndexBuilder builder;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const archive::ZipHeader& h = headers[i];
            const QByteArray name = archive::entryNativeName(h);
            const bool backslashes = archive::usesBackslashes(h);
            ArchiveIndexBuilder::Entry e;
            e.path = name;
            // A backslash at the end marks a folder only in entries that use it as separator;
            // elsewhere it belongs to the name.
            e.folder = name.endsWith('/') || (backslashes && name.endsWith('\\'));
            e.link = h.isSymbolicLink();
            e.size = h.uncompressedSize;
            // Seconds to milliseconds, widened first so that the product cannot overflow 32 bits.
            e.mtimeMs = std::int64_t(h.modified()) * 1000;
            const std::uint32_t mode = h.unixMode();
            // Only the permission bits are kept: 0100755 becomes 0755. A mode of 0 counts as none
            // given, and a usual one is put in.
            e.mode = mode != 0 ? mode & 07777 : (e.folder ? 0755 : 0644);
            if (mode != 0 && (S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode))) {
                e.special = true;
            }
            // Catches folders whose name has no separator at the end.
            if (mode != 0 && S_ISDIR(mode)) {
                e.folder = true;
            }
            e.encrypted = (h.flag & archive::zipflag::Encrypted) != 0;
            e.ordinal = ordinal[i];
            builder.add(e, backslashes);
        }
        auto index = std::make_shared<ArchiveIndex>(
            builder.finish(ArchiveFormat{Container::Zip, Compression::None}));
        out.index = std::move(index);
        return out;
    } catch (const archive::ZipError& error) {
        // Not a zip archive after all (a self-extracting one, another format behind the same
        // first bytes): libarchive looks for itself. A damaged one is refused here.
        const QString notZip = platform::Texts::current().text("Not a zip archive");
        // Told apart by its text, so the reader must word this error from the same table entry;
        // otherwise the file is refused instead of being left to libarchive.
        if (error.message() == notZip) {
            return std::nullopt;
        }
        out.error = ArchiveLister::cannotRead(shown, error.message());
        return out;
    }
}

} // namespace archivefs
