#pragma once
// How the simulation page and its zoom window fill their trend charts from
// the three runs: the PV chart (PV and SP of the base, recorded and current
// run, in that order, so the current run lies on top; the legend with one
// group per run shown), the MV chart (MV of the three runs; an MV axis of
// 0..100 drawn as -10..110) and the zoom window's PV chart (the same series
// in a given time and PV window, no legend). The recorded and base runs are
// drawn only while their box is ticked and they have rows.

class CSimRun;

namespace varnex::ui {
class CTrendChart;
}

namespace varnex::pages {

// The runs a chart shows.
struct SimChartRuns {
    const CSimRun* current = nullptr;
    const CSimRun* recorded = nullptr;   // null: not shown
    const CSimRun* base = nullptr;       // null: not shown
};

// The runs of the store, the recorded and base run only when `showRecorded`
// / `showBase` and they have rows.
SimChartRuns StoreChartRuns(bool showRecorded, bool showBase);

// The PV chart for the graph settings of the store.
void FillPvChart(ui::CTrendChart& chart, const SimChartRuns& runs);
// The MV chart for the graph settings of the store.
void FillMvChart(ui::CTrendChart& chart, const SimChartRuns& runs);
// The zoom window's chart: the PV chart's series in the given window.
void FillZoomChart(ui::CTrendChart& chart, const SimChartRuns& runs, double timeMin, double timeMax, double pvMin,
                   double pvMax);

}  // namespace varnex::pages
