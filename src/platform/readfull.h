#pragma once
// Reading a whole block from a file, however the system splits the read.
#include <cstddef>
#include <sys/types.h>

namespace platform {

// Reads until size bytes are in buffer or the file ends; returns the count, or -1 with errno
// set. An interrupted read is taken up again.
ssize_t readFull(int fd, void* buffer, std::size_t size);

} // namespace platform
