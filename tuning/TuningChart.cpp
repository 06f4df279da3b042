/*
 * Builds the ChartSpec for one or two simulated runs and lets ChartSvg draw it. AddRun turns a run
 * into three series, two for the upper panel and one for the lower. The order in which they are
 * added is both legend and painting order, so the current run lies over the base run.
 */
#include "tuning/TuningChart.h"

#include "store/NumberFormat.h"
#include "tuning/SvgChart.h"

namespace varnex::tuning {

namespace {

std::string PidText(const SimResult& r, int idTimeUnit) {
    const int d = idTimeUnit == 1 ? 1 : 0;
    return "P " + FormatFixed(r.SimP, 1) + " I " + FormatFixed(r.SimI, d) + " D " + FormatFixed(r.SimD, d);
}

void AddRun(ChartSpec& spec, const CSimRun& run, const char* name, const char* pv, const char* sp, const char* mv) {
    ChartSeries pvSeries{std::string("PV ") + name, pv, false, false, {}};
    ChartSeries spSeries{std::string("SP ") + name, sp, true, false, {}};
    ChartSeries mvSeries{std::string("MV ") + name, mv, false, true, {}};
    for (long i = 0; i < run.GetCount(); ++i) {
        const SeriesRow& row = run.Rows()[i];
        pvSeries.points.push_back({row.Time, row.PV});
        spSeries.points.push_back({row.Time, row.SP});
        mvSeries.points.push_back({row.Time, row.MV});
    }
    spec.series.push_back(std::move(pvSeries));
    spec.series.push_back(std::move(spSeries));
    spec.series.push_back(std::move(mvSeries));
}

}  // namespace

std::string RunChartSvg(const std::string& prefix, const CSimRun& base, const CSimRun* current, int tempUnit,
                        int idTimeUnit) {
    ChartSpec spec;
    spec.title = prefix + ": base run (" + PidText(base.GetResult(), idTimeUnit) + ")";
    if (current != nullptr) spec.title += " and current run (" + PidText(current->GetResult(), idTimeUnit) + ")";
    // The literals are split because a hex escape takes in all hex digits that follow: without the
    // break, F and C would be read as part of \xB0.
    spec.upperTitle = tempUnit == 1 ? "PV, SP \xC2\xB0" "F" : "PV, SP \xC2\xB0" "C";
    spec.lowerTitle = "MV %";
    spec.timeTitle = "time s";
    AddRun(spec, base, "base", "#1f77b4", "#08306b", "#8c6bb1");
    if (current != nullptr) AddRun(spec, *current, "current", "#d62728", "#7f0000", "#2ca02c");
    return ChartSvg(spec);
}

}  // namespace varnex::tuning
