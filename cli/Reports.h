#pragma once
// How a tuning job's outcome is shown: the figures of the base and current
// runs side by side ("-" for an absent figure) and the JSON object of
// `varnex-cli tune --json`.

#include <string>

#include "store/SimRun.h"
#include "tuning/TuningJob.h"

namespace varnex::tuning {

// A figure with one decimal, or "-" when it is the run's "no value" mark;
// "-0.0" reads "0.0".
std::string FigureText(float value, float absent);

// The figures table: one row per figure (settling time, MV integral or
// energy, overshoot) and the PID of each run, base beside current.
// `electricPower` != 0 names the MV row "energy Wh".
std::string FiguresTable(const TuningOutcome& out, int tempUnit, int idTimeUnit, int electricPower);

// One object: status ("completed", "stopped", "failed"), error, step,
// controller, messages, model (as `identify --json`, or null), base and
// current ({ok, settling_time, mv_total, overshoot, sp1, p, i, d, alpha}
// with null for absent figures, or null), proposed ({p, i, d} or null),
// written, write_refusal, logging ({at_records, data_records}), project,
// chart (paths or null). `extraKey`/`extraJson` add one more member when
// the key is not empty.
std::string TuningJson(const TuningOutcome& out, const std::string& extraKey = "",
                       const std::string& extraJson = "");

}  // namespace varnex::tuning
