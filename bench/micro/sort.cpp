// Sorting 100,000 synthetic entries with the panel's sort, per column.
#include "panels/entrysorter.h"

#include <benchmark/benchmark.h>
#include <random>

static std::vector<TFileEntry> syntheticEntries(size_t count) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<TFileEntry> entries(count);
    const char* const extensions[] = {"txt", "jpg", "cpp", "h", "pdf", "tar.gz", ""};
    for (size_t i = 0; i < count; ++i) {
        QString name;
        for (int k = 0; k < 12; ++k) {
            name += QChar(letter(random) - (k == 0 && i % 3 == 0 ? 32 : 0));
        }
        TFileEntry& e = entries[i];
        e.IsDir = i % 10 == 0;
        e.IsFile = !e.IsDir;
        e.kit = QString::fromLatin1(extensions[i % 7]);
        e.RealName = e.kit.isEmpty() ? name : name + QLatin1Char('.') + e.kit;
        e.size = double(random() % 100000000);
        e.date_tim = std::int64_t(random() % 2000000000) * 1000;
        e.attr = int(random() % 64);
    }
    return entries;
}

static void BM_SortEntries(benchmark::State& state) {
    const auto source = syntheticEntries(100000);
    for (auto _ : state) {
        state.PauseTiming();
        auto entries = source;
        state.ResumeTiming();
        EntrySorter::sort(entries, int(state.range(0)), false, true);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_SortEntries)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
