// Saving and opening a full-size project: every series at its 60000-row
// capacity. Goals: writing every file under 60 ms, opening (unpack and read
// every file) under 150 ms. Packing and unpacking run on the user-interface thread, so
// their time is how long the window does not respond.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "files/SettingFiles.h"
#include "files/project/ProjectArchive.h"
#include "files/project/ProjectLoad.h"
#include "files/project/TabDlg.h"
#include "store/Store.h"

namespace {

using namespace varnex::project;

// A temporary folder holding a full project "Big" written by the pages' writers.
class FullProject {
public:
    FullProject() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "varnex-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        dir = tmpl;
        CSettingData& s = *GetSettingData();
        CProjectData& p = *GetProjectData();
        s.SetTC_Type("");
        char time[32];
        for (long i = 0; i < kSeriesCapacity; ++i) {
            std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld.00", i / 3600 % 48, i / 60 % 60, i % 60);
            p.LogData().SetRecord(i, time, 20.0 + i * 0.001, 40.0, 100.0);
            p.Data1().SetRow(i, {i * 1.0, 20.0 + i * 0.001, 40.0, 100.0});
            p.Data2().SetRow(i, {i * 1.0, 20.0 + i * 0.001, 40.0, 100.0});
            p.Data3().SetRow(i, {i * 1.0, 20.5 + i * 0.001, 40.0, 100.0});
            p.NowRun().SetRow(i, {i * 1.0, 20.0 + i * 0.002, 55.0, 100.0});
            s.MemRun().SetRow(i, {i * 1.0, 20.0 + i * 0.003, 45.0, 100.0});
            s.BasRun().SetRow(i, {i * 1.0, 20.0 + i * 0.004, 35.0, 100.0});
        }
        p.LogData().SetCount(kSeriesCapacity);
        p.Data1().SetCount(kSeriesCapacity);
        p.Data2().SetCount(kSeriesCapacity);
        p.NowRun().SetCount(kSeriesCapacity);
        s.MemRun().SetCount(kSeriesCapacity);
        s.BasRun().SetCount(kSeriesCapacity);
        CElse().SaveData(dir, "Big");
        for (int page = 0; page < kPageCount; ++page) SavePageFiles(page, dir, "Big");
    }
    ~FullProject() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

FullProject& Project() {
    static FullProject project;
    return project;
}

// Removes the project's CSV files from the folder (not timed). A save
// deletes them before the pages write theirs, and Open sets the open
// project's files aside before it unpacks: the files are written under
// names that do not exist. (Replacing a file frees its old blocks, and with
// a file system mounted with online discard that waits on the disk.)
void RemoveCsvFiles(benchmark::State& state, const std::string& dir) {
    state.PauseTiming();
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".csv") std::filesystem::remove(e.path());
    state.ResumeTiming();
}

// Every file of the project written from the store, as a save has the pages
// write them into the work folder before packing.
void BM_WriteFullProject(benchmark::State& state) {
    const std::string dir = Project().dir + "/write";
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        RemoveCsvFiles(state, dir);
        bool ok = CElse().SaveData(dir, "Big");
        for (int page = 0; page < kPageCount; ++page) ok = SavePageFiles(page, dir, "Big") && ok;
        if (!ok) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteFullProject)->Unit(benchmark::kMillisecond);

void BM_PackFullProject(benchmark::State& state) {
    const std::string dir = Project().dir;
    for (auto _ : state) {
        if (!PackProject(dir, "Big")) state.SkipWithError("pack failed");
    }
    std::uintmax_t input = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".csv") input += e.file_size();
    state.counters["csv_MB"] = static_cast<double>(input) / 1e6;
    state.counters["archive_MB"] = static_cast<double>(std::filesystem::file_size(dir + "/Big.tcs")) / 1e6;
}
BENCHMARK(BM_PackFullProject)->Unit(benchmark::kMillisecond);

void BM_UnpackFullProject(benchmark::State& state) {
    const std::string dir = Project().dir;
    PackProject(dir, "Big");
    const std::string out = dir + "/out";
    std::filesystem::create_directories(out);
    for (auto _ : state) {
        if (!UnpackArchive(dir + "/Big.tcs", out, "Big")) state.SkipWithError("unpack failed");
    }
}
BENCHMARK(BM_UnpackFullProject)->Unit(benchmark::kMillisecond);

// Unpacking and reading every file into the store, as Open does (into the
// work folder: the unpacked copies are not pushed to the disk).
void BM_LoadFullProject(benchmark::State& state) {
    const std::string dir = Project().dir;
    PackProject(dir, "Big");
    const std::string work = dir + "/work";
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(dir + "/Big.tcs", work + "/Big.tcs", std::filesystem::copy_options::overwrite_existing);
    for (auto _ : state) {
        RemoveCsvFiles(state, work);
        int highest = 0;
        if (!LoadProject(work, "Big", nullptr, highest) || highest != 3) state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_LoadFullProject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
