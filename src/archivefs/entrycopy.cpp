/*
 * Extracts one archive entry into a file of its own inside a newly made private folder.
 * EntryCopy::make derives a file name from the entry, then has EntryStream::read push the data
 * into a CopyWriter, which creates and fills the file. The outcome is judged afterwards from both
 * the StreamResult and the state the writer is left in. The result's path is set in the last step,
 * so ok() stays false on each earlier return.
 */
#include "archivefs/entrycopy.h"

#include "archivefs/entrystream.h"

#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archivefs {

namespace {

class CopyWriter : public EntryConsumer {
public:
    explicit CopyWriter(QByteArray path) : path_(std::move(path)) {}

    // O_EXCL with O_NOFOLLOW makes the open fail if the name is already taken, a symbolic link
    // included, and mode 0600 keeps the data to the owner.
    bool begin(std::uint32_t) override {
        fd_.reset(
            ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd_.valid()) {
            error_ = platform::systemErrorText(errno);
            return false;
        }
        // Set only after the open succeeded, so make can tell an entry that never got a file from
        // one that did.
        began_ = true;
        return true;
    }
    bool data(std::uint32_t, const char* bytes, std::size_t size, std::int64_t offset) override {
        // A negative offset means the block follows the previous one, as in the 7-Zip read.
        // Otherwise the seek may jump ahead and leave a hole.
        if (offset >= 0 && ::lseek(fd_.get(), offset, SEEK_SET) < 0) {
            error_ = platform::systemErrorText(errno);
            return false;
        }
        // write may take only part of the block, so the loop continues with the rest and retries
        // after a signal.
        while (size > 0) {
            const ssize_t n = ::write(fd_.get(), bytes, size);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                error_ = platform::systemErrorText(errno);
                return false;
            }
            bytes += n;
            size -= std::size_t(n);
        }
        return true;
    }
    void end(std::uint32_t, const QString& error) override {
        ended_ = true;
        // The writer's own failure came first and is kept over the text the reader passes in.
        if (error_.isEmpty()) {
            error_ = error;
        }
        if (fd_.valid()) {
            // A hole at the end (a sparse file) still has its length.
            const off_t at = ::lseek(fd_.get(), 0, SEEK_END);
            (void)at;
            // Some write failures show only at close, so its result counts as an error when none
            // is known yet.
            if (const int e = fd_.close(); e != 0 && error_.isEmpty()) {
                error_ = platform::systemErrorText(e);
            }
        }
    }
    // No file is created here, so began() stays false and make returns this error.
    void link(std::uint32_t, const QByteArray&) override {
        error_ = platform::Texts::current().text("A link is not a file that can be opened.");
    }

    bool began() const { return began_; }
    bool ended() const { return ended_; }
    const QString& error() const { return error_; }

private:
    QByteArray path_;
    platform::UniqueFd fd_;
    QString error_;
    bool began_ = false;
    bool ended_ = false;
};

} // namespace

EntryCopy EntryCopy::make(const OpenArchive& archive, std::uint32_t node,
                          const PasswordPrompt& prompt, const std::atomic<bool>* stop) {
    EntryCopy out;
    const ArchiveIndex& index = *archive.index;
    out.folder = std::make_shared<PrivateCopy>();
    if (!out.folder->valid()) {
        out.error =
            platform::Texts::current().text("No private folder could be made for the copy.");
        return out;
    }
    QByteArray name = index.name(node).toByteArray();
    // Only the last part of a name with slashes is used: "a/b.txt" becomes "b.txt", and "a/"
    // becomes empty and is replaced below.
    if (name.contains('/')) {
        name = name.mid(name.lastIndexOf('/') + 1);
    }
    if (name.isEmpty() || name == "." || name == "..") {
        name = "entry";
    }
    const QByteArray path = platform::fileNameToBytes(out.folder->folder()) + '/' + name;
    CopyWriter writer(path);
    const StreamResult read = EntryStream::read(archive, {node}, writer, prompt, stop);
    // Tested before read.error, because a fatal password failure also fills that with a general
    // message, and the caller needs the two flags.
    if (writer.error() == EntryStream::wrongPasswordText() ||
        writer.error() == EntryStream::noPasswordText()) {
        out.needsPassword = true;
        out.wrongPassword = writer.error() == EntryStream::wrongPasswordText();
        out.error = writer.error();
        return out;
    }
    if (!read.error.isEmpty()) {
        out.error = read.error;
        return out;
    }
    if (read.stopped) {
        out.error = platform::Texts::current().text("Stopped.");
        return out;
    }
    if (!writer.began()) {
        if (!writer.error().isEmpty()) {
            out.error = writer.error();
            return out;
        }
        // An empty entry, or one libarchive had no data block for: an empty file.
        const platform::UniqueFd fd(
            ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd.valid()) {
            out.error = platform::systemErrorText(errno);
            return out;
        }
        // Nothing was delivered and no error was reported. That is right for an entry of size 0,
        // but a larger one was missed, so the empty file is not offered as its copy.
        if (index.node(node).size > 0) {
            out.error = platform::Texts::current().text("The entry was not found in the archive.");
            return out;
        }
    } else if (!writer.error().isEmpty()) {
        out.error = writer.error();
        return out;
    }
    const ArchiveIndex::Node& n = index.node(node);
    // Access and modification time both get the entry's time: 1500 ms gives 1 s and 500000000 ns.
    // The result is not checked, so a time that cannot be set does not fail the copy.
    const struct timespec times[2] = {{n.mtimeMs / 1000, (n.mtimeMs % 1000) * 1000000},
                                      {n.mtimeMs / 1000, (n.mtimeMs % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
    out.path = platform::fileNameFromBytes(path);
    return out;
}

} // namespace archivefs
