#pragma once
#include "archive/deflatestream.h"
#include "archive/encryptstream.h"
#include "archive/zipheader.h"

#include <QString>
#include <optional>

// Compresses an entry's content with raw Deflate and encrypts it on the way to the archive,
// block by block: the zip file hands it the header with the CRC-32 of the content already in
// place (from a first pass over the file), which the encryption header's check byte needs.
// The entry is marked as encrypted at once.
class TEncryptedZCompressionStream : public archive::Stream {
public:
    TEncryptedZCompressionStream(archive::Stream& ATarget, const QString& APassword,
                                 archive::ZipHeader& AZipHeader);

    std::int64_t write(const void* buffer, std::int64_t count) override;
    void finish() override;

    archive::Stream& Target() const { return *target_; }

private:
    archive::Stream* target_; // not owned
    std::optional<TEncryptStream> encrypt_;
    std::optional<archive::DeflateStream> deflate_;
};
