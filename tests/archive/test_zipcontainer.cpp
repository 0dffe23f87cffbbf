// The zip container on its own: writing and reading back, Zip64 records, names, and damaged
// or truncated archives.
#include "support/ziptestsupport.h"

#include "archive/memorystream.h"
#include "archive/ziperror.h"
#include "archive/zipfile.h"
#include "archive/zipnames.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace archive;
using ziptest::randomBytes;
using ziptest::textBytes;

namespace {

struct Content {
    QByteArray name;
    QByteArray data;
    std::uint16_t method;
};

std::vector<std::uint8_t> buildArchive(const std::vector<Content>& contents) {
    MemoryStream archive;
    ZipFile zip;
    zip.open(archive, ZipFile::OpenMode::Write);
    for (const Content& c : contents) {
        MemoryStream data(std::vector<std::uint8_t>(c.data.begin(), c.data.end()));
        zip.add(data, c.name, 1700000000, c.method);
    }
    zip.close();
    return archive.data();
}

QByteArray readEntry(ZipFile& zip, int index) {
    QByteArray out;
    zip.read(index, [&](const char* data, std::size_t size) {
        out.append(data, static_cast<qsizetype>(size));
    });
    return out;
}

} // namespace

TEST(ZipContainer, WritesAndReadsBackStoredAndDeflateEntries) {
    const std::vector<Content> contents = {
        {"empty.txt", QByteArray(), zipmethod::Deflate},
        {"hello.txt", "hello\n", zipmethod::Deflate},
        {"dir/random.bin", randomBytes(3 * 1024 * 1024 + 17, 1), zipmethod::Deflate},
        {"dir/sub/text.txt", textBytes(2 * 1024 * 1024), zipmethod::Deflate},
        {"stored.bin", randomBytes(70000, 2), zipmethod::Stored},
        {"ünïcödé/名前.txt", "utf-8 name", zipmethod::Deflate},
    };
    MemoryStream archive(buildArchive(contents));

    ZipFile zip;
    zip.open(archive, ZipFile::OpenMode::Read);
    ASSERT_EQ(zip.count(), static_cast<int>(contents.size()));
    for (int i = 0; i < zip.count(); ++i) {
        const Content& c = contents[static_cast<std::size_t>(i)];
        const ZipHeader& h = zip.header(i);
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(zip.fileName(i), QString::fromUtf8(c.name));
        EXPECT_EQ(h.compressionMethod, c.method);
        EXPECT_EQ(h.uncompressedSize, static_cast<std::uint64_t>(c.data.size()));
        EXPECT_EQ(h.flag & zipflag::DataDescriptor, 0) << "no data descriptors are written";
        const bool ascii =
            QString::fromUtf8(c.name).toLatin1() == c.name && !c.name.contains('\xc3');
        EXPECT_EQ((h.flag & zipflag::Utf8Name) != 0, !ascii);
        EXPECT_EQ(h.modified(), 1700000000);
        EXPECT_EQ(readEntry(zip, i), c.data);
    }
    // Text compresses, random data may grow only by the few bytes of Deflate's stored blocks.
    EXPECT_LT(zip.header(3).compressedSize, zip.header(3).uncompressedSize / 10);
    EXPECT_LT(zip.header(2).compressedSize, zip.header(2).uncompressedSize + 1024);
}

// Megabytes that do not shrink go into stored blocks; the compressible ones between them are
// still compressed.
TEST(ZipContainer, IncompressibleStretchesDoNotStopCompression) {
    const QByteArray mixed = randomBytes(2 * 1024 * 1024, 5) + textBytes(3 * 1024 * 1024) +
                             randomBytes(1024 * 1024 + 99, 6) + textBytes(70000);
    MemoryStream archive(buildArchive({{"mixed.bin", mixed, zipmethod::Deflate}}));
    ZipFile zip;
    zip.open(archive, ZipFile::OpenMode::Read);
    EXPECT_EQ(readEntry(zip, 0), mixed);
    const std::uint64_t randomPart = 3 * 1024 * 1024 + 99;
    EXPECT_LT(zip.header(0).compressedSize, randomPart + 100000);
    EXPECT_GT(zip.header(0).compressedSize, randomPart);
}

