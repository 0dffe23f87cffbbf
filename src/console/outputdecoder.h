#pragma once
// Console output as it arrives in pieces: UTF-8 with invalid bytes replaced, a character split
// across two pieces decoded whole, and line ends made "\n" (CR LF and a lone CR both end a
// line). Each byte is looked at a bounded number of times, so a long output costs linear time.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace console {

class OutputDecoder {
public:
    // The text of the next bytes. An unfinished character at the end is held back until the
    // bytes that finish it arrive.
    QString decode(QByteArrayView bytes);
    // The end of the output: a character left unfinished becomes replacement characters.
    QString finish();
    // Goes on after output that was only counted, not decoded: nothing is held any more, and
    // afterCr tells whether its last byte was a CR.
    void resume(bool afterCr);
    // How many bytes at the end of bytes begin a character that is not complete yet: decode()
    // holds them back for the bytes that finish it.
    static qsizetype unfinishedTail(QByteArrayView bytes);

private:
    static QString fromUtf8(QByteArrayView bytes);
    QString normalizeLineEnds(QString text);

    QByteArray held_;
    bool afterCr_ = false; // the last character given out was a CR turned into "\n"
};

} // namespace console
