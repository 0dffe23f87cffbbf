#pragma once
#include "archive/cryptstream.h"

// Encrypts what is written to it onto the underlying stream; created over the position where
// the entry's data starts, it writes the encryption header at once. The header's CRC must be
// known by then.
class TEncryptStream : public TCryptStream {
public:
    TEncryptStream(archive::Stream& AStream, const QString& APassword,
                   const archive::ZipHeader& AZipHeader);

    std::int64_t write(const void* buffer, std::int64_t count) override;

protected:
    void ProcessHeader() override;
};
