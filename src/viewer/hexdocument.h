#pragma once
// A file shown as lines of 16 bytes, never read into memory: the file is mapped read-only in a
// window that starts up to 2 GiB before the line needed and is moved only when a line 4 GiB
// or more past its start (or before it) is needed. Only the lines asked for are formatted, so
// the cost does not depend on the file's size.
//
// The window keeps its rules (where it starts, when it moves, and that the lines of a window
// that cannot be mapped stay empty while the error is reported), but the bytes of the lines
// are read from its file range with pread rather than by touching the mapping: the first
// touch of a page far inside a freshly mapped window of gigabytes costs the kernel new page
// tables (tens of microseconds, more under a hypervisor), and tearing them down again costs
// TLB flushes, while a pread of one screen costs one system call. A file cut short since it
// was opened then gives short reads, never SIGBUS.
#include "platform/uniquefd.h"

#include <QString>
#include <QtGlobal>
#include <array>

namespace viewer {

class HexDocument {
public:
    static constexpr qint64 SizeLimit = qint64(1) << 39; // 512 GiB: larger files are not shown
    static constexpr qint64 WindowReach = qint64(1) << 32;
    static constexpr qint64 WindowLead = qint64(1) << 31;

    HexDocument();
    ~HexDocument();
    HexDocument(const HexDocument&) = delete;
    HexDocument& operator=(const HexDocument&) = delete;

    // Closes what was open, then opens path. Returns 0 or an errno value: ENOENT for an empty
    // path, EFBIG for a file of SizeLimit bytes or more (its size is still known), or what
    // opening gave (ViewedFile::NotRegularFile included). An empty file opens without a
    // mapping and shows no lines.
    int open(const QString& path);
    void close();

    // The size when the file was opened; 0 when nothing is open.
    qint64 fileSize() const { return size_; }
    // fileSize / 16: the whole lines, also the index of the last line when the size is not a
    // multiple of 16.
    qint64 maxOffset() const { return size_ / 16; }
    // Index of the last line, -1 when there is none.
    qint64 lastLine() const { return size_ % 16 == 0 ? size_ / 16 - 1 : size_ / 16; }
    // Lines can be read: the file is open and not empty.
    bool mapped() const { return fd_.valid(); }

    // Line n as the view shows it; empty when the line does not exist, nothing is mapped, or
    // its bytes cannot be read (the file was cut short since it was opened). A line asked for
    // right after the one before it comes from the block read for that one, so a screen drawn
    // from top to bottom costs one read; any other line is read afresh, so every redraw shows
    // the file as it is now.
    QString lineText(qint64 line);
    // How many reads lines have cost since the file was opened.
    int reads() const { return reads_; }

    // File offset where the mapped window starts, -1 without a window.
    qint64 windowOffset() const { return window_ ? windowOffset_ : -1; }
    // How many windows were mapped since the file was opened.
    int windowsMapped() const { return windowsMapped_; }
    // The errno of a window that could not be mapped since the last call, then 0.
    int takeMapError();

    // Page size; tests set others to check the rounding.
    void setGranularity(qint64 granularity) { granularity_ = granularity; }
    // Where the window for byte offset p starts.
    static qint64 windowBase(qint64 p, qint64 granularity);
    // One line: its offset, the count bytes (at most 16) in hexadecimal, then as characters.
    static QString formatLine(qint64 line, qint64 fileSize, const unsigned char* bytes, int count);

private:
    static constexpr int BlockSize = 4096;

    bool ensureWindow(qint64 p);
    void unmapWindow();
    // The count bytes of the line at offset p, or nullptr when they cannot all be read.
    const unsigned char* lineBytes(qint64 line, qint64 p, int count);

    platform::UniqueFd fd_;
    qint64 size_ = 0;
    qint64 granularity_;
    const unsigned char* window_ = nullptr;
    qint64 windowOffset_ = 0;
    qint64 windowLength_ = 0;
    int windowsMapped_ = 0;
    int mapError_ = 0;
    qint64 failedBase_ = -1; // a window that failed is not tried again until another is needed
    // The bytes read from blockStart_ on for the line asked for last (lastLine_).
    std::array<unsigned char, BlockSize> block_;
    qint64 blockStart_ = -1;
    qint64 blockLength_ = 0;
    qint64 lastLine_ = -1;
    int reads_ = 0;
};

} // namespace viewer
