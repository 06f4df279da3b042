#include "simulation/PIDSimulation.h"

#include <cmath>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "simulation/Figures.h"
#include "simulation/PIDController.h"
#include "simulation/PlantModel.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"

namespace {

// Work tables: PV and MV by sample index, two entries beyond the last row
// because the sub-steps compute the sample after the current one.
constexpr long kTableSize = kSeriesCapacity + 2;

// Fall rule: the special fall rates -1 (-0.1 for one-decimal input types)
// mean "fall at the rise rate". They are recognised by their one-decimal text.
bool FallUsesRiseRate(float rampDown) {
    if (!(rampDown <= -0.1f)) return false;
    const std::string text = FormatFixed(rampDown, 1);
    return text == "-1.0" || text == "-0.1";
}

// The PV of sub-steps 1..n-1 of one sample: pvK + (pvNext - pvK) * j / n,
// narrowed to float. Two sub-steps at a time where the compiler offers
// vectors of two doubles: each lane does the same IEEE operations as the
// scalar expression, so every value keeps its bits, and the divisions (the
// slowest step of a sample besides the controller itself) go at twice the
// rate.
void InterpolateSubSteps(float* pv, double pvK, double pvNext, long n) {
    const double rise = pvNext - pvK;
    const double steps = static_cast<double>(n);
    long j = 1;
#if defined(__GNUC__)
    typedef double Pair __attribute__((vector_size(16)));
    const Pair base = {pvK, pvK};
    const Pair slope = {rise, rise};
    const Pair divisor = {steps, steps};
    for (; j + 1 < n; j += 2) {
        const Pair index = {static_cast<double>(j), static_cast<double>(j + 1)};
        const Pair value = base + slope * index / divisor;
        pv[j] = static_cast<float>(value[0]);
        pv[j + 1] = static_cast<float>(value[1]);
    }
#endif
    for (; j < n; ++j) pv[j] = static_cast<float>(pvK + rise * static_cast<double>(j) / steps);
}

}  // namespace

CSetPointLaw::CSetPointLaw(double sp0, double sp1, double chgSPTime, float rampUp, float rampDown, int rampUnit)
    : m_SP0(sp0), m_SP1(sp1), m_ChgSPTime(chgSPTime) {
    m_Divisor = rampUnit == 0 ? 1.0 : (rampUnit == 1 ? 60.0 : 3600.0);
    if (sp0 < sp1) {
        m_Rate = rampUp;
    } else if (FallUsesRiseRate(rampDown)) {
        m_Rate = -static_cast<double>(rampUp);
    } else {
        m_Rate = -static_cast<double>(rampDown);
    }
}

