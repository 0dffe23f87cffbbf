/*
 * Writes an archive to a descriptor through libarchive. The calls have an order: setKind, then
 * setPassword if wanted, then open, then a header followed by its data for each entry, and close
 * at the end. Results of libarchive pass through fail, which turns a status into true or false and
 * records the error. The archive, a reusable entry and the announced size live in one state
 * object.
 */
#include "archivefs/libarchivewrite.h"

#include "archivefs/libarchiveread.h"
#include "platform/systemerror.h"

#include <archive.h>
#include <archive_entry.h>

namespace archivefs {

namespace {

// Output in blocks large enough that a compressed stream is not written a few KiB at a time.
constexpr int WriteBlock = 1 << 16;

// Gives libarchive's name for the filter, which also serves as the prefix of its options. Null
// means there is no filter for this compression.
const char* filterName(Compression compression) {
    switch (compression) {
    case Compression::Gzip:
        return "gzip";
    case Compression::Bzip2:
        return "bzip2";
    case Compression::Xz:
        return "xz";
    case Compression::Zstd:
        return "zstd";
    case Compression::Lzip:
        return "lzip";
    default:
        return nullptr;
    }
}

} // namespace

// The locale guard is declared first, so it is in force before the archive is created and is
// undone only after the archive is freed. It acts on one thread, so the state must be created and
// destroyed on the same one.
struct LibarchiveWrite::State {
    Utf8Locale utf8;
    struct archive* archive = archive_write_new();
    archive_entry* entry = archive_entry_new();
    std::int64_t announced = 0;

