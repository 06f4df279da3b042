// Speed of the project files at full size: a 60000-line log import and the
// 60000-row series files, written and read back. Goal: the import under
// 20 ms, at least 100 MB/s of log text.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/LogImport.h"
#include "files/SeriesFiles.h"
#include "store/Store.h"

namespace {

// The lambda runs once, so every benchmark writes to the same fresh folder. mkdtemp replaces the
// six X's in place, which is why it gets the string's own writable buffer.
std::string TempFolder() {
    static const std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "varnex-files-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        return tmpl;
    }();
    return folder;
}

// A full log of 60000 one-second samples written by the project writer.
void FillLog() {
    CLogSeries& log = GetProjectData()->LogData();
    char time[16];
    for (long i = 0; i < kSeriesCapacity; ++i) {
        // Sample 3661 becomes 01:01:01.00 and sample 59999 becomes 16:39:59.00: 11 characters and
        // the terminator, within the 16-byte buffer.
        std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld.00", i / 3600, (i % 3600) / 60, i % 60);
        log.SetRecord(i, time, 20.0 + i * 0.001, i < 100 ? 0.0 : 55.5, 150.0);
    }
    log.SetCount(kSeriesCapacity);
}

void BM_ImportLog60000(benchmark::State& state) {
    FillLog();
    // The log is written once ahead of the loop, so only reading it is timed. An error reported
    // here, before the loop starts, keeps the loop from running at all.
    if (!CLog_Data().SaveData(TempFolder(), "B")) state.SkipWithError("write failed");
    for (auto _ : state) {
        CLog_Data file;
        if (!file.LoadData(TempFolder(), "B")) state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * kSeriesCapacity);
    // The size on disk times the iterations gives the rate in bytes of log text.
    const auto bytes = std::filesystem::file_size(MakeProjectFilePath(TempFolder(), "B", CLog_Data::kFileName));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ImportLog60000)->Unit(benchmark::kMillisecond);

void BM_WriteLog60000(benchmark::State& state) {
    FillLog();
    for (auto _ : state) {
        if (!CLog_Data().SaveData(TempFolder(), "B")) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * kSeriesCapacity);
}
BENCHMARK(BM_WriteLog60000)->Unit(benchmark::kMillisecond);

void BM_Data2RoundTrip60000(benchmark::State& state) {
    CSeriesTable& d2 = GetProjectData()->Data2();
    // Dividing by 7 gives most rows a PV with no short decimal form: row 1 holds 20.142857..., row
    // 7 exactly 21.
    for (long i = 0; i < kSeriesCapacity; ++i) d2.SetRow(i, {i * 0.5, 20.0 + i / 7.0, 50.0, 150.0});
    d2.SetCount(kSeriesCapacity);
    for (auto _ : state) {
        if (!CData2().SaveData(TempFolder(), "B")) state.SkipWithError("write failed");
        if (!CData2().LoadData(TempFolder(), "B")) state.SkipWithError("read failed");
    }
    // A row written and read back counts as one item, not two.
    state.SetItemsProcessed(state.iterations() * kSeriesCapacity);
}
BENCHMARK(BM_Data2RoundTrip60000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
