/*
 * Steps a closed loop of a linear plant model and a float PID controller through time and writes
 * one row per sample. ReferenceFor copies all settings into a RefRun, which RefSimulate then only
 * reads; what changes lives in RefPid and in the caller's arrays. Each sample goes from RefPlant
 * and RefSp into RefPidStep, whose output returns through u to later plant steps. The y and u
 * arrays need kSeriesCapacity + 2 elements, rows needs kSeriesCapacity.
 */
#pragma once
// The reference for BM_FullRun: the same arithmetic in the same order as the
// engine (plant step, SP law, controller evaluation, sub-steps with linear
// PV interpolation, MV feed at the dead time's sub-step), written as plain C
// with every input read once and nothing else per evaluation: no progress,
// no stop check, no store. BM_FullRunReference checks that its rows equal
// the engine's bit for bit, so the difference between the two is what the
// engine spends besides the arithmetic.

#include <cfloat>
#include <cmath>

#include "simulation/PIDController.h"
#include "store/Store.h"

// Controller memory between evaluations. RefPidStep updates it on every call, so calls must follow
// time order, sub-steps included.
struct RefPid {
    float pvPrev, spPrev, spfPrev, dTerm, acc, iPrev, mvPrev;
};

// na and nb must not exceed 5, the length of a and b, because RefPlant does not check them.
struct RefRun {
    double a[5], b[5], c, heat, stepVal;
    int na, nb;
    double stepStart, stepEnd;
    double dt, tc, tEnd;
    long nBit, mainShift, subShift;
    double pv0, mvLower;
    double sp0, sp1, chg, rate, divisor;
    float kp, ki, kd, eta, fa, fb, fc, upper, lower, rateLimit, manualReset, tcF;
    int integralOff;
};

// The sign of rate must point from sp0 to sp1, as the cap at sp1 depends on it. With sp0 25, sp1
// 125, chg 10, rate 10 and divisor 60, t = 310 gives 25 + 10 * 300 / 60 = 75, and from t = 610 the
// result stays 125.
inline double RefSp(const struct RefRun* r, double t) {
    if (t < r->chg) return r->sp0;
    if (r->rate == 0.0) return r->sp1;
    double sp = r->sp0 + r->rate * (t - r->chg) / r->divisor;
    if (r->rate > 0.0) return sp > r->sp1 ? r->sp1 : sp;
    return sp < r->sp1 ? r->sp1 : sp;
}

