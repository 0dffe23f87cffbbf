// Inner loops of the platform layer that run once per listed entry or per path.
#include "platform/attributes.h"
#include "platform/textdecoding.h"
#include "platform/volumes.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static void BM_FileNameFromBytes(benchmark::State& state) {
    const bool invalid = state.range(0) != 0;
    std::vector<QByteArray> names;
    for (int i = 0; i < 1000; ++i) {
        QByteArray name =
            "document-" + QByteArray::number(i) + (invalid ? "-caf\xe9" : "-\xc3\xa1rv") + ".txt";
        names.push_back(name);
    }
    for (auto _ : state) {
        for (const QByteArray& n : names) {
            benchmark::DoNotOptimize(platform::fileNameFromBytes(n.constData()));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FileNameFromBytes)->Arg(0)->Arg(1);

static void BM_DecodeText(benchmark::State& state) {
    // 1 MiB of Hungarian text, as UTF-8 (arg 0) or as Windows-1250 (arg 1).
    const QByteArray utf8Line =
        "\xc3\xa1rv\xc3\xadzt\xc5\xb1r\xc5\x91 t\xc3\xbck\xc3\xb6rf\xc3\xbar\xc3\xb3g\xc3\xa9p\n";
    const QByteArray cp1250Line = "\xe1rv\xedzt\xfbr\xf5 t\xfck\xf6rf\xfar\xf3g\xe9p\n";
    const QByteArray& line = state.range(0) == 0 ? utf8Line : cp1250Line;
    QByteArray text;
    while (text.size() < (1 << 20)) {
        text += line;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::decodeText(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_DecodeText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One lstat per entry, with (arg 1) or without (arg 0) the attribute read that follows it.
static void BM_AttributesAt(benchmark::State& state) {
    QTemporaryDir tmp;
    const QByteArray folder = platform::fileNameToBytes(tmp.path());
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        names.push_back("file" + std::to_string(i) + ".txt");
        const int fd = ::open((folder + "/" + names.back().c_str()).constData(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ::close(fd);
    }
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool withAttributes = state.range(0) != 0;
    for (auto _ : state) {
        for (const std::string& name : names) {
            struct stat st;
            fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
            if (withAttributes) {
                benchmark::DoNotOptimize(platform::attributesAt(folder, name.c_str(), st, false));
            }
        }
    }
    ::close(dir);
    state.SetItemsProcessed(state.iterations() * std::int64_t(names.size()));
}
BENCHMARK(BM_AttributesAt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// driveOf against the real mount table: the table is read again only when it changes.
static void BM_DriveOf(benchmark::State& state) {
    const platform::SystemVolumes volumes;
    const QString path = QStringLiteral("/usr/share/doc/readme.txt");
    for (auto _ : state) {
        benchmark::DoNotOptimize(volumes.driveOf(path));
    }
}
BENCHMARK(BM_DriveOf);
