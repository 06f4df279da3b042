// varnex-cli import-log: runs the log import on a file and prints what it
// recognised and every record.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/Json.h"
#include "files/LogImport.h"
#include "store/Store.h"

namespace varnex::cli {
namespace {

// Applies --sensor-type to the store (the input type a page would have; the
// import itself does not depend on it); false (with a message) when refused.
bool ApplySensorType(Args& args, const char* command) {
    // An absent option leaves the store's input type alone and still counts as success; a
    // malformed number is seen only through args.Ok() after this call.
    const std::optional<long long> sensor = args.GetInt("--sensor-type");
    if (!args.Ok()) {
        std::fprintf(stderr, "varnex-cli %s: %s\n", command, args.Error().c_str());
        return false;
    }
    // The bounds are tested before the cast to int, so a huge number cannot wrap round into the
    // valid range. The setter has the last word and may refuse a type within 0..25.
    if (sensor && (*sensor < 0 || *sensor > 25 || !GetSettingData()->SetSensor_Type(static_cast<int>(*sensor)))) {
        std::fprintf(stderr, "varnex-cli %s: --sensor-type must be an input type 0..25\n", command);
        return false;
    }
    return true;
}

std::string FailureText(const LogImportResult& info) {
    std::string text = info.error.empty() ? "import failed" : info.error;
    if (info.failedLine > 0) text += " at line " + std::to_string(info.failedLine);
    return text;
}

// The remarks of the import (skipped lines, time limit, records beyond the
// table), one warning line each on standard error.
void PrintRemarks(const char* command, const std::string& path, const LogImportResult& info) {
    const std::vector<std::string> lines = DescribeLogImport(info);
    // Starts at 1 because the first element is the summary, which RunImportLog prints on standard
    // output itself. A list with the summary alone prints no warning.
    for (size_t i = 1; i < lines.size(); ++i)
        std::fprintf(stderr, "varnex-cli %s: warning: %s: %s\n", command, path.c_str(), lines[i].c_str());
}

// Returns 2 for bad usage, 1 when the file cannot be imported and 0 otherwise. Skipped or dropped
// lines are only remarked on and leave the status at 0.
int RunImportLog(const std::vector<std::string>& argv) {
    Args args(argv, {{"--sensor-type", 1}}, {"--json"});
    if (!args.Ok() || args.Positionals().size() != 1) {
        std::fprintf(stderr, "varnex-cli import-log: %s\n",
                     args.Ok() ? "expected one FILE" : args.Error().c_str());
        return 2;
    }
    // Done before the file is opened, so a refused type ends the command without an import.
    if (!ApplySensorType(args, "import-log")) return 2;
    const std::string& path = args.Positionals().front();

    CFileCSV file;
    LogImportResult info;
    if (!ReadLogFile(file, path, &info)) {
        std::fprintf(stderr, "varnex-cli import-log: %s: %s\n", path.c_str(), FailureText(info).c_str());
        return 1;
    }
    // A reference to the series in the store, which ReadLogFile has filled; the JSON and the table
    // both walk it by index.
    const CLogSeries& log = GetProjectData()->LogData();
    if (args.Has("--json")) {
        JsonWriter json;
        json.BeginObject().Field("layout", info.layout).Field("count", info.count).Key("records").BeginArray();
        for (long i = 0; i < log.GetCount(); ++i) {
            LogRecord r;
            log.GetRecord(i, r);
            json.BeginObject()
                .Field("time", r.TimeText())
                .Field("sp", r.SP)
                .Field("pv", r.PV)
                .Field("mv", r.MV)
                .EndObject();
        }
        json.EndArray();
        // The counters follow the records in the same object, so a reader of the JSON can tell a
        // complete import from a shortened one without parsing the warnings.
        json.Field("skipped_lines", info.skippedLines).Key("skipped").BeginArray();
        for (const LogSkippedLine& s : info.skipped)
            json.BeginObject().Field("line", s.line).Field("reason", s.reason).EndObject();
        json.EndArray()
            .Field("records_beyond_table", info.recordsDropped)
            .Field("stopped_at_line", info.timeLimitLine)
            .Field("lines_after_time_limit", info.linesAfterTimeLimit)
            .EndObject();
        std::printf("%s\n", json.Text().c_str());
        // The remarks go to standard error in this mode too, which keeps standard output a single
        // JSON document.
        PrintRemarks("import-log", path, info);
        return 0;
    }
    // front() needs at least one element, so DescribeLogImport has to return its summary line even
    // for an import without remarks.
    std::printf("%s: %s\n", path.c_str(), DescribeLogImport(info).front().c_str());
    PrintRemarks("import-log", path, info);
    // The widths 12, 12, 12 and 8 are repeated in the row format below; change both together or
    // the columns drift apart.
    std::printf("%-12s %12s %12s %8s\n", "time", "SP", "PV", "MV");
    for (long i = 0; i < log.GetCount(); ++i) {
        LogRecord r;
        log.GetRecord(i, r);
        // JsonWriter serves as number formatter, so the table shows the same digits as --json.
        // Each value gets a fresh writer because a writer collects its text, and these temporaries
        // live until printf returns.
        std::printf("%-12s %12s %12s %8s\n", r.Time, JsonWriter().Number(r.SP).Text().c_str(),
                    JsonWriter().Number(r.PV).Text().c_str(), JsonWriter().Number(r.MV).Text().c_str());
    }
    return 0;
}

// The fifth entry is the longer help text; its limits and skipping rules describe the import and
// have to be kept in step with it.
const CommandRegistration kRegistration({
    "import-log",
    "import-log FILE [--sensor-type N] [--json]",
    "Import a log file (own Log_data.csv or a foreign logger layout) and print its records.",
    RunImportLog,
    "A line whose time cannot be read or that lacks a cell fails the import. A line whose value is not a\n"
    "plain decimal number (NaN, infinity, hex, text after the number) or lies beyond +-1e6, or whose time\n"
    "repeats or runs backwards, is skipped; skipped lines, lines past the 60000-record table and lines after\n"
    "the 60000 s limit are counted and named on standard error. Only regular files are read.\n",
});

}  // namespace
}  // namespace varnex::cli