inline float RefClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline double RefPidStep(const struct RefRun* r, struct RefPid* s, double pvIn, double spIn) {
    const float pv = (float)pvIn;
    const float sp = (float)spIn;
    float spf;
    if (r->integralOff) {
        spf = sp;
    } else {
        spf = r->fa * s->spfPrev + r->fb * sp + r->fc * (sp - s->spPrev);
        // If the filtered set point makes no progress towards sp, for instance because float
        // rounding swallows the increment, it jumps to sp instead of stalling short of it.
        if (s->spfPrev < sp && spf <= s->spfPrev && sp >= s->spPrev) spf = sp;
        else if (sp < s->spfPrev && spf >= s->spfPrev && s->spPrev >= sp) spf = sp;
    }
    const float e = spf + 0.0f - pv;
    const float pTerm = RefClamp(r->kp * e, -500.0f, 500.0f);
    // The derivative acts on the PV change, not on the error, so a set-point step causes no kick
    // here.
    const float dIn = RefClamp(r->kd * -(pv - s->pvPrev), -100.0f, 100.0f);
    float d = RefClamp(r->eta * s->dTerm + dIn, -100.0f, 100.0f);
    // Flushes subnormal values to zero, so the decaying filter does not linger in them.
    if (fabsf(d) < FLT_MIN) d = 0.0f;
    s->dTerm = d;
    s->acc += r->ki * e;
    float iTerm = s->acc;
    const float mvRaw = iTerm + pTerm + d;
    float upper = r->upper, lower = r->lower;
    if (r->rateLimit > 0.0f) {
        // The limits become a window around the last output: with mvPrev 50, rateLimit 2 and tcF
        // 0.05 it is 49.9 to 50.1, cut to the fixed limits.
        const float up = s->mvPrev + r->rateLimit * r->tcF;
        const float down = s->mvPrev - r->rateLimit * r->tcF;
        upper = up < r->upper ? up : r->upper;
        lower = down > r->lower ? down : r->lower;
    }
    const float w = mvRaw - iTerm;
    // Anti-windup: an integral that pushes further past a limit is held back, but never beyond its
    // previous value. With upper 100, iPrev 40, iTerm 45 and w 58, mvRaw is 103 and iTerm becomes
    // 42; with w 70 it would stay at 40.
    if (mvRaw > upper && iTerm > s->iPrev) {
        const float bounded = upper - w;
        iTerm = bounded > s->iPrev ? bounded : s->iPrev;
        s->acc = iTerm;
    } else if (mvRaw < lower && iTerm < s->iPrev) {
        const float bounded = lower - w;
        iTerm = bounded < s->iPrev ? bounded : s->iPrev;
        s->acc = iTerm;
    }
    // mvRaw is already summed, so the reset value stored here enters the output at the next
    // evaluation.
    if (r->integralOff) iTerm = s->acc = r->manualReset;
    const float mv = mvRaw > upper ? upper : (mvRaw < lower ? lower : mvRaw);
    s->pvPrev = pv;
    s->spPrev = sp;
    s->spfPrev = spf;
    s->iPrev = iTerm;
    s->mvPrev = mv;
    return (double)mv;
}

inline double RefPlant(const struct RefRun* r, const double* y, const double* u, long k, int on) {
    const double dist = on ? r->stepVal : 0.0;
    double v = 0.0;
    // Indexes before the start fall back to element 0, which holds the initial value. With
    // mainShift 10 and k = 12, the inputs read below are u[1] and then u[0].
    for (int i = 1; i <= r->na; ++i) v += r->a[i - 1] * y[k - i >= 0 ? k - i : 0];
    for (int j = 1; j <= r->nb; ++j) {
        const long n = k - r->mainShift - j;
        v += r->b[j - 1] * (r->heat * u[n >= 0 ? n : 0] + dist);
    }
    return v + r->c;
}

// Rows written; `rows` receives {Time, PV, MV, SP} per sample.
__attribute__((noinline)) inline long RefSimulate(const struct RefRun* r, double* y, double* u, SeriesRow* rows) {
    // Starting all three previous values at pv0 makes the first derivative zero and lets the
    // set-point filter start from the PV.
    struct RefPid s = {(float)r->pv0, (float)r->pv0, (float)r->pv0, 0, 0, 0, 0};
    for (long i = 0; i < kSeriesCapacity; ++i) {
        y[i] = r->pv0;
        u[i] = r->mvLower;
    }
    y[kSeriesCapacity] = y[kSeriesCapacity + 1] = u[kSeriesCapacity] = u[kSeriesCapacity + 1] = 0.0;
    double t = 0.0, tRow = 0.0, uHold = r->mvLower;
    long k = 0;
    do {
        if (k == kSeriesCapacity) break;
        const int on = r->stepStart <= t && t <= r->stepEnd;
        double pvK = r->pv0;
        if (k > 0) pvK = y[k] = RefPlant(r, y, u, k, on);
        const double sp = RefSp(r, t);
        rows[k].Time = tRow;
        rows[k].PV = pvK;
        // The row shows the output held since the previous sample, so row 0 has mvLower; uHold
        // must not be updated before this.
        rows[k].MV = uHold;
        rows[k].SP = sp;
        t += r->dt;
        double mv = RefPidStep(r, &s, pvK, sp);
        uHold = mv;
        if (r->tc == r->dt) u[k + 1] = mv;
        if (r->dt > r->tc) {
            // This look-ahead only serves the interpolation. The next pass computes y[k + 1] again
            // with its own disturbance flag.
            const double pvNext = y[k + 1] = RefPlant(r, y, u, k + 1, on);
            for (long j = 1; j < r->nBit; ++j) {
                // t has already advanced by dt, so the start of the sample is t - dt.
                const double spJ = RefSp(r, (t - r->dt) + (double)j * r->tc);
                const double pvJ = pvK + (pvNext - pvK) * (double)j / (double)r->nBit;
                mv = RefPidStep(r, &s, pvJ, spJ);
                if (r->subShift == 0) {
                    u[k + 1] = uHold;
                } else if (j == r->nBit - r->subShift) {
                    u[k + 1] = mv;
                    uHold = mv;
                }
            }
        }
        tRow = t;
        ++k;
    } while (t <= r->tEnd);
    return k;
}

