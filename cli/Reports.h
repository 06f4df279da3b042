#pragma once
// The command line's reports of an identification and of a tuning job: the
// figures of the base and current runs side by side ("-" for an absent
// figure) and the JSON objects of `identify --json` and `tune --json`, all
// built from the typed facts the steps and the job return.

#include <string>

#include "tuning/ModelStep.h"
#include "tuning/TuningJob.h"

namespace varnex::cli {

// One JSON object: result, reason (the English text of the failure, null
// for none), reason_code (its key), layout, delta_t, a, b, c, dead_time,
// gain, time_constant, model_offset, err_average (null without a model;
// gain, time constant and offset also null for an unstable one),
// err_average_limit, codes, model_range, tsp, rise_time, step_height, lmax,
// grid_period, data1_count, data2_count, input_num, output_num,
// sampling_width.
std::string ModelJson(const tuning::ModelFacts& facts);

// The figures table: one row per figure (settling time, MV integral or
// energy, overshoot) and the PID of each run, base beside current.
// `electricPower` != 0 names the MV row "energy Wh".
std::string FiguresTable(const tuning::TuningOutcome& out, int tempUnit, int idTimeUnit, int electricPower);

// One object: status ("completed", "stopped", "failed"), error, step,
// controller, messages, model (as `identify --json`, or null), base and
// current ({ok, settling_time, mv_total, overshoot, sp1, p, i, d, alpha}
// with null for absent figures, or null), proposed ({p, i, d} or null),
// written, write_refusal, logging ({at_records, data_records}), project,
// chart (paths or null). `extraKey`/`extraJson` add one more member when
// the key is not empty.
std::string TuningJson(const tuning::TuningOutcome& out, const std::string& extraKey = "",
                       const std::string& extraJson = "");

}  // namespace varnex::cli
