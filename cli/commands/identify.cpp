// varnex-cli identify: imports a log, identifies the process model with the
// store's constants (options override some of them) and prints the model,
// its figures and result codes; optionally writes Model.csv and Data1..3.csv.

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "files/LogImport.h"
#include "files/SeriesFiles.h"
#include "files/project/ProjectPaths.h"
#include "identification/CreateModel.h"
#include "identification/SeriesPrep.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"
#include "cli/Reports.h"
#include "tuning/ModelStep.h"

namespace varnex::cli {
namespace {

// Turns one logged step response into model coefficients and reports them, with the shared project
// store as the meeting point of the steps. RunIdentify checks the options, puts the numeric ones
// into the store, imports the log, resamples it and then lets CreateModel work on the result.
// CModelWork carries the intermediate figures from step to step, while TextReport and the file
// writers take the finished model from the store. The order matters: ApplyRange needs the time
// span that resampling leaves in the work object, and the report has to follow
// DiscardSoftErrorModel. A refused option ends with status 2, a failed import, model or file with
// 1.
constexpr const char* kName = "identify";

// Returns the status itself, so that a caller can print the reason and leave in one statement:
// return Usage(text).
int Usage(const std::string& message) {
    std::fprintf(stderr, "varnex-cli %s: %s\n", kName, message.c_str());
    return 2;
}

// Applies one numeric option through the store's validated setter.
template <typename T, typename Setter>
bool ApplyOption(Args& args, const char* option, Setter set, std::string& error) {
    // A malformed number shows up in args.Ok() only after this conversion, so the test has to
    // follow the call. An option that was not given yields no value and leaves the store's
    // constant as it is.
    const std::optional<double> value = args.GetDouble(option);
    if (!args.Ok()) {
        error = args.Error();
        return false;
    }
    if (!value) return true;
    // The finite test comes first, so NaN and infinity don't reach the setter, which may still
    // refuse a finite value by returning false. The message shows the number as parsed, before the
    // cast to T.
    if (!std::isfinite(*value) || !set(static_cast<T>(*value))) {
        error = std::string(option) + " " + FormatFixed(*value, 6) + " is out of range";
        return false;
    }
    return true;
}

// Stops at the first refusal, with the constants accepted before it already in the store. The
// caller leaves the command at once in that case, so no identification runs on a half-applied set.
bool ApplyConstants(Args& args, std::string& error) {
    CProjectData& pd = *GetProjectData();
    for (const char* option : {"--na", "--nb"}) {
        const std::optional<long long> n = args.GetInt(option);
        if (!args.Ok()) {
            error = args.Error();
            return false;
        }
        if (!n) continue;
        // The range test guards the cast as well: 4294967298 would typically become 2 when
        // narrowed to int and pass for a valid count. Because && short-circuits, the cast and the
        // setter run only for 2 to 5.
        const bool ok = (*n >= 2 && *n <= 5) &&
                        (std::string(option) == "--na" ? pd.SetInput_Num(static_cast<int>(*n))
                                                       : pd.SetOutput_Num(static_cast<int>(*n)));
        if (!ok) {
            error = std::string(option) + " must be 2..5";
            return false;
        }
    }
    // The chain ends at the first option that fails, so error holds the text of that one and the
    // options after it are not looked at.
    return ApplyOption<double>(args, "--sampling-width", [&](double v) { return pd.SetSampling_Width(v); }, error) &&
           ApplyOption<float>(args, "--offset", [&](float v) { return pd.SetOffset(v); }, error) &&
           ApplyOption<double>(args, "--lag-low", [&](double v) { return pd.SetLag_Low(v); }, error) &&
           ApplyOption<double>(args, "--lag-high", [&](double v) { return pd.SetLag_High(v); }, error) &&
           ApplyOption<double>(args, "--err-limit", [&](double v) { return pd.SetErr_Average_Limit(v); }, error);
}

// The user's model range, checked against the span of Data1 (0 0 = automatic).
bool ApplyRange(Args& args, const CModelWork& work, std::string& error) {
    // Without the option the function returns before it touches the range fields in the store.
    if (!args.Has("--range")) return true;
    const std::vector<std::string> values = args.GetAll("--range");
    long long start = 0;
    long long end = 0;
    if (values.size() != 2 || !ParseStrictInt(values[0], start) || !ParseStrictInt(values[1], end)) {
        error = "--range takes two whole numbers of seconds";
        return false;
    }
    CProjectData& pd = *GetProjectData();
    // Without an automatic range found before, the range may cover the whole log.
    const int span = static_cast<int>(std::floor(work.Scope().TotalTime));
    pd.SetModel_Create_Start(0);
    pd.SetModel_Create_End(span);
    pd.SetModel_Create_Max(span);
    // The three comparisons work on the long long values and together hold both ends within
    // 0..span, so the casts to int lose nothing. With a span of 125, "10 130" fails at 130 > 125,
    // while equal ends such as "10 10" pass this test and go on to the setters.
    if (start < 0 || end > span || start > end || !pd.SetModel_Range_Start(static_cast<int>(start)) ||
        !pd.SetModel_Range_End(static_cast<int>(end))) {
        error = "--range must satisfy 0 <= START <= END <= " + std::to_string(span) + " (the log's span in s)";
        return false;
    }
    return true;
}

// stat follows symbolic links, so a link to a folder counts as one. A path that is missing or
// cannot be examined gives false, just like a plain file.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Goes on after a failure, so each of the four files is tried and each one that fails gets its own
// line on standard error. The writers receive only folder and prefix; one failure is enough for a
// false result.
bool WriteFiles(const std::string& dir, const std::string& prefix) {
    bool ok = true;
    if (!CModel().SaveData(dir, prefix)) {
        std::fprintf(stderr, "varnex-cli %s: cannot write %s\n", kName,
                     MakeProjectFilePath(dir, prefix, CModel::kFileName).c_str());
        ok = false;
    }
    if (!CData1().SaveData(dir, prefix)) {
        std::fprintf(stderr, "varnex-cli %s: cannot write %s\n", kName,
                     MakeProjectFilePath(dir, prefix, CData1::kFileName).c_str());
        ok = false;
    }
    if (!CData2().SaveData(dir, prefix)) {
        std::fprintf(stderr, "varnex-cli %s: cannot write %s\n", kName,
                     MakeProjectFilePath(dir, prefix, CData2::kFileName).c_str());
        ok = false;
    }
    if (!CData3().SaveData(dir, prefix)) {
        std::fprintf(stderr, "varnex-cli %s: cannot write %s\n", kName,
                     MakeProjectFilePath(dir, prefix, CData3::kFileName).c_str());
        ok = false;
    }
    return ok;
}

using RunFacts = tuning::ModelRunFacts;

void TextReport(const RunFacts& facts, const CModelWork& work) {
    const CProjectData& pd = *GetProjectData();
    // The five a and five b slots are printed whatever --na and --nb were. They get 15 decimals
    // because the default 6 would show a coefficient such as 0.0000004 as zero.
    const ModelCoefficients m = pd.GetModelCoefficients();
    auto num = [](double v, int decimals = 6) { return FormatFixed(v, decimals); };
    // Looked at in both outcomes, since a stored model can still carry a reason, which is then
    // joined on with ", but ". For kNone the failure text follows "stored" without a separator, so
    // any wording given to that value must fit there.
    const ModelFailure reason = work.Failure();
    if (facts.result) {
        std::printf("result        model stored%s%s\n", reason == ModelFailure::kNone ? "" : ", but ",
                    ModelFailureText(reason));
    } else {
        std::printf("result        failed: %s\n", ModelFailureText(reason));
    }
    std::string codes;
    // Empty slots are skipped and the others joined by one blank: "", "E1", "", "E3", "" would
    // print as "E1 E3". With no code at all a dash is printed.
    for (int i = 0; i < 5; ++i) {
        if (pd.GetE(i).empty()) continue;
        if (!codes.empty()) codes += ' ';
        codes += pd.GetE(i);
    }
    std::printf("codes         %s\n", codes.empty() ? "-" : codes.c_str());
    if (!facts.result) {
        // No model: only what was found in the data.
        std::printf("step time     %s\n", facts.tsp ? (num(*facts.tsp) + " s").c_str() : "not found");
        std::printf("series        Data1 %ld rows (grid %s s)\n", pd.Data1().GetCount(),
                    num(static_cast<double>(work.Scope().DeltaT)).c_str());
        // Leaves before the coefficients and gain, because without a result the store holds no
        // model of this run to show.
        return;
    }
    std::printf("delta_t       %s s\n", num(pd.GetDelta_t()).c_str());
    std::printf("a             %s %s %s %s %s\n", num(m.A[0], 15).c_str(), num(m.A[1], 15).c_str(),
                num(m.A[2], 15).c_str(), num(m.A[3], 15).c_str(), num(m.A[4], 15).c_str());
    std::printf("b             %s %s %s %s %s\n", num(m.B[0], 15).c_str(), num(m.B[1], 15).c_str(),
                num(m.B[2], 15).c_str(), num(m.B[3], 15).c_str(), num(m.B[4], 15).c_str());
    std::printf("c             %s\n", num(m.C, 15).c_str());
    std::printf("dead time     %s s\n", num(pd.GetD()).c_str());
    std::printf("gain          %s\n", num(pd.GetG()).c_str());
    std::printf("time constant %s s\n", num(pd.GetF()).c_str());
    std::printf("offset        %s\n", num(pd.GetModelOffset()).c_str());
    std::printf("mean error    %s (limit %s)\n", num(pd.GetErr_Average()).c_str(),
                num(pd.GetErr_Average_Limit()).c_str());
    std::printf("model range   %d .. %d s\n", pd.GetModel_Range_Start(), pd.GetModel_Range_End());
    std::printf("step time     %s s, rise time %s s\n", facts.tsp ? num(*facts.tsp).c_str() : "-",
                num(work.Scope().RiseTime).c_str());
    std::printf("series        Data1 %ld rows (grid %s s), Data2 %ld rows\n", pd.Data1().GetCount(),
                num(static_cast<double>(work.Scope().DeltaT)).c_str(), pd.Data2().GetCount());
}

// Statuses: 2 for a refused option, 1 when the import, the model or a file fails, 0 otherwise.
// Option checks that need no log come before the import; only --range has to wait, as its limit is
// the length of the log.
int RunIdentify(const std::vector<std::string>& argv) {
    Args args(argv,
              {{"--na", 1}, {"--nb", 1}, {"--sampling-width", 1}, {"--offset", 1}, {"--lag-low", 1},
               {"--lag-high", 1}, {"--range", 2}, {"--err-limit", 1}, {"--out", 1}, {"--prefix", 1},
               {"--trace", 1}},
              {"--json"});
    if (!args.Ok()) return Usage(args.Error());
    if (args.Positionals().size() != 1) return Usage("expected one LOG file");
    const std::optional<std::string> outDir = args.Get("--out");
    const std::optional<std::string> prefix = args.Get("--prefix");
    // Both or neither: WriteFiles is later called with *prefix after a test of outDir alone, which
    // relies on this check.
    if (outDir.has_value() != prefix.has_value()) return Usage("--out and --prefix go together");
    std::string why;
    if (prefix && !project::IsUsableProjectPrefix(*prefix, &why)) return Usage("--prefix " + why);
    // The folder has to exist already and is not created here. Testing it now reports a mistyped
    // path before the log is read.
    if (outDir && !IsDirectory(*outDir)) return Usage("--out " + *outDir + " is not a folder");
    if (auto trace = args.Get("--trace")) DebugTraceOpen(*trace);
    std::string error;
    if (!ApplyConstants(args, error)) return Usage(error);

    const std::string& path = args.Positionals().front();
    CFileCSV file;
    LogImportResult info;
    if (!ReadLogFile(file, path, &info)) {
        std::string reason = info.error.empty() ? "import failed" : info.error;
        // A line number of 0 means the failure belongs to no particular line, so nothing is added.
        if (info.failedLine > 0) reason += " at line " + std::to_string(info.failedLine);
        std::fprintf(stderr, "varnex-cli %s: %s: %s\n", kName, path.c_str(), reason.c_str());
        return 1;
    }

    CProjectData& pd = *GetProjectData();
    CModelWork work;
    RunFacts facts;
    facts.layout = info.layout;
    // Resampling comes first because ApplyRange takes the log's span from the scope it leaves in
    // work. If it fails, neither the range nor the model is attempted.
    if (ReSample1(work)) {
        if (!ApplyRange(args, work, error)) return Usage(error);
        double tsp = 0.0;
        int32_t tspIndex = 0;
        if (GetTsp(work, tsp, tspIndex)) facts.tsp = tsp;   // CreateModel finds it again; it keeps no copy
        pd.SetModelRunFlg(true);
        facts.result = CreateModel(work);
    } else {
        // The log could not be put on a grid: the run fails as a whole.
        for (int i = 0; i < 5; ++i) pd.SetE(i, work.ResultCode()[static_cast<size_t>(i)]);
    }
    // Has to stay ahead of both the file writing and the report, so that the two show the store in
    // the same state, as this call leaves it.
    tuning::DiscardSoftErrorModel();

    // Without --out this counts as written. With it the files are attempted even when no model
    // came out, and a failed file turns the status to 1 although the model itself was stored.
    const bool written = !outDir || WriteFiles(*outDir, *prefix);
    if (args.Has("--json")) {
        std::printf("%s\n", ModelJson(tuning::CollectModelFacts(facts, work)).c_str());
    } else {
        TextReport(facts, work);
    }
    return facts.result && written ? 0 : 1;
}

// Constructed during static initialisation, which hands RunIdentify over as a function pointer.
// All names here are local to this source, so a linker that picks objects from a static library on
// demand would find no reference that pulls it in.
const CommandRegistration kRegistration({
    kName,
    "identify LOG [--na N] [--nb N] [--sampling-width S] [--offset V] [--lag-low L] [--lag-high L] "
    "[--range START END] [--err-limit E] [--out DIR --prefix P] [--trace FILE] [--json]",
    "Identify the process model (ARX with dead time) from a logged step response.",
    RunIdentify,
});

}  // namespace
}  // namespace varnex::cli
