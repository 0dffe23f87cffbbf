#pragma once
// The length console output would have once decoded, found without decoding it: output too
// long to be shown is only counted, and counting valid UTF-8 is counting the bytes that begin
// a character, many at a time.
#include <QByteArrayView>

namespace console {

class Utf8Length {
public:
    // The number of UTF-16 units that OutputDecoder makes of bytes (a character beyond U+FFFF
    // is two, a CR LF one line end), when bytes are valid UTF-8 and end with a whole
    // character; -1 otherwise (then only decoding tells). afterCr: the byte before them was
    // a CR, so a LF first adds nothing.
    static qint64 of(QByteArrayView bytes, bool afterCr);
};

} // namespace console
