#include "archive/checksumfile.h"
#include "platform/textdecoding.h"

#include "archive/checksumtype.h"
#include "archive/uniquefd.h"
#include "archive/ziperror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace archive {

namespace {

constexpr std::size_t blockSize = 1024 * 1024;
// Files from this size on are read ahead on a second thread.
constexpr off_t readAheadFrom = 8 * 1024 * 1024;

// Reads a file block by block on a second thread, so that the digest never waits for the copy
// out of the page cache. next() hands out one block at a time; it stays valid until the next
// call.
class ReadAhead {
public:
    explicit ReadAhead(int fd) : m_fd(fd) {
        for (auto& buffer : m_buffers) {
            buffer = std::make_unique_for_overwrite<char[]>(blockSize);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~ReadAhead() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next block, or an empty one at the end; throws the read's errno as a negative size.
    std::pair<const char*, ssize_t> next() {
        std::unique_lock lock(m_mutex);
        if (m_holding) {
            ++m_taken;
            m_holding = false;
            m_changed.notify_all();
        }
        m_changed.wait(lock, [this] { return m_filled > m_taken || m_done; });
        if (m_filled > m_taken) {
            m_holding = true;
            const std::size_t slot = m_taken % slots;
            return {m_buffers[slot].get(), m_sizes[slot]};
        }
        return {nullptr, m_error != 0 ? -m_error : 0};
    }

private:
    static constexpr std::size_t slots = 4;

    void run() {
        for (;;) {
            std::size_t slot = 0;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_filled - m_taken < slots || m_stop; });
                if (m_stop) {
                    return;
                }
                slot = m_filled % slots;
            }
            ssize_t n = 0;
            do {
                n = ::read(m_fd, m_buffers[slot].get(), blockSize);
            } while (n < 0 && errno == EINTR);
            const std::lock_guard lock(m_mutex);
            if (n <= 0) {
                m_error = n < 0 ? errno : 0;
                m_done = true;
                m_changed.notify_all();
                return;
            }
            m_sizes[slot] = n;
            ++m_filled;
            m_changed.notify_all();
        }
    }

    const int m_fd;
    std::unique_ptr<char[]> m_buffers[slots];
    ssize_t m_sizes[slots] = {};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_filled = 0; // blocks read so far
    std::size_t m_taken = 0;  // blocks handed out and given back
    bool m_holding = false;
    bool m_done = false;
    bool m_stop = false;
    int m_error = 0;
    std::thread m_thread;
};

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
    throw ChecksumError(
        QStringLiteral("%1 \"%2\"\r%3").arg(what, path, ZipError(QString(), error).systemText()));
}

} // namespace

std::optional<std::vector<std::uint8_t>>
ChecksumFile::digestOf(const QString& path, crypto::DigestType type,
                       const std::function<bool()>& keepGoing) {
    const QByteArray native = platform::fileNameToBytes(path);
    const UniqueFd fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        fail(QStringLiteral("Cannot read"), path, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        fail(QStringLiteral("Cannot read"), path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        fail(QStringLiteral("Cannot read"), path, EINVAL);
    }
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    crypto::Digest digest(type);
    if (st.st_size >= readAheadFrom) {
        ReadAhead reader(fd.get());
        for (;;) {
            const auto [data, n] = reader.next();
            if (n < 0) {
                fail(QStringLiteral("Cannot read"), path, static_cast<int>(-n));
            }
            if (n == 0) {
                return digest.finish();
            }
            digest.update(data, static_cast<std::size_t>(n));
            if (keepGoing && !keepGoing()) {
                return std::nullopt;
            }
        }
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(blockSize);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.get(), blockSize);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(QStringLiteral("Cannot read"), path, errno);
        }
        if (n == 0) {
            break;
        }
        digest.update(buffer.get(), static_cast<std::size_t>(n));
        if (keepGoing && !keepGoing()) {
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

std::optional<QString> ChecksumFile::write(const QString& path, int type,
                                           const std::function<bool()>& keepGoing) {
    const ChecksumType& checksum = checksumType(type);
    const std::optional<std::vector<std::uint8_t>> digest =
        digestOf(path, checksum.digest, keepGoing);
    if (!digest) {
        return std::nullopt;
    }
    const QString target = path + QLatin1String(checksum.extension);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ChecksumError(
            QStringLiteral("Cannot write \"%1\"\r%2").arg(target, file.errorString()));
    }
    file.write(line(crypto::toHex(*digest), platform::fileNameToBytes(QFileInfo(path).fileName())));
    if (!file.commit()) {
        throw ChecksumError(
            QStringLiteral("Cannot write \"%1\"\r%2").arg(target, file.errorString()));
    }
    return target;
}

} // namespace archive
