#pragma once
// What one model identification gives, as `varnex-cli identify --json` and
// `varnex-cli tune --json` print it, and the model page's handling of a run
// that failed outright.

#include <optional>
#include <string>

#include "identification/ModelWork.h"

namespace varnex::tuning {

// Facts of a run that the store does not keep.
struct ModelRunFacts {
    bool result = false;         // CreateModel stored and judged a model
    int layout = 0;              // layout of the imported log file
    std::optional<double> tsp;   // step time, s (none when it was not found)
};

// One JSON object: result, reason (the English text of work.Failure(), null
// for none), reason_code (its key), layout, delta_t, a, b, c, dead_time,
// gain, time_constant, model_offset, err_average (null without a model;
// gain, time constant and offset also null for an unstable one),
// err_average_limit, codes,
// model_range, tsp, rise_time, step_height, lmax, grid_period, data1_count,
// data2_count, input_num, output_num, sampling_width.
std::string ModelJson(const ModelRunFacts& facts, const CModelWork& work);

// What the model page does with an "EMSoft" run: the derived model is
// cleared, the result codes are kept. Nothing happens for other runs.
void DiscardSoftErrorModel();

}  // namespace varnex::tuning
