/*
 * Turns the rows of a simulated run into settling time, MV total and overshoot, and derives a
 * default SP1 from the log. The row functions just compute; the Calc functions copy the run's
 * result record, change one figure and hand it back through SetResult, so the other fields
 * survive. The three scans leave out the last row, n-1. Settling time and overshoot are measured
 * against the stored SP1, so it has to be set before they are computed.
 */
#include "simulation/Figures.h"

#include <algorithm>

#include "store/DebugTrace.h"
#include "store/Store.h"

FixTimeResult FixTimeOf(const SeriesRow* rows, long n, double sp1, double stableRange, double dt) {
    if (n <= 0 || rows == nullptr) {
        DebugTrace("No Data!");
        return {false, kNoAdjustTime};
    }
    const double low = sp1 - stableRange;
    const double high = sp1 + stableRange;
    // The last row lies after the end time and row 0 is the start: neither counts.
    for (long i = n - 2; i >= 1; --i) {
        const double pv = rows[i].PV;
        if (pv < low || pv > high) {
            if (i == n - 2) {
                DebugTrace("No FixTime[First]");
                return {false, kNoAdjustTime};
            }
            // Row i is the last one outside the band, so settling is dated one sample later: Time
            // 12.0 with dt = 0.5 gives 12.5.
            return {true, static_cast<float>(rows[i].Time + dt)};
        }
    }
    // Also reached for n of 1 or 2, where the loop has no row to examine.
    return {true, 0.0f};
}

double MVTotalOf(const SeriesRow* rows, long n, double dt, int electricPower, double heatFactor) {
    double sum = 0.0;
    for (long i = 0; i <= n - 2; ++i) sum += rows[i].MV;
    // 360000 is 100 (percent) times 3600 (seconds per hour): 3600 rows of 50 % at dt = 1, 200 W
    // and factor 1 give 100 Wh.
    if (electricPower != 0) return dt * sum * electricPower * heatFactor / 360000.0;
    return dt * sum;
}

double OverShootOf(const SeriesRow* rows, long n, double sp1) {
    double highest = 0.0;
    for (long i = 0; i <= n - 2; ++i) highest = std::max(highest, rows[i].PV);
    // Negative when PV stays below the target: a peak of 98 with sp1 = 100 gives -2.
    return highest - sp1;
}

bool CalcFixTime(CSimRun& run, double dt) {
    SimResult r = run.GetResult();
    const FixTimeResult fix =
        FixTimeOf(run.Rows(), run.GetCount(), r.SP1, run.GetConditions().StableRange, dt);
    // Stored even when the run did not settle, as -1.0; the return value reports settling, not
    // whether SetResult took the record.
    r.AdjustTime = fix.AdjustTime;
    run.SetResult(r);
    DebugTrace("AdjustTime[%f]", static_cast<double>(fix.AdjustTime));
    return fix.Settled;
}

bool CalcFixTime(CSimRun& run) { return CalcFixTime(run, GetProjectData()->GetDelta_t()); }

void CalcMVTotalVal(CProjectData& store) {
    CSimRun& run = store.NowRun();
    const SimConditions& cond = run.GetConditions();
    SimResult r = run.GetResult();
    r.MVTotalVal = static_cast<float>(
        MVTotalOf(run.Rows(), run.GetCount(), store.GetDelta_t(), cond.ElectricPower, cond.HeatVolumeChg));
    run.SetResult(r);
    DebugTrace("MVTotalVal[%f]", static_cast<double>(r.MVTotalVal));
}

void CalcOverShoot(CProjectData& store) {
    CSimRun& run = store.NowRun();
    SimResult r = run.GetResult();
    r.OverShoot = static_cast<float>(OverShootOf(run.Rows(), run.GetCount(), r.SP1));
    run.SetResult(r);
    DebugTrace("OverShoot[%f]", static_cast<double>(r.OverShoot));
}

varnex::SetPointLimits TargetSPBounds(int sensorType, int tempUnit) {
    if (const auto range = varnex::GetSetPointRange(sensorType)) {
        if (tempUnit == 1) return {double(range->lowF), double(range->highF)};
        return {double(range->lowC), double(range->highC)};
    }
    // Implementer's choice: an input type without a set-point range entry
    // takes the widest range of the table (-200..2300 degC, -300..3200 degF);
    // such a type has no decimal place, so these are whole degrees.
    double low = 0.0;
    double high = 0.0;
    for (int code = 0; code < varnex::kInputTypeCount; ++code) {
        const auto limits = varnex::GetSetPointLimits(code, tempUnit == 1 ? 1 : 0);
        if (!limits) continue;
        low = std::min(low, limits->low);
        high = std::max(high, limits->high);
    }
    return {low, high};
}

bool SetTargetSPFromLog(CProjectData& store, const CSettingData& settings) {
    const CLogSeries& log = store.LogData();
    const long count = log.GetCount();
    const LogRecord* records = log.Records();
    if (count < 2) {
        DebugTrace("No Change SP");
        return false;
    }
    const double first = records[0].SP;
    long found = -1;
    // The comparison is exact and stops at the first difference, so later set-point changes in the
    // log have no effect.
    for (long i = 1; i < count; ++i) {
        if (records[i].SP != first) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        DebugTrace("No Change SP");
        return false;
    }
    const double sp = records[found].SP;
    const int sensorType = settings.GetSensor_Type();
    const double m = varnex::IsDecimalType(sensorType) ? 10.0 : 1.0;
    const varnex::SetPointLimits bounds = TargetSPBounds(sensorType, settings.GetTemp_Unit());
    // Compared in the units of the bounds, then divided back: for a one-decimal type with a high
    // bound of 5000, a logged 512.3 becomes 5123 and SP1 gets 500.0.
    const double v = sp * m;
    SimResult r = store.NowRun().GetResult();
    if (v < bounds.low) {
        r.SP1 = bounds.low / m;
    } else if (v > bounds.high) {
        r.SP1 = bounds.high / m;
    } else {
        r.SP1 = sp;
    }
    DebugTrace("SP1[%f]", r.SP1);
    return store.NowRun().SetResult(r);
}
