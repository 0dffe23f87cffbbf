/*
 * Streams the data of chosen index nodes to an EntryConsumer, through one of two readers picked by
 * read. The libarchive reader walks the headers once and matches them to nodes by ordinal, while
 * the 7-Zip reader asks for paths and can start again with another password as long as no entry
 * was handed on. In both, an accepted file gets begin, then data, then end, and a link that is
 * read gets a single link call. Both take a stored password from ArchivePasswords first, store one
 * that worked and forget one that failed. They also share the process-wide byte limit behind
 * isBomb.
 */
#include "archivefs/entrystream.h"

#include "archivefs/libarchiveread.h"
#include "archivefs/sevenzip.h"

#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <unordered_map>

namespace archivefs {

namespace {

// A null flag means the read cannot be stopped from outside. Relaxed order is enough, since the
// flag alone is looked at and no other data depends on it.
bool isStopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// The failure is recognised by the words of the error message, so this depends on the reader's
// text being untranslated when it is passed in.
bool looksLikePasswordFailure(const QString& error) {
    return error.contains(QLatin1String("assphrase"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

QString bombText(const OpenArchive& archive) {
    return platform::Texts::current()
        .text("%1 expands far beyond its size (a zip bomb?): it was not extracted.")
        .arg(archive.shownPath);
}

std::atomic<std::uint64_t>& bombBytes() {
    static std::atomic<std::uint64_t> bytes{EntryStream::BombBytes};
    return bytes;
}

// Both conditions must hold. With the 1 GiB limit, 2147483648 bytes out give 21474836 after the
// division, so 20000000 bytes in is a bomb and 30000000 is not. Dividing the output instead of
// multiplying the input avoids overflow, and zero input needs no special case.
bool isBomb(std::uint64_t out, std::uint64_t in) {
    return out > bombBytes().load(std::memory_order_relaxed) && out / EntryStream::BombRatio > in;
}

} // namespace

void EntryStream::setBombBytesForTests(std::uint64_t bytes) {
    bombBytes() = bytes == 0 ? BombBytes : bytes;
}

QString EntryStream::wrongPasswordText() {
    return platform::Texts::current().text("The password is not right.");
}

QString EntryStream::wrongOrDamagedText() {
    return platform::Texts::current().text("The password is not right, or the archive is damaged.");
}

QString EntryStream::noPasswordText() {
    return platform::Texts::current().text("No password was given.");
}

StreamResult EntryStream::read(const OpenArchive& archive, const std::vector<std::uint32_t>& nodes,
                               EntryConsumer& consumer, const PasswordPrompt& prompt,
                               const std::atomic<bool>* stop) {
    const ArchiveIndex& index = *archive.index;
    // 7-Zip is used only if the index has some encrypted entry and the program is found; it then
    // reads the unencrypted entries too. Without the program, libarchive gets the archive.
    if (index.format.container == Container::SevenZip && index.anyEncrypted &&
        !SevenZip::program().isEmpty()) {
        return readWithSevenZip(archive, nodes, consumer, prompt, stop);
    }
    return readWithLibarchive(archive, nodes, consumer, prompt, stop);
}

StreamResult EntryStream::readWithLibarchive(const OpenArchive& archive,
                                             const std::vector<std::uint32_t>& nodes,
                                             EntryConsumer& consumer, const PasswordPrompt& prompt,
                                             const std::atomic<bool>* stop) {
    StreamResult out;
    const ArchiveIndex& index = *archive.index;
    // Maps an entry's position among the archive's headers to its node. Folders and nodes without
    // a position are dropped, and a node listed twice counts once, which keeps the count in left
    // right.
    std::unordered_map<std::uint32_t, std::uint32_t> byOrdinal;
    for (const std::uint32_t node : nodes) {
        const ArchiveIndex::Node& n = index.node(node);
        if (n.ordinal != ArchiveIndex::NoOrdinal && !n.isFolder()) {
            byOrdinal.emplace(n.ordinal, node);
        }
    }
    // Returning here means that no archive is opened and no password asked for when there is
    // nothing to read.
    if (byOrdinal.empty()) {
        return out;
    }
    const Utf8Locale locale;
    LibarchiveRead reader;
    const std::optional<QString> known = ArchivePasswords::find(archive.shownPath);
    if (known) {
        reader.addPassword(known->toUtf8());
    }
    int asked = 0;
    reader.setPasswordSource([&]() -> std::optional<QByteArray> {
        // Once declined, later requests get no password without another question. An empty prompt
        // counts as declining at once. The prompt's second argument is true if a stored password
        // existed or a question was asked before.
        if (!out.passwordDeclined && prompt) {
            const std::optional<QString> given = prompt(archive.shownPath, known || asked > 0);
            ++asked;
            if (given) {
                return given->toUtf8();
            }
        }
        out.passwordDeclined = true;
        return std::nullopt;
    });
    if (!reader.open(platform::fileNameToBytes(archive.file))) {
        out.error =
            platform::Texts::current()
                .text("The archive %1 cannot be read:\n%2")
                .arg(archive.shownPath, platform::Texts::current().translate(reader.error()));
        return out;
    }
    struct archive* a = reader.get();
    archive_entry* entry = nullptr;
    std::uint32_t ordinal = 0;
    std::size_t left = byOrdinal.size();
    std::uint64_t outTotal = 0;
    // Ends as soon as each wanted header was met, so the rest of the archive is not read.
    while (left > 0) {
        if (isStopped(stop)) {
            out.stopped = true;
            return out;
        }
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) {
            break;
        }
        // Only a fatal result ends the walk; a header that came with a warning is still counted
        // and used.
        if (r == ARCHIVE_FATAL) {
            out.error =
                platform::Texts::current()
                    .text("The archive %1 cannot be read:\n%2")
                    .arg(archive.shownPath, platform::Texts::current().translate(reader.error()));
            return out;
        }
        // The counter must advance for each header, wanted or not, or later matches shift. With
        // ordinals 2 and 5 wanted, headers 0, 1, 3 and 4 are passed over and the loop ends after
        // 5.
        const auto wanted = byOrdinal.find(ordinal++);
        if (wanted == byOrdinal.end()) {
            continue;
        }
        --left;
        const std::uint32_t node = wanted->second;
        const ArchiveIndex::Node& n = index.node(node);
        // Either the index or the header can mark a link. The header's target is preferred, with
        // the index's as the fallback.
        if (n.isLink() || archive_entry_filetype(entry) == AE_IFLNK) {
            QByteArray target = LibarchiveRead::linkTargetOf(entry, false);
            if (target.isEmpty()) {
                target = index.linkTarget(node);
            }
            consumer.link(node, target);
            continue;
        }
        // A refused entry gets no end call; libarchive skips its unread data at the next header.
        if (!consumer.begin(node)) {
            continue;
        }
        QString error;
        // Filter -1 counts the compressed bytes taken from the archive file. The value from before
        // this entry allows its own ratio to be worked out below.
        const std::int64_t inBefore = archive_filter_bytes(a, -1);
        std::uint64_t entryBytes = 0;
        for (;;) {
            if (isStopped(stop)) {
                consumer.end(node, platform::Texts::current().text("Stopped."));
                out.stopped = true;
                return out;
            }
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int d = archive_read_data_block(a, &block, &size, &offset);
            if (d == ARCHIVE_EOF) {
                break;
            }
            // A warning here is data that failed its check (a zip entry's CRC): the entry is
            // not what was stored, so it must not come out as if it were.
            if (d < ARCHIVE_OK) {
                error = reader.error();
                // The order matters: a declined password explains the failure better than the
                // message text, and the text better than the mere fact that the entry is
                // encrypted.
                if (out.passwordDeclined) {
                    // A password known or given that did not fit counts as a wrong one.
                    error = known || asked > 0 ? wrongPasswordText() : noPasswordText();
                    if (known) {
                        ArchivePasswords::forget(archive.shownPath);
                    }
                } else if (looksLikePasswordFailure(error)) {
                    error = wrongPasswordText();
                } else if (n.is(ArchiveIndex::Encrypted)) {
                    // The traditional zip encryption checks a password by one byte: one wrong
                    // password in 256 passes, and only the data shows it.
                    error = wrongOrDamagedText();
                    if (known) {
                        ArchivePasswords::forget(archive.shownPath);
                    }
                }
                // A fatal result ends the whole read. With any other failure only this entry ends
                // with an error, and the loop goes on to the next header.
                if (d == ARCHIVE_FATAL) {
                    consumer.end(node, error);
                    out.error = platform::Texts::current()
                                    .text("The archive %1 cannot be read:\n%2")
                                    .arg(archive.shownPath,
                                         platform::Texts::current().translate(reader.error()));
                    return out;
                }
                break;
            }
            outTotal += size;
            entryBytes += size;
            out.bytes += size;
            const std::int64_t inTotal = archive_filter_bytes(a, -1);
            // The total catches many entries that each stay under the limit; the entry's own count
            // catches one hidden behind ordinary data. Say 50000000 bytes were stored plainly and
            // an entry then expands 3000000 to 3000000000: the total gives 30500000 against
            // 53000000 read and passes, but the entry gives 30000000 against 3000000 and is
            // stopped. The test comes before the block is handed on.
            if (isBomb(outTotal, std::uint64_t(inTotal)) ||
                isBomb(entryBytes, std::uint64_t(inTotal - inBefore))) {
                consumer.end(node, bombText(archive));
                out.error = bombText(archive);
                return out;
            }
            if (!consumer.data(node, static_cast<const char*>(block), size, offset)) {
                consumer.end(node, platform::Texts::current().text("Stopped."));
                out.stopped = true;
                return out;
            }
        }
        consumer.end(node, error);
        // Only an encrypted entry read to its end without an error proves the password, so nothing
        // is stored earlier.
        if (error.isEmpty() && n.is(ArchiveIndex::Encrypted)) {
            // The password that opened it is the archive's from now on.
            if (const std::optional<QByteArray>& given = reader.lastAskedPassword()) {
                ArchivePasswords::remember(archive.shownPath, QString::fromUtf8(*given));
            }
        }
    }
    // Nodes whose header never came up get no consumer call and no error here; a consumer has to
    // notice that itself, as EntryCopy::make does through began().
    return out;
}

StreamResult EntryStream::readWithSevenZip(const OpenArchive& archive,
                                           const std::vector<std::uint32_t>& nodes,
                                           EntryConsumer& consumer, const PasswordPrompt& prompt,
                                           const std::atomic<bool>* stop) {
    StreamResult out;
    const ArchiveIndex& index = *archive.index;
    std::vector<std::uint32_t> files;
    for (const std::uint32_t node : nodes) {
        const ArchiveIndex::Node& n = index.node(node);
        if (!n.isFolder() && n.ordinal != ArchiveIndex::NoOrdinal) {
            files.push_back(node);
        }
    }
    // Archive order. The lists of paths and sizes are built from the sorted files, so one position
    // means the same entry in all three, and the callback's file number relies on that.
    std::sort(files.begin(), files.end(), [&](std::uint32_t a, std::uint32_t b) {
        return index.node(a).ordinal < index.node(b).ordinal;
    });
    if (files.empty()) {
        return out;
    }
    std::vector<QByteArray> paths;
    std::vector<std::uint64_t> sizes;
    for (const std::uint32_t node : files) {
        paths.push_back(index.path(node));
        sizes.push_back(index.node(node).size);
    }
    std::optional<QString> password = ArchivePasswords::find(archive.shownPath);
    bool wrongBefore = false;
    // Each pass is one extraction attempt with one password. Only a password failure before any
    // entry began leads to another pass.
    for (;;) {
        if (!password && (index.anyEncrypted || wrongBefore)) {
            password = prompt ? prompt(archive.shownPath, wrongBefore) : std::nullopt;
            if (!password) {
                out.passwordDeclined = true;
                // Each file is still begun and ended with the reason, so the consumer can report
                // it rather than never hear of it.
                for (const std::uint32_t node : files) {
                    if (consumer.begin(node)) {
                        consumer.end(node, wrongBefore ? wrongPasswordText() : noPasswordText());
                    }
                }
                return out;
            }
        }
        // These belong to one attempt and start afresh in each pass. A current equal to
        // files.size() means that no entry is open.
        std::vector<bool> begun(files.size(), false);
        std::vector<bool> taken(files.size(), false);
        std::vector<QByteArray> targets(files.size());
        std::size_t current = files.size();
        std::uint64_t outTotal = 0;
        bool bomb = false;
        const SevenZip::Result r = SevenZip::extract(
            archive.file, password, paths, sizes,
            [&](std::size_t file, const char* data, std::size_t size) {
                const std::uint32_t node = files[file];
                const bool isLink = index.node(node).isLink();
                // The first call for a file begins it, even if that call is already the end mark,
                // so an empty file also gets begin and end.
                if (!begun[file]) {
                    begun[file] = true;
                    current = file;
                    // A link counts as taken without begin, because its data is its target and is
                    // collected for the link call.
                    taken[file] = isLink || consumer.begin(node);
                }
                // Null data marks the end of the file.
                if (data == nullptr) {
                    if (isLink) {
                        consumer.link(node, targets[file]);
                    } else if (taken[file]) {
                        consumer.end(node, QString());
                    }
                    current = files.size();
                    return true;
                }
                outTotal += size;
                out.bytes += size;
                // The input side here is the size of the whole archive file and only the total
                // output is compared, unlike the libarchive read, which also checks each entry.
                if (isBomb(outTotal, std::uint64_t(archive.identity.size))) {
                    bomb = true;
                    return false;
                }
                if (isLink) {
                    targets[file].append(data, qsizetype(size));
                    // A target that reaches 65536 bytes asks the extraction to end, which bounds
                    // the memory a link can use.
                    return targets[file].size() < 65536;
                }
                // Data of a refused file is dropped and the extraction goes on to the files after
                // it. Offset -1 tells the consumer that blocks simply follow each other.
                return !taken[file] || consumer.data(node, data, size, -1);
            },
            stop);
        // Gives an entry cut off in the middle the end call it is owed. Links and refused files
        // had no accepted begin, so they get none.
        const auto endOpen = [&](const QString& why) {
            if (current < files.size() && taken[current] && !index.node(files[current]).isLink()) {
                consumer.end(files[current], why);
            }
        };
        // Tested before the status, so the bomb is reported whatever status the ended run gives.
        if (bomb) {
            endOpen(bombText(archive));
            out.error = bombText(archive);
            return out;
        }
        switch (r.status) {
        case SevenZip::Status::Ok:
            if (password) {
                ArchivePasswords::remember(archive.shownPath, *password);
            }
            return out;
        case SevenZip::Status::WrongPassword:
        case SevenZip::Status::NeedsPassword:
            endOpen(wrongPasswordText());
            // A new attempt would begin these entries a second time, so a retry is possible only
            // while nothing has begun.
            if (std::any_of(begun.begin(), begun.end(), [](bool b) { return b; })) {
                // Part was handed on already: the consumer has ended those entries.
                out.error = wrongPasswordText();
                return out;
            }
            // Remembers whether a password was really tried, which decides the prompt's argument
            // and the message if the user then declines. Clearing the password makes the next pass
            // ask, and with an empty prompt that pass returns as declined, so the loop cannot go
            // on without an answer.
            wrongBefore = password.has_value();
            password.reset();
            ArchivePasswords::forget(archive.shownPath);
            continue;
        case SevenZip::Status::Cancelled:
            endOpen(platform::Texts::current().text("Stopped."));
            out.stopped = true;
            return out;
        default:
            endOpen(r.error);
            out.error = platform::Texts::current()
                            .text("The archive %1 cannot be read:\n%2")
                            .arg(archive.shownPath, r.error);
            return out;
        }
    }
}

} // namespace archivefs