// The reference set up for the store of BM_FullRun (no ramp, no rate limit,
// no disturbance, full run).
inline struct RefRun ReferenceFor(const CProjectData& pd, double endTime) {
    // The run's result must already hold its set points and PID values, Data2 needs a first row,
    // and Delta_t must not be zero.
    struct RefRun r = {};
    const ModelCoefficients m = pd.GetModelCoefficients();
    for (int i = 0; i < 5; ++i) {
        r.a[i] = m.A[static_cast<size_t>(i)];
        r.b[i] = m.B[static_cast<size_t>(i)];
    }
    r.c = m.C;
    r.na = pd.GetInput_Num();
    r.nb = pd.GetOutput_Num();
    const SimConditions& cond = pd.NowRun().GetConditions();
    const SimResult& res = pd.NowRun().GetResult();
    r.heat = cond.HeatVolumeChg;
    r.stepVal = cond.StepVal;
    r.stepStart = cond.StepStartTime;
    r.stepEnd = cond.StepEndTime;
    r.dt = pd.GetDelta_t();
    r.tc = 0.05;
    r.tEnd = endTime + r.dt;
    // Adding 0.5 before the cast rounds, so a quotient just below 20 does not become 19.
    r.nBit = (long)(r.dt / r.tc + 0.5);
    r.mainShift = (long)(pd.GetD() / r.dt);
    r.subShift = (long)(fmod(pd.GetD(), r.dt) / r.tc + 0.5);
    // A remainder that rounds up to a whole sample is carried over: D 10.98 with dt 1 gives 10 and
    // 20, which becomes 11 and 0.
    if (r.subShift == r.nBit) {
        ++r.mainShift;
        r.subShift = 0;
    }
    r.pv0 = pd.Data2().Rows()[0].PV;
    r.mvLower = cond.MVLowerLimit;
    r.sp0 = res.SP0;
    r.sp1 = res.SP1;
    r.chg = res.ChgSPTime;
    r.rate = res.SP0 < res.SP1 ? cond.SPRampUpVal : -(double)cond.SPRampUpVal;
    r.divisor = cond.SPRampTmUnit == 0 ? 1.0 : (cond.SPRampTmUnit == 1 ? 60.0 : 3600.0);
    const PIDParams p = CPIDController::Coefficients((float)res.SimP, (float)res.SimI, (float)res.SimD,
                                                     (float)res.Alpha, (float)r.tc);
    r.kp = p.Kp;
    r.ki = p.Ki;
    r.kd = p.Kd;
    r.eta = p.DerivFilter;
    r.fa = p.SPFilterA;
    r.fb = p.SPFilterB;
    r.fc = p.SPFilterC;
    r.integralOff = p.IntegralOff;
    r.upper = cond.MVUpperLimit;
    r.lower = cond.MVLowerLimit;
    r.rateLimit = pd.GetMV_Change_Rate_Limit();
    r.manualReset = pd.GetManual_Reset_Value();
    r.tcF = (float)r.tc;
    return r;
}

