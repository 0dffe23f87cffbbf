/*
 * Copies a tar archive entry by entry, leaving out what the plan drops, then appends the plan's
 * new items. Both passes share one buffer and one byte counter, so progress runs on from the kept
 * data into the added. A new file that cannot be opened is skipped and noted, but a failure once
 * its header is written ends the run. After an error or a stop the archive on fd is incomplete,
 * and the caller must not use it.
 */
#include "archivefs/tarrewrite.h"

#include "archivefs/archiveindex.h"
#include "archivefs/libarchiveread.h"
#include "archivefs/libarchivewrite.h"

#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/uniquefd.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace archivefs {

namespace {

constexpr std::size_t BufferSize = 1 << 16;

} // namespace

RewriteResult TarRewrite::write(const QString& file, const ArchiveFormat& format,
                                const RewritePlan& plan, int fd, const RewriteProgress& progress) {
    RewriteResult result;
    // Moves result out, so it may be called only in a return statement: result is empty
    // afterwards. Files skipped so far go along with the error.
    const auto failed = [&result](const QString& error, int systemError = 0) {
        result.error = error;
        result.systemError = systemError;
        return std::move(result);
    };
    LibarchiveRead in;
    if (!in.open(platform::fileNameToBytes(file))) {
        return failed(in.error());
    }
    LibarchiveWrite out;
    if (!out.setKind(format, -1) || !out.open(fd)) {
        return failed(out.error(), out.systemError());
    }
    std::vector<char> buffer(BufferSize);
    std::uint64_t done = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(in.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // libarchive's codes fall as the trouble grows, so an entry that comes with a mere warning
        // is still copied.
        if (status < ARCHIVE_WARN) {
            return failed(in.error());
        }
        const QByteArray path = LibarchiveRead::pathOf(entry);
        const ArchiveIndex::Place place = ArchiveIndex::placeOf(path, false);
        // The dropped entry's data needs no reading here: the next archive_read_next_header()
        // passes over it.
        if (plan.drops(place.path, place.unsafe)) {
            continue;
        }
        // The data is written out whole, holes as zeros.
        archive_entry_sparse_clear(entry);
        if (!out.writeHeader(entry)) {
            return failed(out.error(), out.systemError());
        }
        const QString name = platform::fileNameFromBytes(path);
        for (;;) {
            const la_ssize_t n = archive_read_data(in.get(), buffer.data(), buffer.size());
            // Stricter than for headers: any negative code ends the run, since the entry's data
            // could be incomplete.
            if (n < 0) {
                return failed(in.error());
            }
            if (n == 0) {
                break;
            }
            if (!out.writeData(buffer.data(), std::size_t(n))) {
                return failed(out.error(), out.systemError());
            }
            done += std::uint64_t(n);
            // Asked after each block with the total so far. Entries without data do not get here,
            // so a stop takes effect at the next block written.
            if (!progress(name, done)) {
                result.stopped = true;
                return result;
            }
        }
    }
    for (const RewritePlan::Added& item : plan.added) {
        platform::UniqueFd source;
        if (S_ISREG(item.st.st_mode)) {
            // Opened before the header is written, so that a file that cannot be read leaves no
            // trace in the archive. O_NOFOLLOW makes the open fail if a symbolic link has taken
            // the file's place, and O_NONBLOCK keeps a FIFO there from blocking it.
            source.reset(
                ::open(item.source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (!source.valid()) {
                // Saved at once, as the calls below may change errno.
                const int error = errno;
                result.skipped.push_back(
                    {item.source.toString(), platform::systemErrorText(error), error});
                continue;
            }
        }
        if (!out.writeHeader(item.path, item.st, item.linkTarget)) {
            return failed(out.error(), out.systemError());
        }
        const QString name = item.source.toString();
        // The header announced the size: what the file has beyond it stays out, a shortfall
        // is filled with zeros.
        std::int64_t left = out.announcedSize();
        // Folders and links have no valid source and end with their header. With 100000 bytes
        // announced, the reads ask for at most 65536 and then, after a full first block, 34464.
        while (source.valid() && left > 0) {
            const ssize_t n = ::read(source.get(), buffer.data(),
                                     std::size_t(std::min<std::int64_t>(left, BufferSize)));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Too late to skip the file: its header is already in the archive.
            if (n < 0) {
                const int error = errno;
                return failed(platform::systemErrorText(error) + QStringLiteral(": ") + name,
                              error);
            }
            if (n == 0) {
                break;
            }
            if (!out.writeData(buffer.data(), std::size_t(n))) {
                return failed(out.error(), out.systemError());
            }
            left -= n;
            done += std::uint64_t(n);
            if (!progress(name, done)) {
                result.stopped = true;
                return result;
            }
        }
    }
    // Closing still writes the end of the archive, so its failure counts like that of any other
    // write.
    if (!out.close()) {
        return failed(out.error(), out.systemError());
    }
    return result;
}

} // namespace archivefs
