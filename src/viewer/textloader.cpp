#include "viewer/textloader.h"

#include "platform/textdecoding.h"
#include "viewer/viewedfile.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {

QString TextLoader::decode(const QByteArray& bytes, Decoding decoding) {
    if (decoding == Decoding::Utf8) {
        return QString::fromUtf8(bytes);
    }
    return platform::decodeText(bytes);
}

TextLoader::Result TextLoader::load(const QString& path, Decoding decoding,
                                    const std::atomic<bool>* stop) {
    Result result;
    platform::UniqueFd fd = ViewedFile::open(path, &result.error);
    if (!fd.valid()) {
        return result;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        result.error = errno;
        return result;
    }
    if (st.st_size > SizeLimit) {
        result.error = EFBIG;
        return result;
    }
    // Read into a buffer of the size the file has; should it grow meanwhile, what is there up
    // to the limit is taken.
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    constexpr qsizetype chunk = 4 << 20;
    while (true) {
        if (stop && stop->load()) {
            result.error = ECANCELED;
            return result;
        }
        if (filled == bytes.size()) {
            // A small read first, so a file that did not grow costs no second buffer.
            char probe[65536];
            const ssize_t n = ::read(fd.get(), probe, sizeof probe);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0 || bytes.size() >= SizeLimit) {
                break;
            }
            bytes.append(probe, std::min<qsizetype>(n, SizeLimit - bytes.size()));
            filled = bytes.size();
            bytes.resize(std::min(bytes.size() + chunk, SizeLimit));
            continue;
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled,
                                 std::size_t(std::min(chunk, bytes.size() - filled)));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = errno;
            return result;
        }
        if (n == 0) {
            break;
        }
        filled += n;
    }
    bytes.truncate(filled);
    fd.reset();
    QString text = decode(bytes, decoding);
    bytes = QByteArray();
    if (stop && stop->load()) {
        result.error = ECANCELED;
        return result;
    }
    result.document = std::make_shared<TextDocument>(std::move(text));
    return result;
}

} // namespace viewer