TEST(ZipContainer, FolderEntriesKeepTheirSlash) {
    MemoryStream archive;
    {
        ZipFile zip;
        zip.open(archive, ZipFile::OpenMode::Write);
        zip.addFolder("empty", 1700000000);
        zip.addFolder("full/", 1700000000);
        zip.close();
    }
    ZipFile zip;
    zip.open(archive, ZipFile::OpenMode::Read);
    ASSERT_EQ(zip.count(), 2);
    EXPECT_EQ(zip.fileName(0), QStringLiteral("empty/"));
    EXPECT_EQ(zip.fileName(1), QStringLiteral("full/"));
    EXPECT_TRUE(isFolderEntry(zip.header(0)));
}

// More than 65,535 entries need the Zip64 end records; the other tools must agree.
TEST(ZipContainer, ManyEntriesGetZip64EndRecords) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.zip"));
    constexpr int entries = 65536 + 5;
    {
        ZipFile zip;
        zip.open(path, ZipFile::OpenMode::Write);
        for (int i = 0; i < entries; ++i) {
            MemoryStream data(std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)});
            zip.add(data, QByteArray::number(i), 1700000000, zipmethod::Stored);
        }
        zip.close();
    }
    ZipFile zip;
    zip.open(path, ZipFile::OpenMode::Read);
    ASSERT_EQ(zip.count(), entries);
    EXPECT_EQ(zip.fileName(entries - 1), QString::number(entries - 1));
    EXPECT_EQ(readEntry(zip, entries - 1), QByteArray(1, static_cast<char>((entries - 1) & 0xff)));

    const auto unzip =
        ziptest::runTool(QStringLiteral("unzip"), {QStringLiteral("-tqq"), path}, dir.path());
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output.toStdString();
    const auto sevenZip =
        ziptest::runTool(QStringLiteral("7zz"), {QStringLiteral("t"), path}, dir.path());
    EXPECT_EQ(sevenZip.exitCode, 0) << sevenZip.output.toStdString();
    EXPECT_TRUE(sevenZip.output.contains("Files: 65541")) << sevenZip.output.toStdString();
}

// Every truncation and every single damaged byte of an archive either reads back the right
// content or ends in the container's error; nothing crashes and nothing wrong comes out.
TEST(ZipContainer, DamagedArchivesGiveAnErrorOrTheRightContent) {
    const std::vector<Content> contents = {
        {"a.txt", textBytes(1500), zipmethod::Deflate},
        {"b/c.bin", randomBytes(300, 3), zipmethod::Stored},
        {"d.txt", "last", zipmethod::Deflate},
    };
    const std::vector<std::uint8_t> good = buildArchive(contents);

    const auto check = [&](std::vector<std::uint8_t> bytes, const std::string& what) {
        MemoryStream stream(std::move(bytes));
        try {
            ZipFile zip;
            zip.open(stream, ZipFile::OpenMode::Read);
            for (int i = 0; i < zip.count(); ++i) {
                const QByteArray data = readEntry(zip, i);
                const auto it = std::find_if(contents.begin(), contents.end(),
                                             [&](const Content& c) { return c.data == data; });
                EXPECT_NE(it, contents.end()) << what << ": entry " << i << " came out wrong";
            }
        } catch (const ZipError& e) {
            EXPECT_FALSE(e.message().isEmpty()) << what;
        }
    };
    for (std::size_t length = 0; length < good.size(); ++length) {
        check(std::vector<std::uint8_t>(good.begin(),
                                        good.begin() + static_cast<std::ptrdiff_t>(length)),
              "truncated to " + std::to_string(length));
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] ^= 0x5a;
        check(std::move(bytes), "byte " + std::to_string(at) + " changed");
    }
}

TEST(ZipContainer, ErrorsNameTheProblem) {
    const std::vector<std::uint8_t> good =
        buildArchive({{"a.txt", textBytes(5000), zipmethod::Deflate}});
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* message;
    };
    // Local header: 30 bytes + "a.txt" + 9-byte timestamp field, then the data.
    const std::size_t dataStart = 30 + 5 + 9;
    const std::vector<Case> cases = {
        {"not an archive", [](auto& b) { b.assign(100, 'x'); }, "Not a zip archive"},
        {"damaged data", [&](auto& b) { b[dataStart + 100] ^= 0xff; }, "a.txt: "},
        {"unknown method",
         [&](auto& b) {
             // method field of the central directory record
             const std::size_t central = b.size() - 22 - (46 + 5 + 9);
             b[central + 10] = 12;
         },
         "a.txt: Unsupported compression method 12"},
        {"wrong CRC",
         [&](auto& b) {
             const std::size_t central = b.size() - 22 - (46 + 5 + 9);
             b[central + 16] ^= 1;
         },
         "a.txt: CRC error, the data is damaged"},
        {"split archive", [&](auto& b) { b[b.size() - 22 + 4] = 1; },
         "Zip archives split into several parts are not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        MemoryStream stream(std::move(bytes));
        try {
            ZipFile zip;
            zip.open(stream, ZipFile::OpenMode::Read);
            readEntry(zip, 0);
            ADD_FAILURE() << "no error";
        } catch (const ZipError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.message)))
                << e.message().toStdString();
        }
    }
}

