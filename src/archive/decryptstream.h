#pragma once
#include "archive/cryptstream.h"

#include <functional>

// Decrypts an entry's data as it is read. Created over the entry's stored data; with a
// password it reads and checks the encryption header at once.
class TDecryptStream : public TCryptStream {
public:
    // Shows "Invalid password!" and "No password!"; the stream goes on after them.
    using WarningHandler = std::function<void(const QString& text)>;

    TDecryptStream(archive::Stream& AStream, const QString& APassword,
                   const archive::ZipHeader& AZipHeader, WarningHandler warning = {});

    std::int64_t read(void* buffer, std::int64_t count) override;
    // Positions count in the entry's data after the encryption header. Going back starts
    // the decryption again from the header; going forward reads and drops the bytes between.
    std::int64_t seek(std::int64_t offset, Origin origin) override;

protected:
    void ProcessHeader() override;

private:
    std::int64_t dataPosition();
    void restart();

    WarningHandler warning_;
    bool keyed_ = false;
    bool checked_ = false; // the header has been checked once; a restart does not warn again
};
