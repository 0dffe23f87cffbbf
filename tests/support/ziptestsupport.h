#pragma once
// Small helpers shared by the archive tests: files, deterministic contents, external tools.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace ziptest {

inline void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing>");
    }
    return file.readAll();
}

// Bytes that do not compress, the same for the same seed.
inline QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        data[i] = static_cast<char>(generator.bounded(256));
    }
    return data;
}

// Text that compresses well.
inline QByteArray textBytes(qsizetype size) {
    static const char* const words[] = {"alpha ",  "beta ",    "gamma ",
                                        "delta\n", "epsilon ", "zeta "};
    QByteArray data;
    data.reserve(size);
    for (int i = 0; data.size() < size; ++i) {
        data += words[(i * 7 + i / 3) % 6];
    }
    data.truncate(size);
    return data;
}

struct ToolResult {
    int exitCode = -1;
    QByteArray output;
};

// Runs a program with an argument vector in folder; stdin from input when given.
inline ToolResult runTool(const QString& program, const QStringList& arguments,
                          const QString& folder, const QByteArray& input = QByteArray()) {
    ToolResult result;
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        result.output = program.toUtf8() + " is not installed (scripts/deps installs it)";
        return result;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAll();
    return result;
}

// Runs a shell pipeline (for the tools' streaming modes) in folder.
inline ToolResult runShell(const QString& script, const QString& folder) {
    return runTool(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, folder);
}

} // namespace ziptest
