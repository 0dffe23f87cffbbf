#pragma once
// Reading text files: a byte-order mark decides; without one, valid UTF-8 is UTF-8 and
// anything else is Windows-1250.
#include <QByteArray>
#include <QString>

namespace platform {

QString decodeText(const QByteArray& bytes);
// One Windows-1250 byte as a character (hex view, single-byte files).
QChar cp1250ToUnicode(unsigned char byte);
QString decodeCp1250(const QByteArray& bytes);
// Console output: UTF-8 with invalid bytes replaced.
QString decodeConsole(const QByteArray& bytes);
// A file name as raw bytes on disk to text and back: valid UTF-8 as is; each byte that is not
// part of valid UTF-8 becomes the lone surrogate U+DC00 + byte, so the text maps back to the
// same bytes (QFile::decodeName/encodeName replace such bytes and lose the name).
QString fileNameFromBytes(const char* name);
QString fileNameFromBytes(const QByteArray& name);
QByteArray fileNameToBytes(const QString& name);

} // namespace platform
