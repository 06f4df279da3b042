/*
 * Turns the runs held by the store into series, pens, axis ranges and legend groups of a trend
 * chart. StoreChartRuns picks the runs, and a null pointer in its result means a run is not drawn.
 * Ordered then fixes the drawing order for the fill functions, and SetSignal copies one signal of
 * a run into one series. The PV and zoom charts share the same series code and differ in where
 * their axis limits come from and in the legend.
 */
#include "ui/pages/SimTrendCharts.h"

#include <vector>

#include "store/Store.h"
#include "ui/controls/TrendChart.h"
#include "ui/pages/SimText.h"
#include "ui/shell/UiText.h"

namespace varnex::pages {

namespace {

using ui::CTrendChart;
using ui::TrendPen;

// Pens by run (0 base, 1 recorded, 2 current) and signal (PV, SP, MV).
QPen RunPen(int run, int signal) {
    // Rows are runs and columns are signals, and the colours grow stronger from the base run to
    // the current one. Both indexes are used unchecked, so they must stay within 0..2.
    static const QColor kColours[3][3] = {
        {QColor(200, 200, 255), QColor(255, 200, 200), QColor(200, 255, 200)},
        {QColor(100, 100, 255), QColor(255, 100, 100), QColor(100, 255, 100)},
        {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 255, 0)},
    };
    return TrendPen(kColours[run][signal], 2);
}

// The values are the column numbers of the colour table and also the offsets of the legend texts
// within a group, so all three orders must change together.
enum Signal { kPV = 0, kSP = 1, kMV = 2 };

// The runs in drawing order: base, recorded, current (absent ones skipped).
std::vector<std::pair<int, const CSimRun*>> Ordered(const SimChartRuns& runs) {
    // The run number travels with the pointer because a series index does not identify a run: with
    // no base run, the recorded run becomes series 0 but must keep pen row 1.
    std::vector<std::pair<int, const CSimRun*>> ordered;
    if (runs.base != nullptr) ordered.emplace_back(0, runs.base);
    if (runs.recorded != nullptr) ordered.emplace_back(1, runs.recorded);
    if (runs.current != nullptr) ordered.emplace_back(2, runs.current);
    return ordered;
}

// Copies the rows into vectors handed over to the chart, with time as x. A run without rows gives
// an empty series.
void SetSignal(CTrendChart& chart, int series, const CSimRun& run, Signal signal) {
    const long n = run.GetCount();
    const SeriesRow* rows = run.Rows();
    std::vector<double> x(static_cast<size_t>(n));
    std::vector<double> y(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        x[static_cast<size_t>(i)] = rows[i].Time;
        y[static_cast<size_t>(i)] = signal == kPV ? rows[i].PV : signal == kSP ? rows[i].SP : rows[i].MV;
    }
    chart.SetSeriesData(series, std::move(x), std::move(y));
}

// PV series of the runs, then their SP series.
void FillPvSeries(CTrendChart& chart, const SimChartRuns& runs) {
    const auto ordered = Ordered(runs);
    const int n = static_cast<int>(ordered.size());
    // The count is set first, since the series are then addressed by index. With two runs n is 2:
    // series 0 and 1 are the PV curves, 2 and 3 the SP curves of the same runs.
    chart.SetSeriesCount(2 * n);
    for (int k = 0; k < n; ++k) {
        const auto& [run, data] = ordered[static_cast<size_t>(k)];
        chart.SetSeriesPen(k, RunPen(run, kPV));
        SetSignal(chart, k, *data, kPV);
        chart.SetSeriesPen(n + k, RunPen(run, kSP));
        SetSignal(chart, n + k, *data, kSP);
    }
}

void SetTimeRange(CTrendChart& chart) {
    const CSettingData& s = *GetSettingData();
    chart.SetFixedXRange(s.GetGraphTimeMin(), s.GetGraphTimeMax());
}

}  // namespace

SimChartRuns StoreChartRuns(bool showRecorded, bool showBase) {
    const CSettingData& s = *GetSettingData();
    SimChartRuns runs;
    // Points into the store without copying, so the result must not outlive the store's runs. The
    // current run is taken even when it has no rows.
    runs.current = &GetProjectData()->NowRun();
    if (showRecorded && s.MemRun().GetCount() > 0) runs.recorded = &s.MemRun();
    if (showBase && s.BasRun().GetCount() > 0) runs.base = &s.BasRun();
    return runs;
}

void FillPvChart(CTrendChart& chart, const SimChartRuns& runs) {
    const CSettingData& s = *GetSettingData();
    FillPvSeries(chart, runs);
    SetTimeRange(chart);
    chart.SetFixedYRange(s.GetGraphPVMin(), s.GetGraphPVMax());
    chart.ClearLegend();
    // Groups stand from the right: current, recorded, base.
    for (int run : {2, 1, 0}) {
        // Three texts per group, counted from the current run: ids start at 25036 for run 2, 25039
        // for run 1 and 25042 for run 0.
        const int first = ids::kLegendFirst + 3 * (2 - run);
        std::vector<ui::TrendLegendItem> items;
        for (int signal = 0; signal < 3; ++signal)
            items.push_back({ui::UiText(first + signal), RunPen(run, signal)});
        // A run that is not drawn still gets its group, marked as not visible, so the number and
        // order of the groups stay the same whichever boxes are ticked.
        const bool visible = run == 2 || (run == 1 ? runs.recorded != nullptr : runs.base != nullptr);
        chart.AddLegendGroup(std::move(items), visible);
    }
}

void FillMvChart(CTrendChart& chart, const SimChartRuns& runs) {
    const CSettingData& s = *GetSettingData();
    const auto ordered = Ordered(runs);
    chart.SetSeriesCount(static_cast<int>(ordered.size()));
    for (size_t k = 0; k < ordered.size(); ++k) {
        chart.SetSeriesPen(static_cast<int>(k), RunPen(ordered[k].first, kMV));
        SetSignal(chart, static_cast<int>(k), *ordered[k].second, kMV);
    }
    SetTimeRange(chart);
    // Unlike the PV limits, which are used as stored, the MV limits pass through MvDisplayRange
    // first.
    const chart::Range y = chart::MvDisplayRange(s.GetGraphMVMin(), s.GetGraphMVMax());
    chart.SetFixedYRange(y.min, y.max);
}

// The limits come from the caller, so the graph settings in the store play no part here.
void FillZoomChart(CTrendChart& chart, const SimChartRuns& runs, double timeMin, double timeMax, double pvMin,
                   double pvMax) {
    FillPvSeries(chart, runs);
    chart.SetFixedXRange(timeMin, timeMax);
    chart.SetFixedYRange(pvMin, pvMax);
    chart.ClearLegend();
}

}  // namespace varnex::pages
