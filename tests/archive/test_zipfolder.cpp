// What a folder archive takes from the folder: everything below it at any depth, never what a
// link points to, and a list of whatever was left out.
#include "support/filetrees.h"
#include "support/ziptestsupport.h"

#include "archive/encryptedzipfile.h"
#include "archive/ziplist.h"
#include "archive/ziprun.h"
#include "platform/runview.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace archive;
using ziptest::writeFile;

namespace {

class WarningView : public platform::RunView {
public:
    platform::Button ask(const QString& text, platform::MessageIcon, platform::Buttons) override {
        warnings.append(text);
        return platform::Ok;
    }
    QStringList warnings;
};

// The completion box of a run.
QString failureTextOf(const platform::OperationResult& result) {
    return ZipRun::failureText(result.failures);
}

QStringList entryNames(const QString& archive) {
    TEncryptedZipFile zip{QString()};
    zip.open(archive, ZipFile::OpenMode::Read);
    QStringList names;
    for (int i = 0; i < zip.count(); ++i) {
        names.append(zip.fileName(i));
    }
    return names;
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

TEST(ZipFolder, LinksAreNeverFollowedAndAreListedAsLeftOut) {
    QTemporaryDir dir;
    writeFile(dir.filePath("outside/secret.txt"), "secret");
    writeFile(dir.filePath("pack/a.txt"), "a");
    writeFile(dir.filePath("pack/sub/b.txt"), "bb");
    ASSERT_EQ(::symlink("..", encoded(dir.filePath("pack/up")).constData()), 0);
    ASSERT_EQ(::symlink(encoded(dir.filePath("outside")).constData(),
                        encoded(dir.filePath("pack/sub/out")).constData()),
              0);
    ASSERT_EQ(::symlink("a.txt", encoded(dir.filePath("pack/to-a")).constData()), 0);
    ASSERT_EQ(::mkfifo(encoded(dir.filePath("pack/pipe")).constData(), 0644), 0);

    const ZipList list = ZipList::build(dir.path(), {"pack"}, {});
    EXPECT_EQ(list.total, 3u); // what is packed, not what links point to
    WarningView view;
    const platform::OperationResult result = ZipRun(list, QString(), view).zip();

    EXPECT_EQ(entryNames(dir.filePath("pack.zip")), (QStringList{"a.txt", "sub/", "sub/b.txt"}));
    EXPECT_TRUE(view.warnings.isEmpty());
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(failureTextOf(result), QStringLiteral("Not everything was done:\r\r%1:\r"
                                                    "pipe: not a regular file\r"
                                                    "sub/out: a symbolic link, not followed\r"
                                                    "to-a: a symbolic link, not followed\r"
                                                    "up: a symbolic link, not followed")
                                         .arg(dir.filePath("pack.zip")));
}

TEST(ZipFolder, WhatCannotBeReadIsListedAndTheRestIsPacked) {
    QTemporaryDir dir;
    // The archive goes beside the folder, where the ordinary user below must write.
    ASSERT_EQ(::chmod(encoded(dir.path()).constData(), 0777), 0);
    writeFile(dir.filePath("pack/a.txt"), "a");
    writeFile(dir.filePath("pack/locked/x.txt"), "x");
    writeFile(dir.filePath("pack/secret.txt"), "s");
    writeFile(dir.filePath("pack/z.txt"), "z");
    const QByteArray locked = encoded(dir.filePath("pack/locked"));
    const QByteArray secret = encoded(dir.filePath("pack/secret.txt"));
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    ASSERT_EQ(::chmod(secret.constData(), 0), 0);
    WarningView view;
    platform::OperationResult result;
    {
        filetrees::AsOrdinaryUser user;
        if (!filetrees::AsOrdinaryUser::cannotOpen(locked)) {
            ::chmod(locked.constData(), 0755);
            GTEST_SKIP() << "permissions do not bind here";
        }
        result = ZipRun(ZipList{{dir.filePath("pack")}, 0, false}, QString(), view).zip();
    }
    ::chmod(locked.constData(), 0755);
    EXPECT_EQ(entryNames(dir.filePath("pack.zip")), (QStringList{"a.txt", "z.txt"}));
    EXPECT_EQ(failureTextOf(result), QStringLiteral("Not everything was done:\r\r%1:\r"
                                                    "locked: Permission denied\r"
                                                    "secret.txt: Permission denied")
                                         .arg(dir.filePath("pack.zip")));
}

TEST(ZipFolder, DepthAndPathMaxAreNoLimit) {
    QTemporaryDir dir;
    const QByteArray pack = encoded(dir.filePath("pack"));
    ASSERT_EQ(::mkdir(pack.constData(), 0755), 0);
    const std::string name(200, 'd');
    ASSERT_GT(filetrees::makeDeepTree(pack, 24, name.c_str(), "at the bottom"), PATH_MAX);
    WarningView view;
    const platform::OperationResult result =
        ZipRun(ZipList::build(dir.path(), {"pack"}, {}), QString(), view).zip();
    filetrees::removeTree(pack);

    EXPECT_TRUE(result.failures.empty()) << failureTextOf(result).toStdString();
    TEncryptedZipFile zip{QString()};
    zip.open(dir.filePath("pack.zip"), ZipFile::OpenMode::Read);
    ASSERT_EQ(zip.count(), 25);
    QString deepest;
    for (int i = 0; i < 24; ++i) {
        deepest += QString::fromStdString(name) + '/';
    }
    EXPECT_EQ(zip.fileName(24), deepest + "bottom.txt");
    QByteArray content;
    zip.read(24,
             [&](const char* data, std::size_t size) { content.append(data, qsizetype(size)); });
    EXPECT_EQ(content, QByteArray("at the bottom"));
}

} // namespace