bool RunPIDSimulation(CProjectData& store, CPIDController& controller, double dEndTime) {
    DebugTrace("START");
    if (!(dEndTime >= 0.0)) {   // NaN is refused as well
        DebugTrace("[ERROR] Input Data Err dEndTime[%f]", dEndTime);
        return false;
    }
    store.SetSimProgress(0);
    controller.Reset();

    CSimRun& run = store.NowRun();
    long rowsWritten = 0;

    // Every failure ends the same way: rows so far kept, figures marked absent.
    auto fail = [&]() {
        run.SetCount(rowsWritten);
        SimResult r = run.GetResult();
        r.MVTotalVal = kNoMVTotalVal;
        r.OverShoot = kNoOverShoot;
        run.SetResult(r);
        store.SetSimProgress(100);
        DebugTrace("END");
        return false;
    };

    const double dt = store.GetDelta_t();
    if (!(dt > 0.0)) {
        DebugTrace("[ERROR] No model Delta_t[%f]", dt);
        return fail();
    }

    const SimConditions cond = run.GetConditions();
    const SimResult res = run.GetResult();

    // Control period and controller evaluations per model sample.
    double tc = cond.EasySim ? dt : CPIDController::kDefaultPeriod;
    long nBitCnt = static_cast<long>(dt / tc + 0.5);
    if (nBitCnt <= 1 && tc != dt) {
        // Implementer's choice: a model sampled faster than 0.075 s has no
        // sub-step to feed it, so it runs as the simple simulation (Tc = dt).
        tc = dt;
        nBitCnt = 1;
    }
    controller.SetControlPeriod(tc);

    // Dead time as whole samples plus controller periods within a sample.
    const double lag = store.GetD();
    // A shift beyond the tables only ever reads MV row 0; capping it keeps the
    // conversion defined for an absurd dead time without changing the result.
    const double wholeSamples = lag / dt;
    long lMainLoopCnt = wholeSamples >= double(kTableSize) ? kTableSize : static_cast<long>(wholeSamples);
    long lSubLoopCnt = static_cast<long>(std::fmod(lag, dt) / tc + 0.5);
    if (lSubLoopCnt == nBitCnt) {
        ++lMainLoopCnt;
        lSubLoopCnt = 0;
    }
    DebugTrace("Tc[%f] nBitCnt[%ld] lMainLoopCnt[%ld] lSubLoopCnt[%ld]", tc, nBitCnt, lMainLoopCnt, lSubLoopCnt);

    const double tEnd = dEndTime + dt;

    std::unique_ptr<double[]> pvBuf(new (std::nothrow) double[kTableSize]);
    std::unique_ptr<double[]> mvBuf(new (std::nothrow) double[kTableSize]);
    if (!pvBuf || !mvBuf) {
        DebugTrace("[ERROR] PVData_TBL/MVData_TBL malloc Err");
        return fail();
    }
    const std::span<double> pvTbl(pvBuf.get(), kTableSize);
    const std::span<double> mvTbl(mvBuf.get(), kTableSize);
    const double pv0 = store.Data2().Rows()[0].PV;
    const double mvLower = cond.MVLowerLimit;
    for (long i = 0; i < kSeriesCapacity; ++i) {
        pvTbl[static_cast<size_t>(i)] = pv0;
        mvTbl[static_cast<size_t>(i)] = mvLower;
    }
    for (long i = kSeriesCapacity; i < kTableSize; ++i) {
        pvTbl[static_cast<size_t>(i)] = 0.0;
        mvTbl[static_cast<size_t>(i)] = 0.0;
    }

    controller.SetStartValues(static_cast<float>(pv0));

    const PlantModel model = PlantModelFromStore(store);
    const CSetPointLaw spLaw(res.SP0, res.SP1, res.ChgSPTime, cond.SPRampUpVal, cond.SPRampDownVal,
                             cond.SPRampTmUnit);
    const double stepStart = cond.StepStartTime;
    const double stepEnd = cond.StepEndTime;
    const bool feedFromMainStep = (tc == dt);
    const bool hasSubSteps = dt > tc;
    const long feedAt = nBitCnt - lSubLoopCnt;
    // PV and SP of each evaluation of one model sample (see below).
    std::vector<float> pvSub(static_cast<size_t>(nBitCnt));
    std::vector<float> spSub(static_cast<size_t>(nBitCnt));

    SeriesRow* rows = run.Rows();
    double t = 0.0;
    double tRow = 0.0;
    double uHold = mvLower;
    long k = 0;
    int shownProgress = 0;   // SimProgress was set to 0 above

    enum class Outcome { Done, Stopped, ModelRefused } outcome = Outcome::Done;

    do {
        if (k == kSeriesCapacity) break;
        if (!store.GetSimRunFlg()) {
            outcome = Outcome::Stopped;
            break;
        }
        const bool disturbanceOn = stepStart <= t && t <= stepEnd;

        double pvK = pv0;
        if (k > 0) {
            if (!CalcARMAModel(model, k, lMainLoopCnt, pvTbl, mvTbl, disturbanceOn)) {
                outcome = Outcome::ModelRefused;
                break;
            }
            pvK = pvTbl[static_cast<size_t>(k)];
        }

        const double sp = spLaw.At(t);
        rows[k] = SeriesRow{tRow, pvK, uHold, sp};
        rowsWritten = k + 1;

        const double tSample = t;
        t += dt;

        // Evaluation 0 is the main step at t_k; evaluations 1..nBitCnt-1 are
        // the sub-steps at t_k + j*Tc on PV interpolated towards PV_{k+1}.
        // The PV and SP of every evaluation are worked out for the whole
        // sample before its evaluations run (the PVs once PV_{k+1} is known,
        // right after the main step), so that an evaluation only waits on
        // the controller's own arithmetic. The controller's inputs (P, I, D,
        // alpha, limits, change-rate limit, manual reset) are read at every
        // model sample: nothing changes them while a run goes on.
        const double tK = t - dt;
        double* const mvFeed = &mvTbl[static_cast<size_t>(k + 1)];
        const long next = k + 1;
        float* const pvIn = pvSub.data();
        float* const spIn = spSub.data();
        pvIn[0] = static_cast<float>(pvK);
        spIn[0] = static_cast<float>(sp);
        // Sub-steps see the main step's SP when it cannot change within the
        // sample (every evaluation then reads spIn[0]).
        long spIndexMask = 0;
        if (!spLaw.SteadyBetween(tSample, tK + dt)) {
            spIndexMask = -1;
            for (long j = 1; j < nBitCnt; ++j)
                spIn[j] = static_cast<float>(spLaw.At(tK + static_cast<double>(j) * tc));
        }
        controller.StepMany(
            nBitCnt, PIDInputsFromStore(store),
            [pd = &store, &outcome, pvIn, spIn, spIndexMask](long j, float& pvJ, float& spJ) VARNEX_ALWAYS_INLINE {
                if (j > 0 && !pd->GetSimRunFlg()) {
                    outcome = Outcome::Stopped;
                    return false;
                }
                pvJ = pvIn[j];
                spJ = spIn[j & spIndexMask];
                return true;
            },
            [&, mvFeed, feedAt, lSubLoopCnt](long j, float mvF) VARNEX_ALWAYS_INLINE {
                const double mv = static_cast<double>(mvF);
                if (j == 0) {
                    uHold = mv;
                    if (feedFromMainStep) *mvFeed = mv;
                    if (hasSubSteps) {
                        if (!CalcARMAModel(model, next, lMainLoopCnt, pvTbl, mvTbl, disturbanceOn)) {
                            outcome = Outcome::ModelRefused;
                            return false;
                        }
                        InterpolateSubSteps(pvIn, pvK, pvTbl[static_cast<size_t>(next)], nBitCnt);
                    }
                } else if (lSubLoopCnt == 0) {
                    *mvFeed = uHold;
                } else if (j == feedAt) {
                    *mvFeed = mv;
                    uHold = mv;
                }
                return true;
            });
        if (outcome != Outcome::Done) break;

        // The progress figure changes some 90 times in a run: only then is it
        // handed to the thread that shows it.
        const double progress = 100.0 * t / tEnd;
        const int percent = progress >= 90.0 ? 90 : static_cast<int>(progress);
        if (percent != shownProgress) {
            store.SetSimProgress(percent);
            shownProgress = percent;
        }

        tRow = t;
        ++k;
    } while (t <= tEnd);

    if (outcome == Outcome::Stopped) {
        DebugTrace("[ERROR] RunFlg = FALSE");
        return fail();
    }
    if (outcome == Outcome::ModelRefused) {
        DebugTrace("[ERROR] CalcARMAModel() Err");
        return fail();
    }

    run.SetCount(rowsWritten);
    pvBuf.reset();
    mvBuf.reset();
    CalcMVTotalVal(store);
    CalcOverShoot(store);
    store.SetSimProgress(100);
    DebugTrace("END rows[%ld]", rowsWritten);
    return true;
}

bool RunPIDSimulation(CPIDController& controller, double dEndTime) {
    return RunPIDSimulation(*GetProjectData(), controller, dEndTime);
}
