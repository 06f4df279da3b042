// libFuzzer target of the project files: arbitrary bytes go through the CSV
// base (Load, both header searches, cell access), the log import and every
// project file reader. None of them may crash, hang or leak; all must fail
// cleanly on garbage.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/FileCSV.h"
#include "files/LogImport.h"
#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "store/Store.h"

namespace {

// Feeds each input through two passes. The first parses the bytes in memory and probes the CSV
// base alone; the second writes them to one file and runs the file readers on it, reaching that
// file under each project file name through links. The workspace behind those names is built on
// the first call and reused, so later inputs only overwrite the one file. Loaded rows land in the
// shared project data, whose counts and values are then checked. A broken expectation aborts,
// which the fuzzer reports as a crash, while the readers' own results are ignored.
constexpr const char* kPrefix = "F";

// A private folder where every project file name links to one input file.
struct Workspace {
    std::string folder;
    std::string input;

    Workspace() {
        char tmpl[] = "/tmp/varnex-fuzz-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) std::abort();
        folder = tmpl;
        input = folder + "/input.csv";
        for (const char* name : {CSet::kFileName, CLog_condition::kFileName, CSim_condition::kFileName,
                                 CElse::kFileName, CLog_Data::kFileName, CModel::kFileName, CData1::kFileName,
                                 CData2::kFileName, CData3::kFileName, CSim_data::kFileName}) {
            const std::string link = MakeProjectFilePath(folder, kPrefix, name);
            // A link may be made before its target exists, so the names can be set up here
            // although input.csv is first written by a later step.
            if (symlink(input.c_str(), link.c_str()) != 0) std::abort();
        }
    }
};

Workspace& Work() {
    static Workspace w;
    return w;
}

void ExerciseBase(const uint8_t* data, size_t size) {
    CFileCSV csv;
    if (!csv.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size))) return;
    try {
        const int row = csv.FindHeaderRow({"Date", "Time", "SP", "PV", "MV"});
        if (row >= 0) {
            for (int r = row + 1; r < csv.GetRowCount(); ++r) (void)csv.GetValue(csv.ColumnOf("PV"), r);
        }
    } catch (const CsvAccessError&) {
    }
    // This search stands outside the try blocks: an exception from it would escape and end the run
    // as a crash, whereas cell access may throw CsvAccessError.
    const int loose = csv.FindHeaderRowLoose({"日付", "時刻", "pv", "mv"});
    if (loose >= 0) {
        // The row after the header may lie one past the last row, so a refused access is an
        // accepted result.
        try {
            (void)csv.GetCell(csv.ColumnOf("時刻"), loose + 1);
        } catch (const CsvAccessError&) {
        }
    }
    for (int r = 0; r < csv.GetRowCount() && r < 64; ++r) {
        const CRecordSet& rec = csv.GetRecord(r);
        if (rec.GetCount() > 0) {
            (void)CFileCSV::ParseClock(rec.GetField(0));
            (void)CFileCSV::ParseClockFraction(rec.GetField(0));
            (void)CFileCSV::SplitFields(rec.GetField(0), " ");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ExerciseBase(data, size);

    Workspace& w = Work();
    std::FILE* f = std::fopen(w.input.c_str(), "wb");
    if (f == nullptr) std::abort();
    // An empty input skips the write, but opening with "wb" has already truncated the file, so the
    // readers see an empty file and not the previous input.
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    CFileCSV file;
    LogImportResult info;
    const bool imported = ReadLogFile(file, w.input, &info);
    const long count = GetProjectData()->LogData().GetCount();
    // The range must hold even after a refused import; info.count has to match only after a
    // successful one.
    if (count < 0 || count > kSeriesCapacity) std::abort();
    if (imported && info.count != count) std::abort();
    // An import stores only values read as written: finite, within the bound.
    if (imported) {
        const LogRecord* recs = GetProjectData()->LogData().Records();
        for (long i = 0; i < count; ++i) {
            // The test is negated because a NaN fails both comparisons and so aborts too.
            for (const double v : {recs[i].PV, recs[i].MV, recs[i].SP})
                if (!(v >= -kMaxLogValueMagnitude && v <= kMaxLogValueMagnitude)) std::abort();
        }
        if (info.skipped.size() > kReportedSkippedLines ||
            static_cast<long>(info.skipped.size()) > info.skippedLines)
            std::abort();
    }

    CSet().LoadData(w.folder, kPrefix);
    CLog_condition().LoadData(w.folder, kPrefix);
    CSim_condition().LoadData(w.folder, kPrefix);
    CElse().LoadData(w.folder, kPrefix);
    CModel().LoadData(w.folder, kPrefix);
    CData1().LoadData(w.folder, kPrefix);
    CData2().LoadData(w.folder, kPrefix);
    CData3().LoadData(w.folder, kPrefix);
    CSim_data().LoadData(w.folder, kPrefix);
    if (GetProjectData()->Data1().GetCount() > kSeriesCapacity) std::abort();
    return 0;
}
