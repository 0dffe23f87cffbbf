#pragma once
#include "archive/stream.h"
#include "platform/uniquefd.h"

#include <QByteArray>

namespace archive {

// A file on disk, read or written without a buffer of its own: the layers above it move
// large blocks.
class FileStream : public Stream {
public:
    enum class Mode {
        Read,      // an existing file, read only
        CreateNew, // a new file that must not exist yet, write only
    };

    // path is the file's name in the file system's own bytes. Reading accepts only regular
    // files, so that a pipe or a device never blocks the caller.
    FileStream(const QByteArray& path, Mode mode);
    // Reads the file name in the folder open as folderFd (a walk's item), without following
    // a link; path is the full path, for messages.
    FileStream(int folderFd, const char* name, const QByteArray& path);
    // Takes over an open descriptor.
    FileStream(platform::UniqueFd fd, const QByteArray& path);

    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t write(const void* buffer, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, Origin origin) override;

    // Closes the file, reporting a failure that only the close shows (full disk on some file
    // systems).
    void close();

    int handle() const { return fd_.get(); }
    const QByteArray& path() const { return path_; }

private:
    void open(int folderFd, const char* name, Mode mode);

    QByteArray path_;
    platform::UniqueFd fd_;
};

} // namespace archive
