#include "archive/encryptstream.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t piece = 65536;

} // namespace

TEncryptStream::TEncryptStream(archive::Stream& AStream, const QString& APassword,
                               const archive::ZipHeader& AZipHeader)
    : TCryptStream(AStream, APassword, AZipHeader) {
    cryptor_->InitKeys(password_);
    ProcessHeader();
}

void TEncryptStream::ProcessHeader() {
    quint32 random[HeaderSize / 4];
    QRandomGenerator::system()->fillRange(random);
    std::uint8_t header[HeaderSize];
    std::memcpy(header, random, HeaderSize);
    header[HeaderSize - 1] = static_cast<std::uint8_t>(zipHeader_.crc32 >> 24);
    write(header, HeaderSize);
}

std::int64_t TEncryptStream::write(const void* buffer, std::int64_t count) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::min(count, piece)));
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t n = std::min(count - done, piece);
        std::memcpy(out.data(), in + done, static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) {
            cryptor_->EncryptByte(out[static_cast<std::size_t>(i)]);
        }
        stream_->write(out.data(), n);
        done += n;
    }
    return count;
}
