#pragma once
// The one reader of folders: all names of a folder, read at once with getdents64 straight
// into one buffer. The panel listing, the walker and the file operation engine read through
// it, so they agree on what a folder holds and share one fast path.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class FolderNames {
public:
    struct Options {
        bool hidden = true;  // names beginning with "."
        bool dotDot = false; // ".." as a name ("." never)
        // Bytes to make room for at once: the folder's own st_size hints at how much its names
        // take, and growing by doubling would copy a large folder's names several times.
        std::size_t sizeHint = 0;
    };

    // Reads every name of the folder open as fd (a descriptor not read from before). Returns 0 or
    // an errno value (then nothing is held).
    int read(int fd, const Options& options);
    int read(int fd) { return read(fd, Options()); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const char* name(std::size_t index) const { return storage_.get() + entries_[index].offset; }
    // The d_type the folder reported (DT_UNKNOWN where the file system does not say).
    unsigned char type(std::size_t index) const { return entries_[index].type; }

    // In byte order of the names.
    void sortByName();
    // The entries that are not folders first, then the folders, each group in its order; an
    // entry whose type the folder did not report is looked at in the folder open as fd.
    void foldersLast(int fd);

private:
    struct Entry {
        std::uint32_t offset; // of the name in storage_
        unsigned char type;
    };
    void reserve(std::size_t bytes);

    // The raw records as getdents64 wrote them; the names are NUL-terminated inside them.
    std::unique_ptr<char[]> storage_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::vector<Entry> entries_;
};

} // namespace platform
