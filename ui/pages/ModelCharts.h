#pragma once
// The model page's three trend charts, filled from the store and the model
// step's chart view:
//   - a log without a model: the log chart alone in the top frame (PV of
//     Data1 in red, the fixed time and PV ranges, legend "PV"); the middle
//     and bottom frames stay empty;
//   - a model: the comparison charts for the rows of Data2, each with the
//     fixed time range and the model range shaded (white inside, grey
//     outside): top PV (red) and the model's PVm (orange) on the fixed PV
//     range with the legend PVm, PV, PVm-PV, MV; middle PVm - PV (grey) on
//     an automatic range symmetric about zero; bottom the model's shifted
//     MV (green) on an automatic range. Only the top chart has time labels.
//   - no log: nothing is drawn.
// All pens are solid, 2 px.

#include <vector>

#include "store/Series.h"

namespace varnex::tuning {
struct ModelChartView;
}

namespace varnex::ui {

class CTrendView;

enum class ModelChartMode { kNone, kLog, kComparison };

// Fills the three views (top, middle, bottom) and marks them changed.
// `response` is the model's response (Data3) for the rows of Data2.
void FillModelCharts(ModelChartMode mode, const tuning::ModelChartView& view, const std::vector<SeriesRow>& response,
                     CTrendView& top, CTrendView& middle, CTrendView& bottom);

}  // namespace varnex::ui
