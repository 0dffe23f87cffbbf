#pragma once
#include "archive/cryptor.h"
#include "archive/stream.h"
#include "archive/zipheader.h"

#include <QString>
#include <memory>

// A stream layer of the traditional zip encryption over the data of one archive entry. Read,
// write and seek are invalid here (the base stream raises "Invalid Stream operation!");
// the decrypting and encrypting layers give the ones that make sense.
class TCryptStream : public archive::Stream {
public:
    // The entry's 12-byte encryption header is counted in the header's compressed size.
    static constexpr std::int64_t HeaderSize = 12;

    TCryptStream(archive::Stream& AStream, const QString& APassword,
                 const archive::ZipHeader& AZipHeader);

protected:
    // Reads and checks, or writes, the encryption header.
    virtual void ProcessHeader() = 0;

    std::unique_ptr<TCryptor> cryptor_;
    QString password_;
    archive::Stream* stream_;     // not owned
    std::int64_t streamStart_;    // where the encryption header starts
    std::int64_t streamSize_ = 0; // size of the entry data after the encryption header
    archive::ZipHeader zipHeader_;
};
