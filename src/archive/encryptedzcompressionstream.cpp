#include "archive/encryptedzcompressionstream.h"

#include "archive/deflatestream.h"
#include "archive/encryptstream.h"
#include "archive/ziperror.h"

#include <new>
#include <zlib.h>

TEncryptedZCompressionStream::TEncryptedZCompressionStream(archive::Stream& ATarget,
                                                           const QString& APassword,
                                                           archive::ZipHeader& AZipHeader)
    : password_(APassword), target_(&ATarget), zipHeader_(AZipHeader) {
    try {
        reserve(static_cast<std::size_t>(AZipHeader.uncompressedSize));
    } catch (const std::bad_alloc&) {
        throw archive::ZipError(QStringLiteral("Not enough memory to encrypt a file of %1 bytes")
                                    .arg(AZipHeader.uncompressedSize),
                                ENOMEM);
    } catch (const std::length_error&) {
        throw archive::ZipError(QStringLiteral("Not enough memory to encrypt a file of %1 bytes")
                                    .arg(AZipHeader.uncompressedSize),
                                ENOMEM);
    }
}

void TEncryptedZCompressionStream::finish() {
    zipHeader_.flag |= archive::zipflag::Encrypted;
    zipHeader_.crc32 =
        static_cast<std::uint32_t>(crc32_z(crc32(0, nullptr, 0), data().data(), data().size()));
    {
        TEncryptStream encrypt(*target_, password_, zipHeader_);
        archive::DeflateStream deflate(encrypt);
        deflate.write(data().data(), static_cast<std::int64_t>(data().size()));
        deflate.finish();
    }
    // The zip file puts in the CRC it computed itself.
    zipHeader_.crc32 = 0;
    clear();
}
