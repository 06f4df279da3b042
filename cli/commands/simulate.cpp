// varnex-cli simulate: one closed-loop simulation of the 2-DOF PID on the
// identified model of a project folder, with its performance figures.

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/Json.h"
#include "cli/OptionRange.h"
#include "tuning/SimulationProject.h"
#include "tuning/SimulationStep.h"
#include "simulation/Figures.h"
#include "simulation/PIDController.h"
#include "simulation/PIDSimulation.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"
#include "store/ValueTable.h"

namespace varnex::cli {
namespace {

using namespace varnex::tuning;

constexpr const char* kName = "simulate";

// Returns the exit status for bad usage, so that callers can print and leave with a single "return
// Usage(...)".
int Usage(const std::string& message) {
    std::fprintf(stderr, "varnex-cli %s: %s\n", kName, message.c_str());
    return 2;
}

// Builds the range in one expression, which lets the option checks below stand in a single
// condition.
NumberRange Range(double low, double high, int decimals, bool whole = false) {
    NumberRange r;
    r.low = low;
    r.high = high;
    r.decimals = decimals;
    r.whole = whole;
    return r;
}

// A value the checks above accepted and the store's setter still refused.
bool Refused(const char* option, std::string& error) {
    // The result is false in all cases, so that a setter's failure can be passed on with "return
    // Refused(...)".
    error = std::string(option) + " was refused by the store";
    return false;
}

// The conditions of the run, each checked against the range of the
// condition dialog before the store's validated setter takes it.
bool ApplyConditions(Args& args, std::string& error) {
    // Works in three passes: it reads and range-checks the options, then checks the pairs, then
    // calls the setters. The run is not touched until the first two passes succeed. An option that
    // was not given leaves its optional empty, and the run's present value stands.
    CSimRun& run = GetProjectData()->NowRun();
    // The input type decides how ramps are entered: tenths up to 999.9 for a decimal type,
    // otherwise whole numbers up to 9999. The lower end of --ramp-down lies one such step below
    // zero, at -0.1 or -1.
    const bool decimal = IsDecimalType(GetSettingData()->GetSensor_Type());
    std::optional<double> mvHigh, mvLow, rampUp, rampDown, rampUnit, step, stepStart, stepEnd, stable, power, factor;
    // The chain stops at the first option that fails, so the error text names that one.
    if (!GetInRange(args, "--mv-high", Range(0.1, 100.0, 1), mvHigh, error) ||
        !GetInRange(args, "--mv-low", Range(0.0, 99.9, 1), mvLow, error) ||
        !GetInRange(args, "--ramp-up", decimal ? Range(0.0, 999.9, 1) : Range(0.0, 9999.0, 0), rampUp, error) ||
        !GetInRange(args, "--ramp-down", decimal ? Range(-0.1, 999.9, 1) : Range(-1.0, 9999.0, 0), rampDown,
                    error) ||
        !GetInRange(args, "--ramp-unit", Range(0.0, 2.0, 0, true), rampUnit, error) ||
        !GetInRange(args, "--step", Range(-100.0, 100.0, 1), step, error) ||
        !GetInRange(args, "--step-start", Range(0.0, 99999.0, 0), stepStart, error) ||
        !GetInRange(args, "--step-end", Range(0.0, 99999.0, 0), stepEnd, error) ||
        !GetInRange(args, "--stable-range", Range(0.1, 100.0, 1), stable, error) ||
        !GetInRange(args, "--power", Range(0.0, 100000.0, 0, true), power, error) ||
        !GetInRange(args, "--heat-factor", Range(0.1, 10.0, 1), factor, error))
        return false;
    // The pairs as the dialog keeps them: the lower MV limit below the
    // upper, the disturbance's start no later than its end.
    const SimConditions& c = run.GetConditions();
    // A missing half of the pair is taken from the run. With --mv-low 60 alone and a present upper
    // limit of 50, the test 60 < 50 fails and the option is refused, although 60 lies within its
    // own range.
    const double high = mvHigh.value_or(c.MVUpperLimit);
    const double low = mvLow.value_or(c.MVLowerLimit);
    // Tested only when one of the two was given, so the pair already in the run is not judged
    // here. The limits must differ, while the start and end of the step below may be equal.
    if ((mvHigh || mvLow) && !(low < high)) {
        error = "--mv-low " + FormatFixed(low, 1) + " must lie below the MV upper limit " + FormatFixed(high, 1) +
                " (--mv-high)";
        return false;
    }
    const double start = stepStart.value_or(c.StepStartTime);
    const double end = stepEnd.value_or(c.StepEndTime);
    if ((stepStart || stepEnd) && !(start <= end)) {
        error = "--step-start " + FormatFixed(start, 0) + " must not lie after the step's end " + FormatFixed(end, 0) +
                " (--step-end)";
        return false;
    }
    auto f = [](double v) { return static_cast<float>(v); };
    // A refusal ends the chain, but the setters before it have already changed the run. That does
    // no harm here because the caller then ends the command; a caller that went on would work with
    // a half-applied set.
    if (mvHigh && !run.SetMVUpperLimit(f(*mvHigh))) return Refused("--mv-high", error);
    if (mvLow && !run.SetMVLowerLimit(f(*mvLow))) return Refused("--mv-low", error);
    if (rampUp && !run.SetSPRampUpVal(f(*rampUp))) return Refused("--ramp-up", error);
    if (rampDown && !run.SetSPRampDownVal(f(*rampDown))) return Refused("--ramp-down", error);
    if (rampUnit && !run.SetSPRampTmUnit(static_cast<int>(*rampUnit))) return Refused("--ramp-unit", error);
    if (step && !run.SetStepVal(f(*step))) return Refused("--step", error);
    if (stepStart && !run.SetStepStartTime(f(*stepStart))) return Refused("--step-start", error);
    if (stepEnd && !run.SetStepEndTime(f(*stepEnd))) return Refused("--step-end", error);
    if (stable && !run.SetStableRange(f(*stable))) return Refused("--stable-range", error);
    if (power && !run.SetElectricPower(static_cast<int>(*power))) return Refused("--power", error);
    if (factor && !run.SetHeatVolumeChg(f(*factor))) return Refused("--heat-factor", error);
    // The option can only switch this on; without it the run keeps the setting it has.
    if (args.Has("--easy")) run.SetEasySim(true);
    return true;
}

// A set point given on the command line: within the set-point range of the
// project's input type and unit, as the simulation page's SP edits.
bool GetSetPoint(Args& args, const char* option, std::optional<double>& value, std::string& error) {
    // Leaves before the range is looked up, so a project whose input type has no set-point range
    // can still be run with the set points it holds.
    if (!args.Has(option)) return true;
    const std::optional<NumberRange> range = StoreSetPointRange();
    if (!range) {
        error = std::string(option) + ": input type " + std::to_string(GetSettingData()->GetSensor_Type()) +
                " has no set-point range";
        return false;
    }
    return GetInRange(args, option, *range, value, error);
}

// The result record's options, each checked against the range of its edit
// on the simulation page, then set as a whole through the store's validator.
bool ApplyResult(Args& args, std::string& error) {
    // Starts from a copy of the run's record and lays the given options over it, so values that
    // were not given stay as they are. The run itself changes only in SetResult.
    CSimRun& run = GetProjectData()->NowRun();
    SimResult r = run.GetResult();
    std::optional<double> p, i, d, alpha, sp0, sp1, change;
    if (!GetInRange(args, "--p", Range(0.1, 999.9, 1), p, error) ||
        !GetInRange(args, "--i", StoreIdTimeRange(), i, error) ||
        !GetInRange(args, "--d", StoreIdTimeRange(), d, error) ||
        !GetInRange(args, "--alpha", Range(0.0, 1.0, 2), alpha, error) || !GetSetPoint(args, "--sp0", sp0, error) ||
        !GetSetPoint(args, "--sp1", sp1, error) ||
        !GetInRange(args, "--chg-sp-time", Range(0.0, 60000.0, 0), change, error))
        return false;
    // Ties each parsed option to its field in the copy. A new option needs an entry here, a range
    // check above and a place in the option list of RunSimulate; without the entry it would be
    // accepted and have no effect.
    const std::pair<const std::optional<double>*, double*> fields[] = {
        {&p, &r.SimP}, {&i, &r.SimI}, {&d, &r.SimD}, {&alpha, &r.Alpha},
        {&sp0, &r.SP0}, {&sp1, &r.SP1}, {&change, &r.ChgSPTime},
    };
    for (const auto& [value, field] : fields)
        if (*value) *field = **value;
    // The whole record goes through the validator even when no option was given. Values that came
    // with the project can therefore be refused too, which is why the message names the options
    // that replace them.
    if (!run.SetResult(r)) {
        error = "the project's PID or SP change time lies outside the ranges of the simulation page: give --p "
                "0.1..999.9, --i and --d " +
                RangeText(StoreIdTimeRange()) + ", --alpha 0..1, --chg-sp-time 0..60000";
        return false;
    }
    return true;
}

// Writes the header and one line per row, and stops at the first failed write. Returns true only
// if the writes and the close succeeded.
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
    // fclose stands first so that the file is closed after a failed write as well. Its result
    // counts because buffered text may reach the disk only now, and a full disk would show up only
    // here.
    return std::fclose(out) == 0 && ok;
}

// A figure, or null when it is the run's "no value" mark.
void FigureJson(JsonWriter& json, const char* key, float value, float absent) {
    // The comparison is exact: it recognises the mark itself, as RunSimulate stores it after a
    // failed run, and not a value close to it.
    json.Key(key);
    if (value == absent) {
        json.Null();
    } else {
        json.Number(value);
    }
}

std::string FigureText(float value, float absent) { return value == absent ? "-" : FormatFixed(value, 1); }

// Loads the project, prepares a fresh run, lays the options over it, simulates, and prints the
// figures. The results travel through the project store: the simulation and CalcFixTime work on
// the current run, and the output reads it back.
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
    // Comes before the options are applied, because they are written into the current run that is
    // made ready here.
    PrepareFreshCurrentRun();
    if (!ApplyConditions(args, error) || !ApplyResult(args, error)) return Usage(error);
    // The simulated span is the graph's time axis: 1..60000 s.
    std::optional<double> end;
    if (!GetInRange(args, "--end", Range(1.0, 60000.0, 0), end, error)) return Usage(error);
    // Only a value from the command line has gone through the range check; the default is taken as
    // it comes.
    const double endTime = end.value_or(DefaultEndTime());

