/*
 * Writes a new zip archive from the old one: kept entries are copied in their stored form, then
 * the plan's folders, links and files are added. The progress handler refers to done, plain and
 * stored, which the loops must set before each entry, as it is called while the entry is being
 * written. Errors arrive as exceptions and are turned into the result at the end. After an error
 * or a stop the archive on fd is not complete.
 */
#include "archivefs/ziprewrite.h"

#include "archivefs/archiveindex.h"

#include "archive/filestream.h"
#include "archive/memorystream.h"
#include "archive/ziperror.h"
#include "archive/zipfile.h"
#include "archive/zipnames.h"
#include "archive/zipreader.h"

#include "platform/systemerror.h"
#include "platform/textdecoding.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>

namespace archivefs {

RewriteResult ZipRewrite::write(const QString& file, const RewritePlan& plan, int fd,
                                const RewriteProgress& progress) {
    RewriteResult result;
    try {
        const QByteArray path = platform::fileNameToBytes(file);
        archive::FileStream old(path, archive::FileStream::Mode::Read);
        archive::ZipReader reader(old);
        std::vector<archive::ZipHeader> headers = reader.entries();
        // The kept entries stay in the order of their data.
        std::stable_sort(headers.begin(), headers.end(), [](const auto& a, const auto& b) {
            return a.localHeaderOffset < b.localHeaderOffset;
        });
        // Works on a duplicate, so that closing out leaves the caller's descriptor open.
        archive::FileStream out(platform::UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)), path);
        archive::ZipFile zip;
        zip.open(out, archive::ZipFile::OpenMode::Write);
        // Bytes of the entries done; the one being written counts in its plain bytes.
        std::uint64_t done = 0;
        std::uint64_t plain = 0;
        std::uint64_t stored = 0; // of a copied entry; 0 for a new one
        zip.setProgressHandler(
            [&](const QString& name, const archive::ZipHeader&, std::uint64_t position) {
                // A copied entry's position counts stored bytes and is scaled to plain ones: 100
                // of 400 stored bytes of an entry of 1000 count as 250. The limit below keeps an
                // entry from counting for more than its plain size.
                const std::uint64_t at =
                    stored > 0 ? std::uint64_t(double(position) / double(stored) * double(plain))
                               : position;
                return progress(name, done + std::min(at, plain));
            });
        for (const archive::ZipHeader& h : headers) {
            const ArchiveIndex::Place place =
                ArchiveIndex::placeOf(archive::entryNativeName(h), archive::usesBackslashes(h));
            if (plan.drops(place.path, place.unsafe)) {
                continue;
            }
            plain = h.uncompressedSize;
            stored = h.compressedSize;
            zip.copyStored(old, reader.dataOffset(h), h);
            done += plain;
        }
        // Otherwise the last copied entry's size would go on scaling the positions of the new
        // ones.
        stored = 0;
        for (const RewritePlan::Added& item : plan.added) {
            const mode_t mode = item.st.st_mode;
            // Folders and links count as 0 bytes, which also holds the handler's figure at done
            // while they are written.
            plain = S_ISREG(mode) ? std::uint64_t(item.st.st_size) : 0;
            if (S_ISDIR(mode)) {
                zip.addFolder(item.path, item.st.st_mtime, mode);
            } else if (S_ISLNK(mode)) {
                // A zip archive keeps a link's target as the entry's data, with the link type in
                // its mode.
                archive::MemoryStream target(
                    std::vector<std::uint8_t>(item.linkTarget.begin(), item.linkTarget.end()));
                zip.add(target, item.path, item.st.st_mtime, archive::zipmethod::Stored,
                        S_IFLNK | 0777);
            } else {
                // Only the opening is inside the inner try: a file that cannot be opened is
                // skipped before anything of it is written. A failure in add() ends the run, as
                // part of the entry may already be in the archive. The optional lets the stream
                // outlive the try block.
                std::optional<archive::FileStream> source;
                try {
                    source.emplace(item.source.bytes(), archive::FileStream::Mode::Read);
                } catch (const archive::ZipError& error) {
                    result.skipped.push_back({item.source.toString(),
                                              error.systemError() != 0
                                                  ? platform::systemErrorText(error.systemError())
                                                  : error.message(),
                                              error.systemError()});
                    continue;
                }
                zip.add(*source, item.path);
            }
            done += plain;
        }
        // Must come before out is closed: the central directory is still to be written to it.
        zip.close();
        out.close();
    } catch (const archive::ZipAbort&) {
        // A stop is no error: error stays empty, and the caller tells it by this flag.
        result.stopped = true;
    } catch (const archive::ZipError& error) {
        result.error = error.systemError() != 0 ? platform::systemErrorText(error.systemError())
                                                : error.message();
        result.systemError = error.systemError();
    }
    return result;
}

} // namespace archivefs
