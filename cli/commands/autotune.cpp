// varnex-cli autotune: the auto-tuning (relay) simulation on the identified
// model of a project folder; proposes P, I and D.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/Json.h"
#include "cli/OptionRange.h"
#include "tuning/SimulationProject.h"
#include "tuning/SimulationStep.h"
#include "simulation/ATSimulation.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"

namespace varnex::cli {
namespace {

using namespace varnex::tuning;

constexpr const char* kName = "autotune";

// Wrong arguments end with status 2; a project that cannot be used or a simulation without a
// result ends with 1.
int Usage(const std::string& message) {
    std::fprintf(stderr, "varnex-cli %s: %s\n", kName, message.c_str());
    return 2;
}

int RunAutotune(const std::vector<std::string>& argv) {
    Args args(argv, {{"--project", 1}, {"--prefix", 1}, {"--sp1", 1}, {"--trace", 1}}, {"--json"});
    if (!args.Ok()) return Usage(args.Error());
    if (!args.Positionals().empty()) return Usage("unexpected argument " + args.Positionals().front());
    const std::optional<std::string> dir = args.Get("--project");
    const std::optional<std::string> prefix = args.Get("--prefix");
    if (!dir || !prefix) return Usage("--project DIR and --prefix P are required");
    // Only the form of the number is checked here, so a typing error is reported before the
    // project is loaded. The range check has to wait, since the limits depend on the project's
    // settings.
    if (args.Has("--sp1") && !args.GetDouble("--sp1")) return Usage(args.Error());
    if (auto trace = args.Get("--trace")) DebugTraceOpen(*trace);

    std::string error;
    if (!LoadSimulationProject(*dir, *prefix, error)) {
        std::fprintf(stderr, "varnex-cli %s: %s\n", kName, error.c_str());
        return 1;
    }
    PrepareFreshCurrentRun();
    CProjectData& pd = *GetProjectData();
    // The AT set point within the set-point range of the project's input
    // type and unit, as the simulation page's SP edit.
    std::optional<double> sp1;
    if (args.Has("--sp1")) {
        // Asked for after the load, because the range comes from the input type and unit in the
        // store. An input type without a range makes --sp1 a usage error; without --sp1 the
        // question does not arise.
        const std::optional<NumberRange> range = StoreSetPointRange();
        if (!range)
            return Usage("--sp1: input type " + std::to_string(GetSettingData()->GetSensor_Type()) +
                         " has no set-point range");
        if (!GetInRange(args, "--sp1", *range, sp1, error)) return Usage(error);
    }
    if (sp1) {
        // Takes the current run's result, changes only the set point and sets it back, so the
        // other values stay as they were. SetResult can refuse the whole set; as the set point has
        // already passed its range check, the message points to the PID.
        SimResult r = pd.NowRun().GetResult();
        r.SP1 = *sp1;
        if (!pd.NowRun().SetResult(r)) {
            std::fprintf(stderr, "varnex-cli %s: the project's PID lies outside the ranges of the simulation page\n",
                         kName);
            return 1;
        }
    }

    pd.SetATRunFlg(true);
    // Receives the record and the row count of the simulation, so both are read only after
    // ATSimulation has returned.
    CATContext ctx;
    const ATResult result = ATSimulation(pd, ctx, GetSettingData()->GetID_TIME_UNIT());
    const ATRecord& rec = ctx.Record();
    // Both forms of output are also written after a failed simulation. The figures alone do not
    // show the failure, so a reader must go by "ok", by the result line or by the exit status.
    if (args.Has("--json")) {
        JsonWriter json;
        json.BeginObject()
            .Field("ok", result.Ok)
            .Field("p", result.P)
            .Field("i", result.I)
            .Field("d", result.D)
            .Field("l", rec.L)
            .Field("r", rec.R)
            .Field("cycle_rows", ctx.GetCount())
            .EndObject();
        std::printf("%s\n", json.Text().c_str());
    } else {
        // Same rule as in the tuning table: one decimal for time unit 1, otherwise whole seconds.
        const int idDecimals = GetSettingData()->GetID_TIME_UNIT() == 1 ? 1 : 0;
        std::printf("result      %s\n", result.Ok ? "values proposed" : "failed (no values)");
        std::printf("AT SP       %s\n", FormatFixed(rec.Spat, 1).c_str());
        std::printf("limit cycle %ld rows, L %s s, R %s\n", ctx.GetCount(), FormatFixed(rec.L, 3).c_str(),
                    FormatFixed(rec.R, 6).c_str());
        std::printf("PID         P %s  I %s  D %s\n", FormatFixed(result.P, 1).c_str(),
                    FormatFixed(result.I, idDecimals).c_str(), FormatFixed(result.D, idDecimals).c_str());
    }
    return result.Ok ? 0 : 1;
}

// Nothing else here refers to RunAutotune. It is reached through this object, which is constructed
// with the program's other namespace-scope objects and must therefore stay defined even though it
// looks unused.
const CommandRegistration kRegistration({
    kName,
    "autotune --project DIR --prefix P [--sp1 X] [--trace FILE] [--json]",
    "Run the auto-tuning (relay) simulation on the project's model and propose P, I and D.",
    RunAutotune,
});

}  // namespace
}  // namespace varnex::cli
