#include "console/undecodedoutput.h"

#include "console/outputdecoder.h"
#include "console/utf8length.h"

#include <algorithm>
#include <cstring>

namespace console {

namespace {

constexpr qsizetype TextPartBytes = 32 * 1024;

// The decoded length of bytes that begin and end with whole characters (or end the output).
qint64 decodedLength(QByteArrayView bytes, bool afterCr) {
    if (const qint64 counted = Utf8Length::of(bytes, afterCr); counted >= 0) {
        return counted;
    }
    // Invalid bytes: only decoding tells how many replacement characters they become.
    OutputDecoder decoder;
    decoder.resume(afterCr);
    return decoder.decode(bytes).size() + decoder.finish().size();
}

} // namespace

UndecodedOutput::UndecodedOutput(qsizetype pieceBytes)
    : pieceBytes_(std::max<qsizetype>(pieceBytes, 16)) {}

void UndecodedOutput::startPiece(QByteArrayView carried, bool afterCr) {
    Piece piece;
    if (!spare_.empty()) {
        piece.bytes = std::move(spare_.back());
        spare_.pop_back();
    } else {
        piece.bytes = QByteArray(pieceBytes_, Qt::Uninitialized);
    }
    if (!carried.isEmpty()) {
        std::memcpy(piece.bytes.data(), carried.data(), std::size_t(carried.size()));
    }
    piece.size = carried.size();
    piece.tail = carried.size();
    piece.afterCr = afterCr;
    pieces_.push_back(std::move(piece));
}

void UndecodedOutput::release(Piece& piece) {
    bytes_ -= piece.size;
    if (spare_.size() < 2) {
        spare_.push_back(std::move(piece.bytes));
    }
}

char* UndecodedOutput::space() {
    if (pieces_.empty()) {
        startPiece({}, lastWasCr_);
    }
    Piece& last = pieces_.back();
    return last.bytes.data() + last.size;
}

qsizetype UndecodedOutput::room() const {
    return pieces_.empty() ? pieceBytes_ : pieceBytes_ - pieces_.back().size;
}

void UndecodedOutput::added(qsizetype count) {
    Piece& last = pieces_.back();
    last.size += count;
    bytes_ += count;
    last.tail = OutputDecoder::unfinishedTail(QByteArrayView(last.bytes).first(last.size));
    if (last.size == pieceBytes_) {
        // Full: the start of a character at its end goes on in the next piece.
        const qsizetype tail = last.tail;
        const QByteArrayView rest = QByteArrayView(last.bytes).sliced(last.size - tail, tail);
        const bool afterCr = last.whole() > 0 ? last.bytes[last.whole() - 1] == '\r' : last.afterCr;
        startPiece(rest, afterCr);
        last.size -= tail;
        last.tail = 0;
    }
}

void UndecodedOutput::end() {
    if (!pieces_.empty()) {
        pieces_.back().tail = 0;
    }
}

qint64 UndecodedOutput::lengthOf(Piece& piece) {
    if (piece.counted < piece.whole()) {
        const bool afterCr =
            piece.counted == 0 ? piece.afterCr : piece.bytes[piece.counted - 1] == '\r';
        piece.length += decodedLength(
            QByteArrayView(piece.bytes).sliced(piece.counted, piece.whole() - piece.counted),
            afterCr);
        piece.counted = piece.whole();
    }
    return piece.length;
}

qint64 UndecodedOutput::length() {
    qint64 total = 0;
    for (Piece& piece : pieces_) {
        total += lengthOf(piece);
    }
    return total;
}

qint64 UndecodedOutput::dropFront(qint64 keep) {
    if (pieces_.size() < 2 || bytes_ - pieces_.front().size < keep) {
        return 0; // what would stay behind is less than keep whatever it decodes to
    }
    qint64 total = length();
    qint64 dropped = 0;
    // The last piece stays: it is the one being filled.
    while (pieces_.size() > 1 && total - pieces_.front().length >= keep) {
        Piece& first = pieces_.front();
        dropped += first.length;
        total -= first.length;
        release(first);
        pieces_.pop_front();
    }
    return dropped;
}

void UndecodedOutput::takeFront(std::vector<QString>* texts) {
    if (!hasText()) {
        return;
    }
    Piece& first = pieces_.front();
    if (first.tail > 0) {
        // The unfinished character at the end waits in a piece of its own.
        const QByteArrayView rest = QByteArrayView(first.bytes).sliced(first.whole(), first.tail);
        const bool afterCr =
            first.whole() > 0 ? first.bytes[first.whole() - 1] == '\r' : first.afterCr;
        startPiece(rest, afterCr);
        first.size = first.whole();
        first.tail = 0;
    }
    OutputDecoder decoder;
    decoder.resume(first.afterCr);
    const QByteArrayView all = QByteArrayView(first.bytes).first(first.size);
    for (qsizetype at = 0; at < all.size(); at += TextPartBytes) {
        QString text = decoder.decode(all.sliced(at, std::min(TextPartBytes, all.size() - at)));
        if (!text.isEmpty()) {
            texts->push_back(std::move(text));
        }
    }
    if (QString rest = decoder.finish(); !rest.isEmpty()) {
        texts->push_back(std::move(rest));
    }
    if (pieces_.size() == 1) {
        lastWasCr_ = first.size > 0 ? first.bytes[first.size - 1] == '\r' : first.afterCr;
    }
    release(first);
    pieces_.pop_front();
}

} // namespace console
