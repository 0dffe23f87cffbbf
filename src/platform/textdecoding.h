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
// A file name as raw bytes on disk to display text: valid UTF-8 as is; invalid bytes are
// shown escaped by Qt's file-name decoding, so the text maps back to the same bytes.
QString fileNameFromBytes(const char* name);
QByteArray fileNameToBytes(const QString& name);

} // namespace platform
