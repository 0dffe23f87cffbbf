#pragma once
// A file shown as lines of 16 bytes, never read into memory: only the lines asked for are read
// and formatted, so the cost does not depend on the file's size.
//
// The bytes are read with one pread per screen, not from a mapping of the file: the first
// touch of a page far inside a mapping of gigabytes costs the kernel new page tables (tens of
// microseconds, more under a hypervisor), and moving a mapping along a file of hundreds of
// gigabytes costs an munmap and an mmap per move, while a pread of one screen costs one system
// call wherever the screen is. A file cut short since it was opened gives short reads, never
// SIGBUS; a part that cannot be read is reported once, and its lines stay empty.
#include "platform/uniquefd.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>

namespace viewer {

class HexDocument {
public:
    static constexpr qint64 SizeLimit = qint64(1) << 39; // 512 GiB: larger files are not shown
    // A file that says it has no size but has content is shown up to this many bytes.
    static constexpr qint64 ContentsLimit = 16 * 1024 * 1024;

    HexDocument() = default;
    ~HexDocument();
    HexDocument(const HexDocument&) = delete;
    HexDocument& operator=(const HexDocument&) = delete;

    // Closes what was open, then opens path. Returns 0 or an errno value: ENOENT for an empty
    // path, EFBIG for a file of SizeLimit bytes or more (its size is still known), or what
    // opening gave (ViewedFile::NotRegularFile included). An empty file shows no lines; a
    // file of size 0 that has content when read (/proc/self/maps) shows that content, read
    // once up to ContentsLimit, and fileSize() is its length.
    int open(const QString& path);
    // Shows bytes read elsewhere (the quick view reads the start of a file on a worker) as
    // the content of a file of their size.
    void openBytes(QByteArray bytes);
    void close();

    // The size when the file was opened; 0 when nothing is open.
    qint64 fileSize() const { return size_; }
    // fileSize / 16: the whole lines, also the index of the last line when the size is not a
    // multiple of 16.
    qint64 maxOffset() const { return size_ / 16; }
    // Index of the last line, -1 when there is none.
    qint64 lastLine() const { return size_ % 16 == 0 ? size_ / 16 - 1 : size_ / 16; }
    // Lines can be read: the file is open and not empty.
    bool readable() const { return fd_.valid() || !contents_.isEmpty(); }

    // Line n as the view shows it; empty when the line does not exist, nothing is open, or
    // its bytes cannot be read (the file was cut short since it was opened). A line asked for
    // right after the one before it comes from the block read for that one, so a screen drawn
    // from top to bottom costs one read; any other line is read afresh, so every redraw shows
    // the file as it is now.
    QString lineText(qint64 line);
    // How many reads lines have cost since the file was opened.
    int reads() const { return reads_; }

    // The errno of a read that failed since the last call (not a file cut short), then 0.
    int takeReadError();
    // One line: its offset, the count bytes (at most 16) in hexadecimal, then as characters.
    static QString formatLine(qint64 line, qint64 fileSize, const unsigned char* bytes, int count);

private:
    static constexpr int BlockSize = 4096;

    // The count bytes of the line at offset p, or nullptr when they cannot all be read.
    const unsigned char* lineBytes(qint64 line, qint64 p, int count);
    static QByteArray readContents(int fd);

    platform::UniqueFd fd_;
    // What a file of size 0 held when it was read; then fd_ is closed.
    QByteArray contents_;
    qint64 size_ = 0;
    int readError_ = 0;
    // The bytes read from blockStart_ on for the line asked for last (lastLine_).
    std::array<unsigned char, BlockSize> block_;
    qint64 blockStart_ = -1;
    qint64 blockLength_ = 0;
    qint64 lastLine_ = -1;
    int reads_ = 0;
};

} // namespace viewer
