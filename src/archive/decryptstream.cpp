#include "archive/decryptstream.h"

#include "archive/ziperror.h"
#include "platform/texts.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::int64_t skipPiece = 61440;

} // namespace

TDecryptStream::TDecryptStream(archive::Stream& AStream, const QString& APassword,
                               const archive::ZipHeader& AZipHeader, WarningHandler warning)
    : TCryptStream(AStream, APassword, AZipHeader), warning_(std::move(warning)) {
    if (password_.isEmpty()) {
        if (warning_) {
            warning_(platform::Texts::current().text("No password!"));
        }
        return;
    }
    keyed_ = true;
    cryptor_->InitKeys(password_);
    ProcessHeader();
}

void TDecryptStream::ProcessHeader() {
    if (zipHeader_.compressedSize < static_cast<std::uint64_t>(HeaderSize)) {
        throw archive::ZipError(
            platform::Texts::current().text("The encryption header is missing"));
    }
    streamSize_ = static_cast<std::int64_t>(zipHeader_.compressedSize) - HeaderSize;
    std::uint8_t header[HeaderSize];
    readExact(header, HeaderSize);
    // With a data descriptor the writer did not know the CRC yet and checks the time instead.
    const std::uint8_t check = (zipHeader_.flag & archive::zipflag::DataDescriptor)
                                   ? static_cast<std::uint8_t>(zipHeader_.modifiedTime >> 8)
                                   : static_cast<std::uint8_t>(zipHeader_.crc32 >> 24);
    if (header[HeaderSize - 1] != check && !checked_ && warning_) {
        warning_(platform::Texts::current().text("Invalid password!"));
    }
    checked_ = true;
}

std::int64_t TDecryptStream::read(void* buffer, std::int64_t count) {
    const std::int64_t n = stream_->read(buffer, count);
    if (keyed_) {
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        for (std::int64_t i = 0; i < n; ++i) {
            cryptor_->DecryptByte(bytes[i]);
        }
    }
    return n;
}

std::int64_t TDecryptStream::dataPosition() {
    return stream_->position() - streamStart_ - (keyed_ ? HeaderSize : 0);
}

void TDecryptStream::restart() {
    stream_->seek(streamStart_, Origin::Begin);
    if (keyed_) {
        cryptor_->InitKeys(password_);
        ProcessHeader();
    }
}

std::int64_t TDecryptStream::seek(std::int64_t offset, Origin origin) {
    if (offset == 0 && origin == Origin::Current) {
        return dataPosition();
    }
    std::int64_t current = dataPosition();
    const std::int64_t target = origin == Origin::Begin     ? offset
                                : origin == Origin::Current ? current + offset
                                                            : streamSize_ + offset;
    if (target < 0) {
        throw archive::ZipError(
            platform::Texts::current().text("Seek before the start of the data"));
    }
    if (target < current) {
        restart();
        current = 0;
    }
    std::vector<char> scratch(
        static_cast<std::size_t>(std::min(skipPiece, std::max<std::int64_t>(target - current, 1))));
    while (current < target) {
        const std::int64_t n =
            read(scratch.data(), std::min<std::int64_t>(skipPiece, target - current));
        if (n <= 0) {
            break;
        }
        current += n;
    }
    return dataPosition();
}
