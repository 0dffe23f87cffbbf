#include "viewer/quickviewloader.h"

#include "viewer/pictureloader.h"
#include "viewer/textloader.h"
#include "viewer/viewedfile.h"
#include "viewer/viewmode.h"

#include "platform/formats.h"
#include "platform/texts.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {

namespace {

constexpr qint64 Chunk = qint64(256) << 10;

// The first bytes of the file, up to the limit; nothing with stopped set when the cursor
// moved on.
QuickViewLoader::Result readStart(const QString& path, const std::atomic<bool>* stop) {
    QuickViewLoader::Result result;
    int error = 0;
    const platform::UniqueFd fd = ViewedFile::open(path, &error);
    if (!fd.valid()) {
        result.message = ViewedFile::errorText(error);
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.message = ViewedFile::errorText(errno);
        return result;
    }
    result.fileSize = st.st_size;
    QByteArray bytes;
    while (bytes.size() < QuickViewLoader::ReadLimit) {
        if (stop != nullptr && stop->load()) {
            result.stopped = true;
            return result;
        }
        const qsizetype at = bytes.size();
        const qint64 wanted = std::min(Chunk, QuickViewLoader::ReadLimit - at);
        bytes.resize(at + wanted);
        const ssize_t n = ::read(fd.get(), bytes.data() + at, std::size_t(wanted));
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) {
            result.message = ViewedFile::errorText(errno);
            return result;
        }
        bytes.resize(at + n);
        if (n == 0) {
            break;
        }
    }
    // A file that grew or says it has no size (/proc) counts what was read.
    result.fileSize = std::max<qint64>(result.fileSize, bytes.size());
    result.partial = bytes.size() < result.fileSize;
    result.bytes = std::move(bytes);
    result.kind = QuickViewLoader::Result::Kind::Hex;
    return result;
}

} // namespace

QuickViewLoader::Result QuickViewLoader::load(const QString& path, QSize box,
                                              const std::atomic<bool>* stop) {
    const ViewMode mode = modeForPath(path);
    if (mode == ViewMode::Picture) {
        PictureLoader::Result picture = PictureLoader::load(path, box, QSize());
        if (picture.status == PictureLoader::Status::Decoded) {
            Result result;
            result.kind = Result::Kind::Picture;
            result.image = std::move(picture.image);
            result.layout = picture.layout;
            result.pictureSize = picture.size;
            result.fileSize = picture.fileSize;
            return result;
        }
        if (picture.status == PictureLoader::Status::Missing) {
            Result result;
            result.message = picture.error;
            return result;
        }
        // No picture after all: its bytes, as the viewer shows them then.
    }
    Result result = readStart(path, stop);
    if (result.kind == Result::Kind::Hex && mode == ViewMode::Text) {
        result.kind = Result::Kind::Text;
        result.text = std::make_shared<TextDocument>(
            TextLoader::decode(result.bytes, TextLoader::Decoding::Default));
        result.bytes.clear();
    }
    return result;
}

QString QuickViewLoader::caption(const QString& path, const Result& result,
                                 const platform::Texts& texts) {
    QString name = path.section(QLatin1Char('/'), -1);
    switch (result.kind) {
    case Result::Kind::Picture:
        return name +
               QStringLiteral("   %1 x %2 px, ")
                   .arg(result.pictureSize.width())
                   .arg(result.pictureSize.height()) +
               texts.size(std::uint64_t(result.fileSize));
    case Result::Kind::Text:
    case Result::Kind::Hex:
        if (result.partial) {
            return name + QStringLiteral("   ") +
                   texts.text("the first %1 of %2; F3 shows all of it")
                       .arg(texts.size(std::uint64_t(ReadLimit)),
                            texts.size(std::uint64_t(result.fileSize)));
        }
        return name + QStringLiteral("   ") + texts.size(std::uint64_t(result.fileSize));
    case Result::Kind::Message:
        break;
    }
    return name;
}

} // namespace viewer
