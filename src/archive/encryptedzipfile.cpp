#include "archive/encryptedzipfile.h"

#include "archive/decryptstream.h"
#include "archive/deflatestream.h"
#include "archive/encryptedzcompressionstream.h"
#include "archive/inflatestream.h"
#include "archive/passthroughstream.h"

#include <mutex>

using archive::Stream;
using archive::ZipFile;
using archive::ZipHeader;

namespace {

// The decrypting layer for an encrypted entry of a TEncryptedZipFile, else nothing.
std::unique_ptr<Stream> decryptionFor(Stream& source, ZipFile& zip, const ZipHeader& header) {
    auto* encrypted = dynamic_cast<TEncryptedZipFile*>(&zip);
    if (!(header.flag & archive::zipflag::Encrypted) || !encrypted) {
        return nullptr;
    }
    return std::make_unique<TDecryptStream>(source, encrypted->Password(), header,
                                            encrypted->warningHandler());
}

std::unique_ptr<Stream> compressDeflate(Stream& target, ZipFile& zip, ZipHeader& header) {
    if (TEncryptedZipFile::HasPassword(&zip)) {
        return std::make_unique<TEncryptedZCompressionStream>(
            target, static_cast<TEncryptedZipFile&>(zip).Password(), header);
    }
    return std::make_unique<archive::DeflateStream>(target);
}

std::unique_ptr<Stream> decompressDeflate(Stream& source, ZipFile& zip, const ZipHeader& header) {
    if (zip.decompressHook()) {
        return zip.decompressHook()(source, zip, header);
    }
    if (auto decrypt = decryptionFor(source, zip, header)) {
        return std::make_unique<archive::InflateStream>(std::move(decrypt));
    }
    return std::make_unique<archive::InflateStream>(source);
}

// Other zip tools store small and incompressible files with encryption too; such entries are
// decrypted the same way. Stored entries are written without encryption.
std::unique_ptr<Stream> compressStored(Stream& target, ZipFile&, ZipHeader&) {
    return std::make_unique<archive::PassThroughStream>(target);
}

std::unique_ptr<Stream> decompressStored(Stream& source, ZipFile& zip, const ZipHeader& header) {
    if (zip.decompressHook()) {
        return zip.decompressHook()(source, zip, header);
    }
    if (auto decrypt = decryptionFor(source, zip, header)) {
        return decrypt;
    }
    return std::make_unique<archive::PassThroughStream>(source);
}

// Installed at process start, so that every zip file of the process passes through them.
const bool registeredAtStart = (TEncryptedZipFile::registerHandlers(), true);

} // namespace

void TEncryptedZipFile::registerHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        ZipFile::registerCompressionHandler(archive::zipmethod::Deflate, compressDeflate,
                                            decompressDeflate);
        ZipFile::registerCompressionHandler(archive::zipmethod::Stored, compressStored,
                                            decompressStored);
    });
}

TEncryptedZipFile::TEncryptedZipFile(const QString& APassword) : password_(APassword) {
    registerHandlers();
    (void)registeredAtStart;
}

bool TEncryptedZipFile::HasPassword(const ZipFile* zipFile) {
    const auto* encrypted = dynamic_cast<const TEncryptedZipFile*>(zipFile);
    return encrypted && !encrypted->Password().isEmpty();
}

bool TEncryptedZipFile::needsCrcFirst(const ZipHeader& header) const {
    return !password_.isEmpty() && header.compressionMethod == archive::zipmethod::Deflate;
}
