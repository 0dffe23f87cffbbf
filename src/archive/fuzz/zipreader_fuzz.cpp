// Feeds arbitrary bytes to the zip reader: the central directory, names, the local headers,
// decryption and decompression of every entry. Anything but a ZipError is a finding.
#include "archive/encryptedzipfile.h"
#include "archive/memorystream.h"
#include "archive/ziperror.h"
#include "archive/zipnames.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    archive::MemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    try {
        TEncryptedZipFile zip(QStringLiteral("secret"));
        zip.open(stream, archive::ZipFile::OpenMode::Read);
        for (int i = 0; i < zip.count() && i < 32; ++i) {
            const archive::ZipHeader& header = zip.header(i);
            (void)zip.fileName(i);
            (void)archive::entryPathComponents(header);
            (void)archive::isFolderEntry(header);
            (void)header.modified();
            try {
                zip.read(i, [](const char*, std::size_t) {});
            } catch (const archive::ZipError&) {
            }
        }
    } catch (const archive::ZipError&) {
    }
    return 0;
}
