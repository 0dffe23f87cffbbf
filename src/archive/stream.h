#pragma once
#include <cstdint>

namespace archive {

// A byte stream of the zip container: archives, entry data and the layers that compress,
// decompress, encrypt and decrypt it. Errors are thrown as ZipError.
class Stream {
public:
    enum class Origin { Begin, Current, End };

    Stream() = default;
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reads up to count bytes and returns how many were read; 0 only at the end.
    virtual std::int64_t read(void* buffer, std::int64_t count);
    // Writes all count bytes (or throws) and returns count.
    virtual std::int64_t write(const void* buffer, std::int64_t count);
    // Moves the position and returns the new one.
    virtual std::int64_t seek(std::int64_t offset, Origin origin);
    // Pushes out what a layer still holds; called once when all data has been written and
    // before the stream is freed. Destructors never write, so an abandoned stream stays quiet.
    virtual void finish();

    std::int64_t position() { return seek(0, Origin::Current); }
    // Reads exactly count bytes or throws.
    void readExact(void* buffer, std::int64_t count);

protected:
    [[noreturn]] static void invalidOperation();
};

} // namespace archive