    CProjectData& pd = *GetProjectData();
    CSimRun& run = pd.NowRun();
    pd.SetSimRunFlg(true);
    CPIDController controller;
    const bool ok = RunPIDSimulation(pd, controller, endTime);
    if (ok) {
        // Called only for a simulation that succeeded, with the time step the project holds after
        // the run.
        CalcFixTime(run, pd.GetDelta_t());
    } else {
        // A failed run still gets its output, so the settling time is set to the "no value" mark.
        // It then shows as "-" or null and not as a figure from before.
        SimResult r = run.GetResult();
        r.AdjustTime = kNoAdjustTime;
        run.SetResult(r);
    }

    bool written = true;
    // The series is written after a failed simulation too, with the rows the run holds. A file
    // that cannot be written does not suppress the figures; it only turns the exit status into 1.
    if (auto seriesPath = args.Get("--series")) {
        written = WriteSeries(*seriesPath, run);
        if (!written) std::fprintf(stderr, "varnex-cli %s: cannot write %s\n", kName, seriesPath->c_str());
    }

    // Taken after the branch above, which may have replaced the record.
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
        // The same field, MVTotalVal, is labelled as energy when a heater power is set and as a
        // plain integral when the power is 0. The JSON key is mv_total in both cases.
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
    // Status 0 needs both a successful simulation and, if a series was asked for, a complete file.
    return ok && written ? 0 : 1;
}

// The usage text lists the options by hand, so it has to follow changes to the option list in
// RunSimulate.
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
