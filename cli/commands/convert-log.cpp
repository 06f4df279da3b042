// varnex-cli convert-log: imports a log file (the program's own or a foreign
// logger's) and writes it as a project's Log_data.csv.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "files/SeriesFiles.h"
#include "files/project/ProjectPaths.h"
#include "store/Store.h"

namespace varnex::cli {
namespace {

// Checks the arguments, reads the source into the log store and saves that store under the
// project's name. Wrong arguments give status 2, a failed import or write gives 1.
int RunConvertLog(const std::vector<std::string>& argv) {
    Args args(argv, {{"--prefix", 1}, {"--sensor-type", 1}}, {});
    if (!args.Ok() || args.Positionals().size() != 2) {
        std::fprintf(stderr, "varnex-cli convert-log: %s\n",
                     args.Ok() ? "expected FILE and OUTDIR" : args.Error().c_str());
        return 2;
    }
    // The unsaved project's name is the default prefix.
    const std::string prefix = args.Get("--prefix").value_or("PJ1");
    std::string why;
    if (!project::IsUsableProjectPrefix(prefix, &why)) {
        std::fprintf(stderr, "varnex-cli convert-log: --prefix %s\n", why.c_str());
        return 2;
    }
    // GetInt can itself record an error, for instance for text that is no number, so Ok() has to
    // be asked a second time after it.
    const std::optional<long long> sensor = args.GetInt("--sensor-type");
    if (!args.Ok()) {
        std::fprintf(stderr, "varnex-cli convert-log: %s\n", args.Error().c_str());
        return 2;
    }
    // The range is tested before the cast, so a large number cannot be narrowed into a valid type.
    // The type is set before the file is read and saved because it picks the SP/PV format. Both 0
    // and 25 are accepted.
    if (sensor && (*sensor < 0 || *sensor > 25 || !GetSettingData()->SetSensor_Type(static_cast<int>(*sensor)))) {
        std::fprintf(stderr, "varnex-cli convert-log: --sensor-type must be an input type 0..25\n");
        return 2;
    }
    const std::string& source = args.Positionals()[0];
    const std::string& folder = args.Positionals()[1];

    CFileCSV file;
    LogImportResult info;
    if (!ReadLogFile(file, source, &info)) {
        std::string reason = info.error.empty() ? "import failed" : info.error;
        if (info.failedLine > 0) reason += " at line " + std::to_string(info.failedLine);
        std::fprintf(stderr, "varnex-cli convert-log: %s: %s\n", source.c_str(), reason.c_str());
        return 1;
    }
    // A file can be read without an error and still hold no records. Stopping here keeps an empty
    // log from being written to the output folder.
    if (info.count == 0) {
        std::fprintf(stderr, "varnex-cli convert-log: %s: the file holds no data lines\n", source.c_str());
        return 1;
    }
    // The object is created on the spot and gets no data from here: it saves the shared log
    // records that ReadLogFile filled, so the import must come first.
    if (!CLog_Data().SaveData(folder, prefix)) {
        std::fprintf(stderr, "varnex-cli convert-log: cannot write %s\n",
                     MakeProjectFilePath(folder, prefix, CLog_Data::kFileName).c_str());
        return 1;
    }
    std::printf("%s: %ld records (layout %d)\n", MakeProjectFilePath(folder, prefix, CLog_Data::kFileName).c_str(),
                info.count, info.layout);
    // What was not converted, so that nothing is left out without a word.
    const std::vector<std::string> remarks = DescribeLogImport(info);
    // Starts at the second entry, so the first remark is not printed, and a list of one or none
    // prints nothing. Warnings leave the exit status at 0.
    for (size_t i = 1; i < remarks.size(); ++i)
        std::fprintf(stderr, "varnex-cli convert-log: warning: %s: %s\n", source.c_str(), remarks[i].c_str());
    return 0;
}

const CommandRegistration kRegistration({
    "convert-log",
    "convert-log FILE OUTDIR [--prefix P] [--sensor-type N]",
    "Import a log file and write it as OUTDIR/<P>_Log_data.csv (P defaults to PJ1; N picks the SP/PV format).",
    RunConvertLog,
    "Only values read as written are converted: lines the import skips (see 'import-log --help') are counted\n"
    "and the first of them named with their line numbers on standard error.\n",
});

}  // namespace
}  // namespace varnex::cli
