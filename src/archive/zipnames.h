#pragma once
#include "archive/zipheader.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace archive {

// An entry's name as file system bytes: the Unicode path field when it matches the stored
// name, the stored name when it is UTF-8 (flagged or not: zip tools on Linux store the file
// system's bytes) or when an unflagged entry was made on Unix (its bytes as they were on disk),
// otherwise the stored name read as code page 437, the note's default.
QByteArray entryNativeName(const ZipHeader& header);
// The name as text that maps back to the same bytes (platform::fileNameFromBytes).
QString entryDisplayName(const ZipHeader& header);

// The Info-ZIP Unicode Path extra block (0x7075) for a name stored with the UTF-8 flag, for
// readers that do not know the flag; empty for other names, which are stored as their bytes.
QByteArray unicodePathField(const QByteArray& storedName, std::uint16_t flag);

// The stored form of a name given in the file system's bytes; sets the UTF-8 flag in flag when
// the name is UTF-8 and not plain ASCII.
QByteArray encodeEntryName(const QByteArray& nativeName, std::uint16_t& flag);

// The components of the path an entry is extracted to, below the target folder; nothing when
// the name is empty or absolute, or has a ".." component or a NUL byte. "." components and
// doubled separators are dropped, so the result may be empty.
// Backslashes separate components in archives made on MS-DOS and Windows.
std::optional<std::vector<QByteArray>> entryPathComponents(const ZipHeader& header);

// The entry separates components with backslashes too: it was made on MS-DOS or Windows.
bool usesBackslashes(const ZipHeader& header);
// True when the entry stands for a folder (its name ends with a separator).
bool isFolderEntry(const ZipHeader& header);

bool isValidUtf8(QByteArrayView bytes);

} // namespace archive
