#pragma once
// Archives made in the tests by the tools users have (tar, zip, 7-Zip, bsdtar), from a small
// tree of files in a temporary folder.
#include "support/ziptestsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace archivetest {

using ziptest::readFile;
using ziptest::runTool;
using ziptest::writeFile;

inline bool haveTool(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A folder "tree" with a.txt, d/b.txt, d/e/ (empty) and d/link -> b.txt.
inline void makeTree(const QString& root) {
    writeFile(root + QStringLiteral("/tree/a.txt"), "alpha\n");
    writeFile(root + QStringLiteral("/tree/d/b.txt"), ziptest::textBytes(5000));
    QDir().mkpath(root + QStringLiteral("/tree/d/e"));
    ::symlink("b.txt", QFile::encodeName(root + QStringLiteral("/tree/d/link")).constData());
}

// Runs a tool in folder and fails the test when it does not succeed.
inline void make(const QString& folder, const QString& program, const QStringList& arguments,
                 const QByteArray& input = QByteArray()) {
    const ziptest::ToolResult r = runTool(program, arguments, folder, input);
    ASSERT_EQ(r.exitCode, 0) << program.toStdString() << ": " << r.output.toStdString();
}

} // namespace archivetest
