// Finding the cursor's row by name in a listing of 100,000 entries: building the index (on
// the reader's worker, once per listing) and one lookup (on the main thread, per read).
#include "panels/nameindex.h"

#include <benchmark/benchmark.h>

static std::vector<TFileEntry> namedEntries(size_t count) {
    std::vector<TFileEntry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        entries[i].RealName = QStringLiteral("File_%1.txt").arg(i, 6, 10, QLatin1Char('0'));
        entries[i].IsDir = i % 10 == 0;
    }
    return entries;
}

static void BM_NameIndexBuild(benchmark::State& state) {
    const auto entries = namedEntries(100000);
    for (auto _ : state) {
        NameIndex index(entries);
        benchmark::DoNotOptimize(&index);
    }
}
BENCHMARK(BM_NameIndexBuild)->Unit(benchmark::kMillisecond);

static void BM_NameIndexFind(benchmark::State& state) {
    const auto entries = namedEntries(100000);
    const NameIndex index(entries);
    // Arg 0: the exact name; 1: the name in other case (found by the second map).
    const QString name =
        state.range(0) == 0 ? QStringLiteral("File_099999.txt") : QStringLiteral("file_099999.TXT");
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.find(name));
    }
}
BENCHMARK(BM_NameIndexFind)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);
