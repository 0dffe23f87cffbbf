#include "checksum/checksumfile.h"
#include "platform/textdecoding.h"

#include "checksum/checksumtype.h"
#include "platform/path.h"
#include "platform/replacementfile.h"
#include "platform/systemerror.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace checksum {

namespace {

constexpr std::size_t blockSize = 1024 * 1024;
// Files from this size on are read ahead on a second thread.
constexpr off_t readAheadFrom = 8 * 1024 * 1024;

// Reads a file block by block on a second thread, so that the digest never waits for the copy
// out of the page cache. next() hands out one block at a time; it stays valid until the next
// call.
class ReadAhead {
public:
    explicit ReadAhead(int fd) : fd_(fd) {
        for (auto& buffer : buffers_) {
            buffer = std::make_unique_for_overwrite<char[]>(blockSize);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~ReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next block, or an empty one at the end; throws the read's errno as a negative size.
    std::pair<const char*, ssize_t> next() {
        std::unique_lock lock(mutex_);
        if (holding_) {
            ++taken_;
            holding_ = false;
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return filled_ > taken_ || done_; });
        if (filled_ > taken_) {
            holding_ = true;
            const std::size_t slot = taken_ % slots;
            return {buffers_[slot].get(), sizes_[slot]};
        }
        return {nullptr, error_ != 0 ? -error_ : 0};
    }

private:
    static constexpr std::size_t slots = 4;

    void run() {
        for (;;) {
            std::size_t slot = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return filled_ - taken_ < slots || stop_; });
                if (stop_) {
                    return;
                }
                slot = filled_ % slots;
            }
            ssize_t n = 0;
            do {
                n = ::read(fd_, buffers_[slot].get(), blockSize);
            } while (n < 0 && errno == EINTR);
            const std::lock_guard lock(mutex_);
            if (n <= 0) {
                error_ = n < 0 ? errno : 0;
                done_ = true;
                changed_.notify_all();
                return;
            }
            sizes_[slot] = n;
            ++filled_;
            changed_.notify_all();
        }
    }

    const int fd_;
    std::unique_ptr<char[]> buffers_[slots];
    ssize_t sizes_[slots] = {};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0; // blocks read so far
    std::size_t taken_ = 0;  // blocks handed out and given back
    bool holding_ = false;
    bool done_ = false;
    bool stop_ = false;
    int error_ = 0;
    std::thread thread_;
};

// what: "Cannot read \"%1\"" or "Cannot write \"%1\"", from the table.
[[noreturn]] void fail(const char* what, const QString& path, int error) {
    throw ChecksumError(platform::Texts::current().text(what).arg(path) + QLatin1Char('\r') +
                            platform::systemErrorText(error),
                        error);
}

} // namespace

std::optional<std::vector<std::uint8_t>>
ChecksumFile::digestOf(const QString& path, crypto::DigestType type,
                       const std::function<bool(std::int64_t bytes)>& keepGoing) {
    const QByteArray native = platform::fileNameToBytes(path);
    struct stat st {};
    // Only regular files are opened: a FIFO would wait for a writer, a device could do
    // anything on open.
    if (::stat(native.constData(), &st) != 0) {
        fail("Cannot read \"%1\"", path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        fail("Cannot read \"%1\"", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    const platform::UniqueFd fd(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        fail("Cannot read \"%1\"", path, errno);
    }
    // The name may have been swapped for something else since the stat.
    if (::fstat(fd.get(), &st) != 0) {
        fail("Cannot read \"%1\"", path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        fail("Cannot read \"%1\"", path, EINVAL);
    }
    if (st.st_size > off_t(blockSize)) {
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    crypto::Digest digest(type);
    if (st.st_size >= readAheadFrom) {
        ReadAhead reader(fd.get());
        for (;;) {
            const auto [data, n] = reader.next();
            if (n < 0) {
                fail("Cannot read \"%1\"", path, static_cast<int>(-n));
            }
            if (n == 0) {
                return digest.finish();
            }
            digest.update(data, static_cast<std::size_t>(n));
            if (keepGoing && !keepGoing(std::int64_t(n))) {
                return std::nullopt;
            }
        }
    }
    // A small file is read in one go into a buffer of its size (and one byte to see the end):
    // a block-sized buffer for each of many small files costs more than reading them.
    const std::size_t bufferSize =
        std::min<std::size_t>(blockSize, std::size_t(std::max<off_t>(st.st_size, 0)) + 1);
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.get(), bufferSize);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("Cannot read \"%1\"", path, errno);
        }
        if (n == 0) {
            break;
        }
        digest.update(buffer.get(), static_cast<std::size_t>(n));
        if (keepGoing && !keepGoing(std::int64_t(n))) {
            return std::nullopt;
        }
    }
    return digest.finish();
}

QByteArray ChecksumFile::line(const std::string& hexDigest, const QByteArray& fileName) {
    QByteArray out;
    if (fileName.contains('\n')) {
        QByteArray escaped = fileName;
        escaped.replace('\\', "\\\\").replace('\n', "\\n");
        out = '\\' + QByteArray::fromStdString(hexDigest) + " *" + escaped;
    } else {
        out = QByteArray::fromStdString(hexDigest) + " *" + fileName;
    }
    return out + "\r\n";
}

std::optional<QString>
ChecksumFile::write(const QString& path, int type,
                    const std::function<bool(std::int64_t bytes)>& keepGoing) {
    const ChecksumType& checksum = checksumType(type);
    const std::optional<std::vector<std::uint8_t>> digest =
        digestOf(path, checksum.digest, keepGoing);
    if (!digest) {
        return std::nullopt;
    }
    // By bytes: names that are not UTF-8 keep their own checksum file names.
    const QString target = path + QLatin1String(checksum.extension);
    const platform::Path targetPath = platform::Path::fromString(target);
    // Written beside the name and renamed over it: a symbolic link at the name is replaced,
    // never followed, and a failure leaves the old checksum file as it was.
    platform::ReplacementFile file;
    if (const int error = file.create(targetPath, 0666); error != 0) {
        fail("Cannot write \"%1\"", target, error);
    }
    const QByteArray text = line(crypto::toHex(*digest), platform::Path::fromString(path).name());
    if (const int error = file.write(text); error != 0) {
        fail("Cannot write \"%1\"", target, error);
    }
    if (const int error = file.commit(); error != 0) {
        fail("Cannot write \"%1\"", target, error);
    }
    return target;
}

} // namespace checksum
