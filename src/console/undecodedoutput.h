#pragma once
// Output read from a command but not decoded yet: the reader's bytes go straight into pieces of
// a fixed size, each of which begins with a whole character. Output that will never be shown
// is dropped from the front without ever being decoded, and still counted exactly, as the text
// OutputDecoder would have made of it (counted, not decoded: Utf8Length).
#include <QByteArray>
#include <QString>
#include <deque>
#include <vector>

namespace console {

class UndecodedOutput {
public:
    static constexpr qsizetype DefaultPieceBytes = 256 * 1024;

    explicit UndecodedOutput(qsizetype pieceBytes = DefaultPieceBytes);

    // Where the next read puts its bytes, and how many fit there (at least one).
    char* space();
    qsizetype room() const;
    // count bytes were read into space().
    void added(qsizetype count);
    // The output has ended: a character left unfinished at its end becomes the replacement
    // characters decoding makes of it.
    void end();

    // Bytes held: never fewer than the units they decode to.
    qint64 bytes() const { return bytes_; }
    // Whether takeFront() has text to give: not when all that is held is the start of a
    // character that the next bytes finish.
    bool hasText() const {
        return pieces_.size() > 1 || (!pieces_.empty() && pieces_.front().whole() > 0);
    }
    // The decoded length (UTF-16 units, as OutputDecoder makes them) of the whole characters
    // held; each byte is counted once, however often this is asked.
    qint64 length();
    // Drops whole pieces from the front for as long as at least keep units of text stay
    // behind; returns the decoded length of what went.
    qint64 dropFront(qint64 keep);
    // Decodes the first piece (when hasText()) and takes it out; its text comes in parts of at
    // most 32 Ki units, a size the allocator hands out again and again without asking the
    // system for pages. While the output goes on, a character still unfinished at the end of
    // the last piece stays for the bytes that finish it.
    void takeFront(std::vector<QString>* texts);

private:
    struct Piece {
        QByteArray bytes; // its full size; the piece holds the first `size` of them
        qsizetype size = 0;
        qsizetype tail = 0;    // of those, the start of an unfinished character at the end
        qsizetype counted = 0; // bytes whose decoded length is in length
        qint64 length = 0;
        bool afterCr = false; // the byte before the piece was a CR
        qsizetype whole() const { return size - tail; }
    };

    void startPiece(QByteArrayView carried, bool afterCr);
    void release(Piece& piece);
    // The decoded length of piece's whole characters, counted where not yet.
    qint64 lengthOf(Piece& piece);

    qsizetype pieceBytes_;
    std::deque<Piece> pieces_;
    std::vector<QByteArray> spare_; // buffers of pieces gone, for the next ones
    qint64 bytes_ = 0;
    bool lastWasCr_ = false; // of the last piece taken, for the piece after it
};

} // namespace console
