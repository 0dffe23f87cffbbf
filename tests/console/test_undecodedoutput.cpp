// Output counted instead of decoded: the count is exactly the length of the text the decoder
// makes, whatever the bytes (valid or not, CR LF, characters cut by reads and pieces), and what
// is decoded after a drop is the text the whole output has there.
#include "console/outputdecoder.h"
#include "console/undecodedoutput.h"
#include "console/utf8length.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using console::OutputDecoder;
using console::UndecodedOutput;
using console::Utf8Length;

namespace {

QString decodeAll(QByteArrayView bytes, bool afterCr = false) {
    OutputDecoder decoder;
    decoder.resume(afterCr);
    QString text = decoder.decode(bytes);
    return text + decoder.finish();
}

// Random output made mostly of the pieces UTF-8 and line ends are made of, with now and then
// a byte that breaks a character.
QByteArray randomOutput(std::mt19937& random, qsizetype size) {
    static const std::vector<QByteArray> parts = {"a",
                                                  "line ",
                                                  "\n",
                                                  "\r",
                                                  "\r\n",
                                                  "\xC3\xA1",
                                                  "\xC5\x91",
                                                  "\xE2\x82\xAC",
                                                  "\xEF\xBB\xBF",
                                                  "\xEF\xBF\xBF",
                                                  "\xF0\x9F\x98\x80",
                                                  "\xF4\x8F\xBF\xBF",
                                                  QByteArray(1, '\0'),
                                                  "\x7F"};
    static const std::vector<QByteArray> broken = {
        "\x80",     "\xBF",         "\xC0\xAF",         "\xC1\xBF",         "\xC3",
        "\xE2\x82", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
        "\xF8",     "\xFF",         "\xE0\x80\x80"};
    QByteArray bytes;
    std::uniform_int_distribution<std::size_t> part(0, parts.size() - 1);
    std::uniform_int_distribution<std::size_t> breaking(0, broken.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    const int brokenPercent = percent(random) < 50 ? 0 : 3;
    while (bytes.size() < size) {
        bytes += percent(random) < brokenPercent ? broken[breaking(random)] : parts[part(random)];
    }
    return bytes;
}

} // namespace

TEST(Utf8Length, IsTheDecodedLengthOrUnknown) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"ASCII across blocks", QByteArray(100, 'x'), true},
        {"two, three and four bytes", "\xC3\xA1\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"highest character", "\xF4\x8F\xBF\xBF", true},
        {"byte order mark and non-characters", "\xEF\xBB\xBF\xEF\xBF\xBE\xEF\xBF\xBF", true},
        {"CR LF, lone CR, LF CR", "a\r\nb\rc\n\rd", true},
        {"stray continuation", "ab\x80", false},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 and above", "\xF5\x80\x80\x80", false},
        {"lead without its bytes", "\xE2\x82x", false},
        {"ends inside a character", "ok\xF0\x9F\x98", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At every offset, so that every byte meets every place in a block of the count.
        for (qsizetype pad = 0; pad < 40; ++pad) {
            const QByteArray bytes = QByteArray(pad, 'p') + c.bytes;
            for (const bool afterCr : {false, true}) {
                const qint64 length = Utf8Length::of(bytes, afterCr);
                if (c.valid) {
                    EXPECT_EQ(length, decodeAll(bytes, afterCr).size()) << pad << afterCr;
                } else {
                    EXPECT_EQ(length, -1) << pad << afterCr;
                }
            }
        }
    }
    // A LF first counts nothing after a CR.
    EXPECT_EQ(Utf8Length::of("\nx", true), 1);
    EXPECT_EQ(Utf8Length::of("\nx", false), 2);
}

TEST(Utf8Length, RandomOutputAgreesWithTheDecoder) {
    std::mt19937 random(31);
    for (int round = 0; round < 3000; ++round) {
        const QByteArray bytes =
            randomOutput(random, std::uniform_int_distribution<qsizetype>(0, 300)(random));
        const bool afterCr = round % 2 == 1;
        const qint64 length = Utf8Length::of(bytes, afterCr);
        if (QByteArrayView(bytes).isValidUtf8()) {
            ASSERT_EQ(length, decodeAll(bytes, afterCr).size()) << bytes.toHex().constData();
        } else {
            ASSERT_EQ(length, -1) << bytes.toHex().constData();
        }
    }
}

// Output fed in reads of random sizes into small pieces, taken and dropped at random: every
// text taken is the text the whole output has at that place, and what was dropped is counted
// exactly, so that taken and dropped add up to the whole.
TEST(UndecodedOutput, TakenAndDroppedAddUpToTheWholeText) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        const QByteArray bytes = randomOutput(random, 4000);
        const QString whole = decodeAll(bytes);
        UndecodedOutput output(std::uniform_int_distribution<qsizetype>(16, 80)(random));
        qint64 position = 0; // in whole, of the next text to be taken or dropped
        auto take = [&] {
            std::vector<QString> texts;
            output.takeFront(&texts);
            for (const QString& text : texts) {
                ASSERT_EQ(text, whole.mid(position, text.size())) << "at " << position;
                position += text.size();
            }
        };
        std::uniform_int_distribution<int> action(0, 9);
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype count =
                std::min<qsizetype>({std::uniform_int_distribution<qsizetype>(1, 50)(random),
                                     output.room(), bytes.size() - at});
            std::memcpy(output.space(), bytes.constData() + at, std::size_t(count));
            output.added(count);
            at += count;
            const int what = action(random);
            if (what == 0) {
                take();
            } else if (what == 1) {
                position += output.dropFront(std::uniform_int_distribution<qint64>(0, 200)(random));
            }
        }
        output.end();
        position += output.dropFront(100);
        while (output.hasText()) {
            take();
        }
        EXPECT_EQ(position, whole.size()) << "round " << round;
        EXPECT_EQ(output.bytes(), 0);
    }
}

TEST(UndecodedOutput, DropKeepsAtLeastWhatIsAskedAndTheLastPiece) {
    UndecodedOutput output(16);
    const QByteArray bytes = QByteArray(100, 'x');
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype count = std::min(output.room(), bytes.size() - at);
        std::memcpy(output.space(), bytes.constData() + at, std::size_t(count));
        output.added(count);
        at += count;
    }
    // Pieces of 16: 6 whole ones and 4 bytes. Keeping 40 drops 3 pieces (52 stay).
    EXPECT_EQ(output.dropFront(40), 48);
    EXPECT_EQ(output.length(), 52);
    EXPECT_EQ(output.dropFront(0), 48);
    EXPECT_EQ(output.length(), 4);
}
