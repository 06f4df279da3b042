/*
 * Turns the project's logged rows and a computed response into the contents of three stacked
 * charts. FillModelCharts picks by mode: the log alone goes into the top chart, while a comparison
 * spreads over all three, with both PV curves on top, their difference in the middle and MV at the
 * bottom. Each fill begins by resetting its chart, then copies columns out of the row tables, so
 * the charts keep no pointer into the project data.
 */
#include "ui/pages/ModelCharts.h"

#include <algorithm>

#include "store/Store.h"
#include "tuning/ModelStep.h"
#include "ui/controls/TrendView.h"
#include "ui/pages/ModelPageText.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

namespace {

namespace ids = modelpage::ids;

const QColor kPvColour(255, 0, 0);
const QColor kModelColour(255, 150, 0);
const QColor kDifferenceColour(50, 50, 50);
const QColor kMvColour(0, 150, 0);

// One column of a table of rows as a list of values.
template <typename Pick>
std::vector<double> Column(const SeriesRow* rows, long count, Pick pick) {
    // A count of zero or below gives an empty list, and `rows` is then never read, so it may be
    // null.
    std::vector<double> values(static_cast<size_t>(std::max(0L, count)));
    for (long i = 0; i < count; ++i) values[static_cast<size_t>(i)] = pick(rows[i]);
    return values;
}

// Assigns a new chart of the same size, which drops the old series, ranges and legends; pens, data
// and ranges must therefore be set after this call.
void Reset(CTrendChart& chart, int series, bool timeLabels) {
    chart = CTrendChart(chart.Width(), chart.Height(), series, timeLabels, 0);
}

void FillLog(const tuning::ModelChartView& view, CTrendChart& chart) {
    const CSeriesTable& data1 = GetProjectData()->Data1();
    // The view may ask for more rows than the table holds: 500 asked with 300 stored draws 300.
    const long rows = std::min(view.rows, data1.GetCount());
    Reset(chart, 1, true);
    chart.SetSeriesPen(0, TrendPen(kPvColour));
    chart.SetSeriesData(0, Column(data1.Rows(), rows, [](const SeriesRow& r) { return r.Time; }),
                        Column(data1.Rows(), rows, [](const SeriesRow& r) { return r.PV; }));
    chart.SetFixedXRange(view.timeMin, view.timeMax);
    chart.SetFixedYRange(view.pvMin, view.pvMax);
    chart.AddLegendGroup({{UiText(ids::kLegendPv), TrendPen(kPvColour)}});
}

void FillComparison(const tuning::ModelChartView& view, const std::vector<SeriesRow>& response, CTrendChart& top,
                    CTrendChart& middle, CTrendChart& bottom) {
    const CSeriesTable& data2 = GetProjectData()->Data2();
    // The shortest of the three bounds all loops below, because the difference reads both tables
    // at the same index; rows are paired by position, not by their time.
    const long rows = std::min({view.rows, data2.GetCount(), static_cast<long>(response.size())});
    const SeriesRow* measured = data2.Rows();
    const SeriesRow* model = response.data();
    auto time = [](const SeriesRow& r) { return r.Time; };
    auto pv = [](const SeriesRow& r) { return r.PV; };

    Reset(top, 2, true);
    top.SetSeriesPen(0, TrendPen(kPvColour));
    top.SetSeriesData(0, Column(measured, rows, time), Column(measured, rows, pv));
    top.SetSeriesPen(1, TrendPen(kModelColour));
    top.SetSeriesData(1, Column(model, rows, time), Column(model, rows, pv));
    top.SetFixedYRange(view.pvMin, view.pvMax);
    // The top chart carries the legend for all three, so it also lists the difference and MV,
    // which are drawn further down.
    top.AddLegendGroup({{UiText(ids::kLegendPvm), TrendPen(kModelColour)},
                        {UiText(ids::kLegendPv), TrendPen(kPvColour)},
                        {UiText(ids::kLegendDifference), TrendPen(kDifferenceColour)},
                        {UiText(ids::kLegendMv), TrendPen(kMvColour)}});

    std::vector<double> difference(static_cast<size_t>(rows));
    // Positive where the model lies above the measurement: 152 against 150 gives +2.
    for (long i = 0; i < rows; ++i) difference[static_cast<size_t>(i)] = model[i].PV - measured[i].PV;
    Reset(middle, 1, false);
    middle.SetSeriesPen(0, TrendPen(kDifferenceColour));
    middle.SetSeriesData(0, Column(model, rows, time), std::move(difference));
    middle.SetSymmetricY(true);

    Reset(bottom, 1, false);
    bottom.SetSeriesPen(0, TrendPen(kMvColour));
    // MV is taken from the response rows, not from the measured table.
    bottom.SetSeriesData(0, Column(model, rows, time), Column(model, rows, [](const SeriesRow& r) { return r.MV; }));

    // One shared time range keeps a moment at the same horizontal place in all three charts. This
    // has to follow the resets, which would discard it.
    for (CTrendChart* chart : {&top, &middle, &bottom}) {
        chart->SetFixedXRange(view.timeMin, view.timeMax);
        chart->SetShading(view.shadeFrom, view.shadeTo);
    }
}

}  // namespace

// Charts outside the chosen mode are hidden but keep their earlier contents; all three views are
// still told of a change, so that showing or hiding takes effect too.
void FillModelCharts(ModelChartMode mode, const tuning::ModelChartView& view, const std::vector<SeriesRow>& response,
                     CTrendView& top, CTrendView& middle, CTrendView& bottom) {
    top.SetChartShown(mode != ModelChartMode::kNone);
    middle.SetChartShown(mode == ModelChartMode::kComparison);
    bottom.SetChartShown(mode == ModelChartMode::kComparison);
    if (mode == ModelChartMode::kLog) FillLog(view, top.Chart());
    if (mode == ModelChartMode::kComparison) FillComparison(view, response, top.Chart(), middle.Chart(), bottom.Chart());
    for (CTrendView* v : {&top, &middle, &bottom}) v->ChartChanged();
}

}  // namespace varnex::ui
