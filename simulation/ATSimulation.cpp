#include "simulation/ATSimulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "store/DebugTrace.h"
#include "store/Store.h"

namespace {

constexpr double kSpatMax = 3200.0;
// Starting with the output on, four changes are off, on, off, on: two full periods.
constexpr int kSwitchesForCycle = 4;

}  // namespace

CATContext::CATContext() : m_Rows(new SeriesRow[kSeriesCapacity]()) {}

ATInputs ATInputsFromStore(const CProjectData& store) {
    ATInputs in;
    in.Model = PlantModelFromStore(store);
    in.Model.HeatFactor = 1.0;   // the AT model step has no heater factor
    in.Model.StepVal = 0.0;      // and no disturbance
    in.DeltaT = store.GetDelta_t();
    in.DeadTime = store.GetD();
    in.LHys = store.GetLHys();
    in.MVon = store.GetMVon();
    in.MVoff = store.GetMVoff();
    in.W1 = store.GetW1();
    return in;
}

// Computes C plus the Na past PV values weighted by A and the Nb past MV values weighted by B, the
// latter delayed by m more samples. Times before the start read row 0: with i = 2, m = 3 and n = 1
// the MV index is -2, so row 0 is used. Rows before i must already be filled.
bool ATARMAModel(const CATContext& ctx, const PlantModel& model, long i, long m, double& pv) {
    if (i < 0 || m < 0 || i >= kSeriesCapacity) {
        DebugTrace("[ERROR] Input Err! lDataNum[%ld]", i);
        return false;
    }
    const SeriesRow* rows = ctx.Rows();
    double y = 0.0;
    for (int n = 1; n <= model.Na; ++n) {
        const long idx = i - n;
        y += model.A[static_cast<size_t>(n - 1)] * rows[idx >= 0 ? idx : 0].PV;
    }
    for (int n = 1; n <= model.Nb; ++n) {
        const long idx = i - m - n;
        y += model.B[static_cast<size_t>(n - 1)] * rows[idx >= 0 ? idx : 0].MV;
    }
    pv = y + model.C;
    return true;
}

bool ATLmtCycleCreate(CATContext& ctx, const ATInputs& in, const CProjectData& store) {
    DebugTrace("START");
    SeriesRow* rows = ctx.Rows();
    std::fill(rows, rows + kSeriesCapacity, SeriesRow{});
    // A count of 0 stays in place on each failure below, so an incomplete series is not offered
    // for analysis.
    ctx.SetCount(0);

    const double dt = in.DeltaT;
    // Written as a negation so that NaN is refused as well.
    if (!(dt > 0.0)) {
        DebugTrace("[ERROR] No model Delta_t[%f]", dt);
        return false;
    }
    // Dead time in whole samples, rounded to the nearer sample. A shift
    // beyond the series only ever reads row 0, so it is capped there.
    const double whole = in.DeadTime / dt;
    long shift = whole >= double(kSeriesCapacity) ? kSeriesCapacity : static_cast<long>(whole);
    // With dt = 1, a dead time of 2.6 gives 3 samples and 2.4 gives 2; exactly half, 2.5, stays at
    // 2.
    if (std::fmod(in.DeadTime, dt) > 0.5 * dt) ++shift;

    const double spat = ctx.Record().Spat;
    // The simulated PV starts at 0, so the first output is chosen as if 0 had just been compared
    // with the lower switching level.
    rows[0].MV = (0.0 <= spat - in.LHys) ? in.MVon : in.MVoff;

    int switches = 0;
    for (long i = 0; i < kSeriesCapacity; ++i) {
        if (!store.GetATRunFlg()) {
            DebugTrace("[ERROR] RunFlg = FALSE");
            return false;
        }
        double pv = 0.0;
        if (i > 0 && !ATARMAModel(ctx, in.Model, i, shift, pv)) {
            DebugTrace("[ERROR]ATARMAModel() Err!");
            return false;
        }
        rows[i].PV = pv;
        // The decision goes into the next row, so a change acts one sample later. Between the two
        // levels the output holds: with spat = 100 and LHys = 2 it stays on until PV reaches 100,
        // then off until PV falls to 98.
        if (i + 1 < kSeriesCapacity) {
            if (rows[i].MV == in.MVon) {
                if (pv >= spat) {
                    rows[i + 1].MV = in.MVoff;
                    ++switches;
                } else {
                    rows[i + 1].MV = in.MVon;
                }
            } else {
                if (pv <= spat - in.LHys) {
                    rows[i + 1].MV = in.MVon;
                    ++switches;
                } else {
                    rows[i + 1].MV = in.MVoff;
                }
            }
        }
        rows[i].Time = static_cast<double>(i) * dt;
        if (switches == kSwitchesForCycle) {
            ctx.SetCount(i + 1);
            DebugTrace("END count[%ld]", i + 1);
            return true;
        }
    }
    DebugTrace("[ERROR] No LimitCycle!");
    return false;
}

