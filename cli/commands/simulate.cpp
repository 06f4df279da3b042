// varnex-cli simulate: one closed-loop simulation of the 2-DOF PID on the
// identified model of a project folder, with its performance figures.

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/Json.h"
#include "tuning/SimulationProject.h"
#include "simulation/Figures.h"
#include "simulation/PIDController.h"
#include "simulation/PIDSimulation.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"

namespace varnex::cli {
namespace {

using namespace varnex::tuning;

constexpr const char* kName = "simulate";

int Usage(const std::string& message) {
    std::fprintf(stderr, "varnex-cli %s: %s\n", kName, message.c_str());
    return 2;
}

// One numeric option through a validated setter; false with a message when
// it is not a number or the setter refuses it.
bool ApplyNumber(Args& args, const char* option, const std::function<bool(double)>& set, std::string& error) {
    const std::optional<double> value = args.GetDouble(option);
    if (!args.Ok()) {
        error = args.Error();
        return false;
    }
    if (value && !set(*value)) {
        error = std::string(option) + " " + FormatFixed(*value, 6) + " is out of range";
        return false;
    }
    return true;
}

bool ApplyConditions(Args& args, std::string& error) {
    CSimRun& run = GetProjectData()->NowRun();
    auto f = [](double v) { return static_cast<float>(v); };
    const bool ok =
        ApplyNumber(args, "--mv-high", [&](double v) { return run.SetMVUpperLimit(f(v)); }, error) &&
        ApplyNumber(args, "--mv-low", [&](double v) { return run.SetMVLowerLimit(f(v)); }, error) &&
        ApplyNumber(args, "--ramp-up", [&](double v) { return run.SetSPRampUpVal(f(v)); }, error) &&
        ApplyNumber(args, "--ramp-down", [&](double v) { return run.SetSPRampDownVal(f(v)); }, error) &&
        ApplyNumber(args, "--ramp-unit",
                    [&](double v) { return v == std::trunc(v) && run.SetSPRampTmUnit(static_cast<int>(v)); },
                    error) &&
        ApplyNumber(args, "--step", [&](double v) { return run.SetStepVal(f(v)); }, error) &&
        ApplyNumber(args, "--step-start", [&](double v) { return run.SetStepStartTime(f(v)); }, error) &&
        ApplyNumber(args, "--step-end", [&](double v) { return run.SetStepEndTime(f(v)); }, error) &&
        ApplyNumber(args, "--stable-range", [&](double v) { return run.SetStableRange(f(v)); }, error) &&
        ApplyNumber(args, "--power",
                    [&](double v) { return v == std::trunc(v) && run.SetElectricPower(static_cast<int>(v)); },
                    error) &&
        ApplyNumber(args, "--heat-factor", [&](double v) { return run.SetHeatVolumeChg(f(v)); }, error);
    if (!ok) return false;
    if (args.Has("--easy")) run.SetEasySim(true);
    return true;
}

// The result record's options, set as a whole through the store's validator.
bool ApplyResult(Args& args, std::string& error) {
    CSimRun& run = GetProjectData()->NowRun();
    SimResult r = run.GetResult();
    const std::pair<const char*, double*> fields[] = {
        {"--p", &r.SimP}, {"--i", &r.SimI},   {"--d", &r.SimD},           {"--alpha", &r.Alpha},
        {"--sp0", &r.SP0}, {"--sp1", &r.SP1}, {"--chg-sp-time", &r.ChgSPTime},
    };
    for (const auto& [option, field] : fields) {
        const std::optional<double> value = args.GetDouble(option);
        if (!args.Ok()) {
            error = args.Error();
            return false;
        }
        if (value) *field = *value;
    }
    if (!run.SetResult(r)) {
        error = "refused: --p must be 0.1..999.9, --i and --d 0..9999 (0..999.9 with ID_TIME_UNIT 1), "
                "--alpha 0..1, --chg-sp-time 0..100000";
        return false;
    }
    return true;
}

bool WriteSeries(const std::string& path, const CSimRun& run) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    bool ok = std::fputs("Time,SP,PV,MV\n", out) >= 0;
    for (long i = 0; ok && i < run.GetCount(); ++i) {
        const SeriesRow& row = run.Rows()[i];
        const std::string line = FormatFixed(row.Time, 6) + "," + FormatFixed(row.SP, 6) + "," +
                                 FormatFixed(row.PV, 6) + "," + FormatFixed(row.MV, 6) + "\n";
        ok = std::fputs(line.c_str(), out) >= 0;
    }
    return std::fclose(out) == 0 && ok;
}

// A figure, or null when it is the run's "no value" mark.
void FigureJson(JsonWriter& json, const char* key, float value, float absent) {
    json.Key(key);
    if (value == absent) {
        json.Null();
    } else {
        json.Number(value);
    }
}

std::string FigureText(float value, float absent) { return value == absent ? "-" : FormatFixed(value, 1); }

int RunSimulate(const std::vector<std::string>& argv) {
    Args args(argv,
              {{"--project", 1}, {"--prefix", 1}, {"--p", 1}, {"--i", 1}, {"--d", 1}, {"--alpha", 1},
               {"--sp0", 1}, {"--sp1", 1}, {"--chg-sp-time", 1}, {"--end", 1}, {"--mv-high", 1},
               {"--mv-low", 1}, {"--ramp-up", 1}, {"--ramp-down", 1}, {"--ramp-unit", 1}, {"--step", 1},
               {"--step-start", 1}, {"--step-end", 1}, {"--stable-range", 1}, {"--power", 1},
               {"--heat-factor", 1}, {"--series", 1}, {"--trace", 1}},
              {"--easy", "--json"});
    if (!args.Ok()) return Usage(args.Error());
    if (!args.Positionals().empty()) return Usage("unexpected argument " + args.Positionals().front());
    const std::optional<std::string> dir = args.Get("--project");
    const std::optional<std::string> prefix = args.Get("--prefix");
    if (!dir || !prefix) return Usage("--project DIR and --prefix P are required");
    if (auto trace = args.Get("--trace")) DebugTraceOpen(*trace);

    std::string error;
    if (!LoadSimulationProject(*dir, *prefix, error)) {
        std::fprintf(stderr, "varnex-cli %s: %s\n", kName, error.c_str());
        return 1;
    }
    PrepareCurrentRun();
    if (!ApplyConditions(args, error) || !ApplyResult(args, error)) return Usage(error);
    double endTime = DefaultEndTime();
    const auto setEnd = [&](double v) {
        if (v < 0.0) return false;
        endTime = v;
        return true;
    };
    if (!ApplyNumber(args, "--end", setEnd, error)) return Usage(error);

    CProjectData& pd = *GetProjectData();
    CSimRun& run = pd.NowRun();
    pd.SetSimRunFlg(true);
    CPIDController controller;
    const bool ok = RunPIDSimulation(pd, controller, endTime);
    if (ok) {
        CalcFixTime(run, pd.GetDelta_t());
    } else {
        SimResult r = run.GetResult();
        r.AdjustTime = kNoAdjustTime;
        run.SetResult(r);
    }

    bool written = true;
    if (auto seriesPath = args.Get("--series")) {
        written = WriteSeries(*seriesPath, run);
        if (!written) std::fprintf(stderr, "varnex-cli %s: cannot write %s\n", kName, seriesPath->c_str());
    }

    const SimResult& r = run.GetResult();
    if (args.Has("--json")) {
        JsonWriter json;
        json.BeginObject().Field("ok", ok).Field("rows", run.GetCount());
        FigureJson(json, "settling_time", r.AdjustTime, kNoAdjustTime);
        FigureJson(json, "mv_total", r.MVTotalVal, kNoMVTotalVal);
        FigureJson(json, "overshoot", r.OverShoot, kNoOverShoot);
        json.Field("sp1", r.SP1).EndObject();
        std::printf("%s\n", json.Text().c_str());
    } else {
        const bool energy = run.GetConditions().ElectricPower != 0;
        std::printf("result         %s\n", ok ? "simulated" : "failed");
        std::printf("rows           %ld (dt %s s)\n", run.GetCount(), FormatFixed(pd.GetDelta_t(), 6).c_str());
        std::printf("SP             %s -> %s at %s s\n", FormatFixed(r.SP0, 1).c_str(), FormatFixed(r.SP1, 1).c_str(),
                    FormatFixed(r.ChgSPTime, 0).c_str());
        std::printf("PID            P %s  I %s  D %s  alpha %s\n", FormatFixed(r.SimP, 1).c_str(),
                    FormatFixed(r.SimI, 1).c_str(), FormatFixed(r.SimD, 1).c_str(), FormatFixed(r.Alpha, 2).c_str());
        std::printf("settling time  %s s\n", FigureText(r.AdjustTime, kNoAdjustTime).c_str());
        std::printf("%-14s %s\n", energy ? "energy Wh" : "MV integral", FigureText(r.MVTotalVal, kNoMVTotalVal).c_str());
        std::printf("overshoot      %s\n", FigureText(r.OverShoot, kNoOverShoot).c_str());
    }
    return ok && written ? 0 : 1;
}

const CommandRegistration kRegistration({
    kName,
    "simulate --project DIR --prefix P [--p X --i X --d X --alpha X --sp0 X --sp1 X --chg-sp-time X "
    "--end SECONDS --mv-high X --mv-low X --ramp-up X --ramp-down X --ramp-unit N --step X --step-start X "
    "--step-end X --stable-range X --easy --power W --heat-factor X] [--series FILE] [--trace FILE] [--json]",
    "Simulate PID control on the project's model (Model.csv, Data2.csv) and print the performance figures.",
    RunSimulate,
});

}  // namespace
}  // namespace varnex::cli