    State() = default;
    ~State() {
        archive_entry_free(entry);
        archive_write_free(archive);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

LibarchiveWrite::LibarchiveWrite() : state_(std::make_unique<State>()) {}

LibarchiveWrite::~LibarchiveWrite() {
    // An archive that was never opened has nothing to end, and one already closed must not be
    // closed twice.
    if (opened_ && !closed_) {
        // The caller throws the file away; the close still ends the compressor's state (a
        // failed archive is freed without it and keeps its memory).
        archive_write_close(state_->archive);
    }
}

std::int64_t LibarchiveWrite::announcedSize() const {
    return state_->announced;
}

// Returns true when the status is good enough to go on. Warnings pass, because libarchive's codes
// fall with severity: OK is 0, WARN -20, FAILED -25 and FATAL -30.
bool LibarchiveWrite::fail(int status) {
    if (status >= ARCHIVE_WARN) {
        return true;
    }
    const char* message = archive_error_string(state_->archive);
    const int error = archive_errno(state_->archive);
    systemError_ = error;
    if (message != nullptr) {
        error_ = QString::fromUtf8(message);
    } else if (error != 0) {
        error_ = platform::systemErrorText(error);
    } else {
        error_ = QStringLiteral("libarchive");
    }
    // Once set this stays set, so a later, milder error does not hide that the archive is beyond
    // use.
    fatal_ = fatal_ || status == ARCHIVE_FATAL;
    return false;
}

// Chooses format, filter and options, and must come before open. A negative level leaves the
// compressor's default; for zip, level 6 gives "zip:compression=deflate,zip:compression-level=6",
// and 0 stores without compressing.
bool LibarchiveWrite::setKind(const ArchiveFormat& format, int level, int threads) {
    int status = ARCHIVE_OK;
    QByteArray options;
    const QByteArray levelText = QByteArray::number(level);
    switch (format.container) {
    case Container::Zip:
        status = archive_write_set_format_zip(state_->archive);
        if (level == 0) {
            options = "zip:compression=store";
        } else if (level > 0) {
            options = "zip:compression=deflate,zip:compression-level=" + levelText;
        }
        break;
    case Container::SevenZip:
        status = archive_write_set_format_7zip(state_->archive);
        if (level == 0) {
            options = "7zip:compression=store";
        } else {
            options = "7zip:compression=lzma2";
            if (level > 0) {
                options += ",7zip:compression-level=" + levelText;
            }
        }
        break;
    case Container::Tar:
        // ustar where it suffices, pax headers for long names and large files (as bsdtar).
        status = archive_write_set_format_pax_restricted(state_->archive);
        if (status == ARCHIVE_OK && format.compression != Compression::None) {
            const char* filter = filterName(format.compression);
            if (filter == nullptr) {
                error_ = QStringLiteral("compression");
                return false;
            }
            status = archive_write_add_filter_by_name(state_->archive, filter);
            // Unlike the other two containers, 0 is passed on to the filter as a level and does
            // not mean storing.
            if (level >= 0) {
                options = QByteArray(filter) + ":compression-level=" + levelText;
            }
            // Only these two filters are given a thread count. Zstd with level 3 and 4 threads
            // gives "zstd:compression-level=3,zstd:threads=4"; without a level the comma is left
            // out.
            if (threads > 1 && (format.compression == Compression::Xz ||
                                format.compression == Compression::Zstd)) {
                options += (options.isEmpty() ? "" : ",") + QByteArray(filter) +
                           ":threads=" + QByteArray::number(threads);
            }
        }
        break;
    default:
        error_ = QStringLiteral("format");
        return false;
    }
    if (!fail(status)) {
        return false;
    }
    // Options are addressed to a format or filter by name, so they can be set only after those
    // were added.
    if (!options.isEmpty() &&
        !fail(archive_write_set_options(state_->archive, options.constData()))) {
        return false;
    }
    // A last block size of 1 turns padding off, so the output ends with the archive's last byte
    // and is not filled up to 65536.
    return fail(archive_write_set_bytes_per_block(state_->archive, WriteBlock)) &&
           fail(archive_write_set_bytes_in_last_block(state_->archive, 1));
}

// The options belong to the zip format, so setKind must have chosen it before.
bool LibarchiveWrite::setPassword(const QByteArray& password, ZipEncryption encryption) {
    const char* option = encryption == ZipEncryption::Aes256 ? "zip:encryption=aes256"
                                                             : "zip:encryption=traditional";
    return fail(archive_write_set_options(state_->archive, option)) &&
           fail(archive_write_set_passphrase(state_->archive, password.constData()));
}

bool LibarchiveWrite::open(int fd) {
    if (!fail(archive_write_open_fd(state_->archive, fd))) {
        // A failed open counts as fatal whatever status libarchive gave, since nothing can be
        // written after it.
        fatal_ = true;
        return false;
    }
    opened_ = true;
    return true;
}

bool LibarchiveWrite::writeHeader(const QByteArray& path, const struct stat& st,
                                  const QByteArray& linkTarget) {
    archive_entry* entry = state_->entry;
    // The same entry object is used again for each header, so leftovers such as an earlier link
    // target must be cleared.
    archive_entry_clear(entry);
    archive_entry_copy_stat(entry, &st);
    archive_entry_copy_pathname(entry, path.constData());
    if (S_ISLNK(st.st_mode)) {
        archive_entry_copy_symlink(entry, linkTarget.constData());
    }
    // Folders and links can have a size in their stat data, but no content follows them here; the
    // header must not announce any.
    if (!S_ISREG(st.st_mode)) {
        archive_entry_set_size(entry, 0);
    }
    return writeHeader(entry);
}

bool LibarchiveWrite::writeHeader(archive_entry* entry) {
    // Remembers how much data the header promises, or 0 when the entry has no size set.
    state_->announced = archive_entry_size_is_set(entry) != 0 ? archive_entry_size(entry) : 0;
    return fail(archive_write_header(state_->archive, entry));
}

bool LibarchiveWrite::writeData(const char* data, std::size_t size) {
    // libarchive may take only part of the data, so the rest is offered again until nothing is
    // left.
    while (size > 0) {
        const la_ssize_t written = archive_write_data(state_->archive, data, size);
        if (written < 0) {
            return fail(int(written));
        }
        // No progress with data left would loop forever, so it is treated as a fatal error.
        if (written == 0) {
            return fail(ARCHIVE_FATAL);
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

bool LibarchiveWrite::close() {
    // Set before the attempt, so the destructor does not close again even if this fails. The
    // result matters, because the last buffered output is written only now.
    closed_ = true;
    return fail(archive_write_close(state_->archive));
}

} // namespace archivefs
