#include "viewer/bytesource.h"

#include "viewer/viewedfile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {

namespace {

class FileSource : public ByteSource {
public:
    FileSource(platform::UniqueFd fd, qint64 size) : fd_(std::move(fd)), size_(size) {}
    qint64 size() const override { return size_; }
    bool read(qint64 offset, void* to, qint64 count) const override {
        if (offset < 0 || count < 0 || offset > size_ || count > size_ - offset) {
            return false;
        }
        auto* out = static_cast<char*>(to);
        while (count > 0) {
            const ssize_t n = ::pread(fd_.get(), out, std::size_t(count), off_t(offset));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            out += n;
            offset += n;
            count -= n;
        }
        return true;
    }

private:
    platform::UniqueFd fd_;
    qint64 size_;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(QByteArray bytes) : bytes_(std::move(bytes)) {}
    qint64 size() const override { return bytes_.size(); }
    bool read(qint64 offset, void* to, qint64 count) const override {
        if (offset < 0 || count < 0 || offset > bytes_.size() || count > bytes_.size() - offset) {
            return false;
        }
        if (count > 0) {
            std::memcpy(to, bytes_.constData() + offset, std::size_t(count));
        }
        return true;
    }

private:
    QByteArray bytes_;
};

} // namespace

QByteArray ByteSource::bytes(qint64 offset, qint64 count) const {
    if (count <= 0 || offset < 0 || offset > size() || count > size() - offset) {
        return QByteArray();
    }
    QByteArray out(qsizetype(count), Qt::Uninitialized);
    if (!read(offset, out.data(), count)) {
        return QByteArray();
    }
    return out;
}

std::shared_ptr<const ByteSource> ByteSource::file(const QString& path, int* error) {
    int openError = 0;
    platform::UniqueFd fd = ViewedFile::open(path, &openError);
    if (error) {
        *error = openError;
    }
    if (!fd.valid()) {
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        if (error) {
            *error = errno;
        }
        return nullptr;
    }
    return std::make_shared<FileSource>(std::move(fd), qint64(st.st_size));
}

std::shared_ptr<const ByteSource> ByteSource::memory(QByteArray bytes) {
    return std::make_shared<MemorySource>(std::move(bytes));
}

} // namespace viewer
