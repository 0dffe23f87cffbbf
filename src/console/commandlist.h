#pragma once
// The prepared command lists of the console window: "ipcred.txt" (commands whose output is
// shown) and "ipcrun.txt" (programs and folders to open). One entry a line, optionally followed
// by a description in square brackets: "df -h [free space]".
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace console {

class CommandList {
public:
    // The redirection list is not loaded when it is larger than this.
    static constexpr qint64 RedirectionLimit = 1024 * 1024;
    // Nor the run list beyond this: a file that large is no list anybody wrote.
    static constexpr qint64 RunLimit = 16 * 1024 * 1024;

    enum class Status { Loaded, Missing, Unreadable, NotRegular, TooLarge, NotText };
    struct Loaded {
        Status status = Status::Missing;
        QStringList lines; // sorted as the list shows them
        int error = 0;     // errno when unreadable
    };

    // Reads a list file: a byte-order mark decides the encoding, else valid UTF-8 is UTF-8 and
    // anything else Windows-1250. Lines end with CR LF, LF or CR; blank lines are left out.
    // The lines are sorted unless asked to keep the file's order.
    static Loaded load(const QString& path, qint64 limit, bool sorted = true);
    static Loaded fromBytes(const QByteArray& bytes, bool sorted = true);

    // Sorted without regard to case, as the list box keeps its entries.
    static void sort(QStringList& lines);
    // The command of a list entry: everything from the character just before the first "[" to
    // the end is cut off; an entry that begins with "[" is used whole.
    static QString commandOf(const QString& line);
    // The lines that contain the filter text, ignoring case, in their order; an empty filter
    // lets every line through, and a leading "*" of a longer filter is ignored.
    static QStringList filter(const QStringList& lines, const QString& filterText);
};

} // namespace console