bool ATLmtCycleAnalyze(CATContext& ctx, const ATInputs& in, const CProjectData& store) {
    const SeriesRow* rows = ctx.Rows();
    const long count = ctx.GetCount();
    ATRecord& rec = ctx.Record();
    const double spat = rec.Spat;
    const double low = spat - in.LHys;
    const double dt = in.DeltaT;

    int crossings = 0;
    bool measuring = false;
    double pvMax = 0.0;
    double pvMin = 0.0;
    double tOn = 0.0;
    double tOff = 0.0;
    bool onDone = false;
    bool offDone = false;
    for (long i = 1; i < count; ++i) {
        if (!store.GetATRunFlg()) {
            DebugTrace("[ERROR] RunFlg = FALSE");
            return false;
        }
        const double prev = rows[i - 1].PV;
        const double pv = rows[i].PV;
        // A sample exactly on spat is not a crossing yet; the step that leaves it is counted, so
        // passing through that value counts once.
        const bool up = prev <= spat && spat < pv;
        const bool down = prev >= spat && spat > pv;
        if (up || down) ++crossings;
        // Skips the first rise from zero, which is not part of the steady oscillation.
        if (crossings < 2) continue;
        if (!measuring) {
            // The row of the second crossing starts the measurement.
            measuring = true;
            pvMax = pv;
            pvMin = pv;
        }
        pvMax = std::max(pvMax, pv);
        pvMin = std::min(pvMin, pv);
        if (pv >= spat) {
            // tOn sums dt over samples at or below low, tOff over samples at or above spat;
            // samples in between add to neither. Reaching one side after time was gathered on the
            // other freezes that other sum, so later periods do not lengthen it.
            if (tOn != 0.0) onDone = true;
            if (!offDone) tOff += dt;
        }
        if (pv <= low) {
            if (tOff != 0.0) offDone = true;
            if (!onDone) tOn += dt;
        }
    }
    const double au = pvMax - spat;
    const double ad = low - pvMin;
    // Half the geometric mean of the two times: 4 and 9 give 0.5 * 6 = 3.
    rec.L = 0.5 * std::sqrt(tOn * tOff);
    const double numerator = std::numbers::pi * (au + ad);
    const double denominator = 0.5 * (in.MVon - in.MVoff) * 4.0 / 100.0 * rec.L;
    // No swing, equal outputs or L = 0 give R = 0 instead of a division by zero; P then ends at
    // its lower limit.
    rec.R = (numerator == 0.0 || denominator == 0.0) ? 0.0 : numerator / denominator;
    DebugTrace("Pvmax[%f] Pvmin[%f]", pvMax, pvMin);
    DebugTrace("Ton[%f] Toff[%f]", tOn, tOff);
    DebugTrace("au[%f] ad[%f]", au, ad);
    DebugTrace("END L[%f] R[%f]", rec.L, rec.R);
    return true;
}

bool ATPIDParam(CATContext& ctx, double w1, int idTimeUnit) {
    ATRecord& rec = ctx.Record();
    const double k = 3.7313 * std::sqrt(w1) - 0.4;
    // A w1 so small that k is not positive would give a negative integral
    // time; non-finite L or R cannot be rounded. Both are refused.
    if (!(k > 0.0) || !std::isfinite(rec.L) || !std::isfinite(rec.R)) {
        DebugTrace("[ERROR] w1[%f] L[%f] R[%f]", w1, rec.L, rec.R);
        return false;
    }
    double p = rec.R * w1 * rec.L;
    double i = k * rec.L;
    double d = 0.5 * rec.L;
    DebugTrace("計算結果 P[%f] I[%f] D[%f]", p, i, d);

    // Rounding in doubles (trunc(x + 0.5)) and limiting before any conversion.
    const double pt = std::clamp(std::trunc(10.0 * p + 0.5), 1.0, 9999.0);
    p = pt / 10.0;

    const double u = (idTimeUnit == 1) ? 10.0 : 1.0;
    double it = std::trunc(u * i + 0.5);
    double dtUnits = std::trunc(u * d + 0.5);
    if (it > 9999.0) {
        it = 9999.0;
        dtUnits = std::trunc(9999.0 / (2.0 * k) + 0.5);   // keeps I/D = 2k
    }
    if (dtUnits < 1.0) {
        dtUnits = 1.0;
        it = std::trunc(2.0 * k);
    }
    i = it / u;
    d = dtUnits / u;
    rec.P = p;
    rec.I = i;
    rec.D = d;
    DebugTrace("END 四捨五入＆クランプ結果 P[%f] I[%f] D[%f]", p, i, d);
    return true;
}

ATResult ATSimulation(CProjectData& store, CATContext& ctx, int idTimeUnit) {
    DebugTrace("START");
    ATResult result;
    if (idTimeUnit != 0 && idTimeUnit != 1) {
        DebugTrace("Input Error:IDUnit[%d]", idTimeUnit);
        return result;
    }
    ATRecord& rec = ctx.Record();
    rec.Spat = std::min(store.NowRun().GetResult().SP1, kSpatMax);

    const ATInputs in = ATInputsFromStore(store);
    if (!ATLmtCycleCreate(ctx, in, store)) {
        DebugTrace("[ERROR]ATLmtCycleCreate()");
        return result;
    }
    if (!ATLmtCycleAnalyze(ctx, in, store)) return result;
    if (!ATPIDParam(ctx, in.W1, idTimeUnit)) {
        DebugTrace("[ERROR]ATPIDParam()");
        return result;
    }
    // Set only here, after all three stages have succeeded.
    result.Ok = true;
    result.P = rec.P;
    result.I = rec.I;
    result.D = rec.D;
    DebugTrace("END");
    return result;
}

ATResult ATSimulation(CATContext& ctx, int idTimeUnit) { return ATSimulation(*GetProjectData(), ctx, idTimeUnit); }