TEST(ZipNames, DecodesNamesAsTheToolsWroteThem) {
    struct Case {
        const char* what;
        QByteArray stored;
        std::uint16_t flag;
        QByteArray extra;
        QString expected;
    };
    const QByteArray utf8 = QStringLiteral("Árvíztűrő.txt").toUtf8();
    QByteArray unicodePath;
    {
        const QByteArray legacy("\x8e\x72vizt\x81r\x94.txt"); // what an old tool stored
        put16(unicodePath, 0x7075);
        put16(unicodePath, static_cast<std::uint16_t>(5 + utf8.size()));
        unicodePath.append(char(1));
        put32(unicodePath, static_cast<std::uint32_t>(
                               crc32(0, reinterpret_cast<const Bytef*>(legacy.constData()),
                                     static_cast<uInt>(legacy.size()))));
        unicodePath += utf8;
    }
    const std::vector<Case> cases = {
        {"flagged UTF-8", utf8, zipflag::Utf8Name, {}, QStringLiteral("Árvíztűrő.txt")},
        {"unflagged UTF-8 from a Linux tool", utf8, 0, {}, QStringLiteral("Árvíztűrő.txt")},
        {"code page 437", QByteArray("\x8e\x84\x94.txt"), 0, {}, QStringLiteral("Ää\u00f6.txt")},
        {"Unicode path field", QByteArray("\x8e\x72vizt\x81r\x94.txt"), 0, unicodePath,
         QStringLiteral("Árvíztűrő.txt")},
        {"Unicode path field of another name is ignored", QByteArray("\x8e.txt"), 0, unicodePath,
         QStringLiteral("Ä.txt")},
    };
    for (const Case& c : cases) {
        ZipHeader h;
        h.fileName = c.stored;
        h.flag = c.flag;
        h.extraField = c.extra;
        EXPECT_EQ(entryDisplayName(h), c.expected) << c.what;
    }
}

TEST(ZipNames, PathsThatLeaveTheTargetAreRejected) {
    struct Case {
        QByteArray name;
        int host;
        std::optional<QStringList> expected; // nothing: refused
    };
    const auto parts = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* p : list) {
            out << QString::fromUtf8(p);
        }
        return std::optional<QStringList>(out);
    };
    const std::vector<Case> cases = {
        {"a/b.txt", ziphost::Unix, parts({"a", "b.txt"})},
        {"./a//b.txt", ziphost::Unix, parts({"a", "b.txt"})},
        {"dir/", ziphost::Unix, parts({"dir"})},
        {"a..b/..c", ziphost::Unix, parts({"a..b", "..c"})},
        {"/etc/passwd", ziphost::Unix, std::nullopt},
        {"../evil", ziphost::Unix, std::nullopt},
        {"a/../../evil", ziphost::Unix, std::nullopt},
        {"a/..", ziphost::Unix, std::nullopt},
        {"", ziphost::Unix, std::nullopt},
        {QByteArray("a\0b", 3), ziphost::Unix, std::nullopt},
        // On Unix a backslash is part of a name; archives from Windows use it as separator.
        {"..\\evil", ziphost::Unix, parts({"..\\evil"})},
        {"..\\evil", ziphost::MsDos, std::nullopt},
        {"a\\b.txt", ziphost::Ntfs, parts({"a", "b.txt"})},
        {"\\abs.txt", ziphost::MsDos, std::nullopt},
    };
    for (const Case& c : cases) {
        ZipHeader h;
        h.fileName = c.name;
        h.madeByVersion = static_cast<std::uint16_t>(c.host << 8 | 20);
        const auto got = entryPathComponents(h);
        std::optional<QStringList> gotList;
        if (got) {
            gotList = QStringList();
            for (const QByteArray& p : *got) {
                gotList->append(QString::fromUtf8(p));
            }
        }
        EXPECT_EQ(gotList, c.expected) << c.name.toStdString() << " host " << c.host;
    }
}
