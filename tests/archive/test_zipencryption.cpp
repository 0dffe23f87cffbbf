// The traditional zip encryption's classes: the streams, the handler's choices and the
// operations that are not allowed.
#include "support/ziptestsupport.h"

#include "archive/decryptstream.h"
#include "archive/encryptedzipfile.h"
#include "archive/encryptstream.h"
#include "archive/memorystream.h"
#include "archive/ziperror.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace archive;

namespace {

QByteArray readEntry(ZipFile& zip, int index) {
    QByteArray out;
    zip.read(index, [&](const char* data, std::size_t size) {
        out.append(data, static_cast<qsizetype>(size));
    });
    return out;
}

std::uint32_t crcOf(const QByteArray& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
}

} // namespace

TEST(ZipEncryption, DecryptStreamReadsAndSeeksInTheEntryData) {
    const QByteArray plain = ziptest::randomBytes(200000, 9);
    ZipHeader header;
    header.crc32 = crcOf(plain);
    MemoryStream stored;
    {
        TEncryptStream encrypt(stored, QStringLiteral("pw"), header);
        encrypt.write(plain.constData(), plain.size());
    }
    header.compressedSize = stored.data().size();
    ASSERT_EQ(header.compressedSize, static_cast<std::uint64_t>(plain.size()) + 12);

    stored.seek(0, Stream::Origin::Begin);
    QStringList warnings;
    TDecryptStream decrypt(stored, QStringLiteral("pw"), header,
                           [&](const QString& t) { warnings.append(t); });
    EXPECT_TRUE(warnings.isEmpty());
    const auto readAt = [&](qsizetype length) {
        QByteArray out(length, Qt::Uninitialized);
        decrypt.readExact(out.data(), length);
        return out;
    };
    EXPECT_EQ(readAt(1000), plain.left(1000));
    struct Step {
        std::int64_t offset;
        Stream::Origin origin;
        std::int64_t expected;
    };
    const Step steps[] = {
        {0, Stream::Origin::Current, 1000},
        {50, Stream::Origin::Begin, 50}, // back: starts again
        {100000, Stream::Origin::Current, 100060},
        {-10, Stream::Origin::End, 199990}, // forward past a piece
        {5, Stream::Origin::Begin, 5},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(decrypt.seek(step.offset, step.origin), step.expected);
        const qsizetype length = std::min<qsizetype>(10, plain.size() - step.expected);
        EXPECT_EQ(readAt(length), plain.mid(step.expected, length))
            << "after seeking to " << step.expected;
    }
    EXPECT_TRUE(warnings.isEmpty()) << "starting again does not warn again";
}

TEST(ZipEncryption, OperationsThatMakeNoSenseAreRefused) {
    MemoryStream target;
    ZipHeader header;
    header.compressedSize = 12;
    TEncryptStream encrypt(target, QStringLiteral("pw"), header);
    target.seek(0, Stream::Origin::Begin);
    TDecryptStream decrypt(target, QStringLiteral("pw"), header);
    char buffer[4] = {};
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"reading the encrypting stream", [&] { encrypt.read(buffer, 4); }},
        {"seeking in the encrypting stream", [&] { encrypt.seek(0, Stream::Origin::Begin); }},
        {"writing the decrypting stream", [&] { decrypt.write(buffer, 4); }},
    };
    for (const auto& [what, operation] : cases) {
        try {
            operation();
            ADD_FAILURE() << what << ": no error";
        } catch (const ZipError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid Stream operation!")) << what;
        }
    }
}

TEST(ZipEncryption, HasPasswordOnlyForEncryptedZipFilesWithAPassword) {
    ZipFile plain;
    TEncryptedZipFile empty{QString()};
    TEncryptedZipFile withPassword(QStringLiteral(" "));
    EXPECT_FALSE(TEncryptedZipFile::HasPassword(nullptr));
    EXPECT_FALSE(TEncryptedZipFile::HasPassword(&plain));
    EXPECT_FALSE(TEncryptedZipFile::HasPassword(&empty));
    EXPECT_TRUE(TEncryptedZipFile::HasPassword(&withPassword));
}

// Deflate entries are encrypted when there is a password (their stored size counts the
// 12-byte header); stored entries are written as they are.
TEST(ZipEncryption, OnlyDeflateEntriesAreEncryptedOnTheWayIn) {
    const QByteArray text = ziptest::textBytes(100000);
    struct Case {
        QString password;
        std::uint16_t method;
        bool encrypted;
    };
    const Case cases[] = {
        {QStringLiteral("pw"), zipmethod::Deflate, true},
        {QStringLiteral("pw"), zipmethod::Stored, false},
        {QString(), zipmethod::Deflate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString() + " method " + std::to_string(c.method));
        MemoryStream archive;
        MemoryStream plainArchive;
        for (auto [stream, password] :
             {std::pair{&archive, c.password}, std::pair{&plainArchive, QString()}}) {
            TEncryptedZipFile zip(password);
            zip.open(*stream, ZipFile::OpenMode::Write);
            MemoryStream data(std::vector<std::uint8_t>(text.begin(), text.end()));
            zip.add(data, "t.txt", 1700000000, c.method);
            zip.close();
        }
        TEncryptedZipFile zip(c.password);
        zip.open(archive, ZipFile::OpenMode::Read);
        TEncryptedZipFile reference{QString()};
        reference.open(plainArchive, ZipFile::OpenMode::Read);
        EXPECT_EQ((zip.header(0).flag & zipflag::Encrypted) != 0, c.encrypted);
        EXPECT_EQ(zip.header(0).crc32, crcOf(text));
        EXPECT_EQ(zip.header(0).compressedSize,
                  reference.header(0).compressedSize + (c.encrypted ? 12u : 0u));
        EXPECT_EQ(readEntry(zip, 0), text);
    }
}

TEST(ZipEncryption, TheZipFilesDecompressionHookComesFirst) {
    MemoryStream archive;
    {
        TEncryptedZipFile zip(QStringLiteral("pw"));
        zip.open(archive, ZipFile::OpenMode::Write);
        MemoryStream data(std::vector<std::uint8_t>{'a', 'b', 'c'});
        zip.add(data, "abc.txt", 1700000000);
        zip.close();
    }
    int calls = 0;
    TEncryptedZipFile zip(QStringLiteral("not used"));
    zip.setWarningHandler([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    zip.setDecompressHook([&](Stream&, ZipFile&, const ZipHeader&) -> std::unique_ptr<Stream> {
        ++calls;
        return std::make_unique<MemoryStream>(std::vector<std::uint8_t>{'a', 'b', 'c'});
    });
    zip.open(archive, ZipFile::OpenMode::Read);
    EXPECT_EQ(readEntry(zip, 0), QByteArray("abc"));
    EXPECT_EQ(calls, 1);
}
