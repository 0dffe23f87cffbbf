#pragma once
#include "archive/memorystream.h"
#include "archive/zipheader.h"

#include <QString>

// Collects an entry's whole content in memory: the encryption header needs the CRC-32 of
// the content before the first encrypted byte is written. finish() then marks the entry as
// encrypted and writes header and compressed data, encrypted, to the archive.
class TEncryptedZCompressionStream : public archive::MemoryStream {
public:
    // The header's uncompressed size, when known, is taken as the size to expect.
    TEncryptedZCompressionStream(archive::Stream& ATarget, const QString& APassword,
                                 archive::ZipHeader& AZipHeader);

    void finish() override;

    archive::Stream& Target() const { return *target_; }

private:
    QString password_;
    archive::Stream* target_; // not owned
    archive::ZipHeader& zipHeader_;
};
