#pragma once
// The simulated controller: a two-degree-of-freedom PID with set-point
// filter, incomplete derivative on PV, MV limits, MV change-rate limit,
// integral anti-windup and manual reset. All of its arithmetic is 32-bit
// float, as in the controller it imitates; the caller's time, model and
// series stay in double.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "store/Store.h"

#if defined(__GNUC__)
#define VARNEX_NOINLINE __attribute__((noinline))
// An empty assembly statement that "may change" the value: the compiler
// cannot merge the branch around it into a select.
#define VARNEX_KEEP_BRANCH(x) __asm__ volatile("" : "+x"(x))
// For the small lambdas a batch calls per evaluation: a call would spill the
// whole state around it.
#define VARNEX_ALWAYS_INLINE __attribute__((always_inline))
#else
#define VARNEX_ALWAYS_INLINE
#define VARNEX_NOINLINE
#define VARNEX_KEEP_BRANCH(x) (void)(x)
#endif


// Signal block: the controller's state between two evaluations, in this order.
struct PIDSignals {
    float PV = 0.0f;
    float PVPrev = 0.0f;
    float SP = 0.0f;
    float SPPrev = 0.0f;
    float SPFilt = 0.0f;          // filtered SP
    float SPFiltPrev = 0.0f;
    float PTerm = 0.0f;
    float ITerm = 0.0f;
    float DTerm = 0.0f;
    float ITermPrev = 0.0f;
    float IntegralAcc = 0.0f;     // integral accumulator
    float SPOffset = 0.0f;        // always 0
    float PIDSum = 0.0f;
    float MVBeforeLimit = 0.0f;
    float UpperEff = 0.0f;        // effective upper limit of this evaluation
    float LowerEff = 0.0f;        // effective lower limit of this evaluation
    float MV = 0.0f;
    float MVPrev = 0.0f;
};

// Parameter block: the values and coefficients of the last evaluation.
struct PIDParams {
    float MVUpperLimit = 0.0f;
    float MVLowerLimit = 0.0f;
    float P = 0.0f;
    float I = 0.0f;
    float D = 0.0f;
    float Kp = 0.0f;
    float Ki = 0.0f;
    float Kd = 0.0f;
    std::uint8_t IntegralOff = 0;   // 1 when I = 0 (manual reset instead of integral)
    float DerivFilter = 0.0f;       // eta, the derivative filter coefficient
    float SPFilterA = 0.0f;
    float SPFilterB = 0.0f;
    float SPFilterC = 0.0f;
    float Alpha = 0.0f;
};

// Everything one evaluation reads besides PV and SP.
struct PIDInputs {
    float P = 0.0f;               // proportional band
    float I = 0.0f;               // integral time, s (0 = manual reset)
    float D = 0.0f;               // derivative time, s
    float Alpha = 0.0f;           // 2-DOF coefficient
    float MVUpperLimit = 100.0f;  // %
    float MVLowerLimit = 0.0f;    // %
    float ChangeRateLimit = 0.0f; // % per s, 0 = off
    float ManualReset = 0.0f;     // %, used when I = 0
};

class CPIDController {
public:
    static constexpr double kDefaultPeriod = 0.05;   // control period, s

    CPIDController() = default;

    // Zeroes the signal block and the parameter block (the integral-off flag
    // with it); the control period is left alone.
    void Reset();

    void SetControlPeriod(double tc);
    double ControlPeriod() const { return m_Tc; }
    float ControlPeriodF() const { return m_TcF; }

    // Sets the "previous" PV, SP and filtered SP a run starts from.
    void SetStartValues(float pv);

    const PIDSignals& Signals() const { return m_Sig; }
    const PIDParams& Params() const { return m_Par; }

    // One evaluation: PV and SP in, MV out (double at the interface, float
    // inside).
    double Step(const PIDInputs& in, double pv, double sp) {
        double mv = 0.0;
        StepMany(
            1, in,
            [&](long, float& pvOut, float& spOut) {
                pvOut = static_cast<float>(pv);
                spOut = static_cast<float>(sp);
                return true;
            },
            [&](long, float out) {
                mv = static_cast<double>(out);
                return true;
            });
        return mv;
    }

    // Up to n evaluations in a row with the same inputs `in`, exactly as n
    // calls of Step. Before evaluation j, next(j, pv, sp) supplies its PV and
    // SP, already narrowed to float (false: stop before it); after it,
    // take(j, mv) takes the MV as a float (false: stop after it). Returns
    // the number of evaluations done. The state lives in local variables
    // meanwhile, so that a long run does not wait on memory between
    // evaluations (the simulation makes 1.2 million of them), and the inputs
    // and coefficients are settled once for the batch. The
    // evaluations run out of line (pid_detail::RunBatch): in its own small
    // function the compiler keeps the state in registers instead of spilling
    // it around the caller's loop.
    template <class Next, class Emit>
    long StepMany(long n, const PIDInputs& in, Next&& next, Emit&& take);

    // Kp, Ki, Kd, the derivative filter and set-point filter coefficients and
    // the integral-off flag for P, I, D, alpha and the control period tc (MV
    // limits left 0).
    static PIDParams Coefficients(float p, float i, float d, float alpha, float tc);

private:
    double m_Tc = kDefaultPeriod;
    float m_TcF = static_cast<float>(kDefaultPeriod);
    PIDSignals m_Sig;
    PIDParams m_Par;
    // The coefficients depend only on P, I, D, alpha and Tc; they are
    // recomputed when one of those differs from the last evaluation's.
    bool m_CoefValid = false;
    // Coefficients computed for a batch, taken into m_Par with its first evaluation.
    PIDParams m_Fresh;
};

// The inputs of one evaluation as the current run of the store holds them:
// SimP, SimI, SimD, Alpha, the MV limits, MV_Change_Rate_Limit and
// Manual_Reset_Value.
inline PIDInputs PIDInputsFromStore(const CProjectData& store) {
    const CSimRun& run = store.NowRun();
    const SimResult& r = run.GetResult();
    const SimConditions& c = run.GetConditions();
    PIDInputs in;
    in.P = static_cast<float>(r.SimP);
    in.I = static_cast<float>(r.SimI);
    in.D = static_cast<float>(r.SimD);
    in.Alpha = static_cast<float>(r.Alpha);
    in.MVUpperLimit = c.MVUpperLimit;
    in.MVLowerLimit = c.MVLowerLimit;
    in.ChangeRateLimit = store.GetMV_Change_Rate_Limit();
    in.ManualReset = store.GetManual_Reset_Value();
    return in;
}

// One controller evaluation with the values of the current run, re-read at
// every call (the page may change them between runs).
inline double PIDStep(CPIDController& controller, const CProjectData& store, double pv, double sp) {
    return controller.Step(PIDInputsFromStore(store), pv, sp);
}

namespace pid_detail {

constexpr float kPTermLimit = 500.0f;
constexpr float kDTermLimit = 100.0f;

// The same value as Clamp for lo <= hi, a NaN included: lo > v ? lo : v,
// then hi < that ? hi : that. With lo and hi not known to the compiler it
// becomes two selects (x86 maxss and minss follow exactly this rule) instead
// of two branches: for values off the chain from one evaluation to the
// next, fewer instructions to issue.
inline float ClampSelect(float v, float lo, float hi) {
    const float low = lo > v ? lo : v;
    return hi < low ? hi : low;
}

inline float Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

inline bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Everything an evaluation of a batch reads besides its PV and SP.
struct PIDBatch {
    float kp, ki, kd, eta;           // gains and derivative filter
    float pLow, pHigh;               // limits of the P part
    float dLow, dHigh;               // limits of the D input
    float fa, fb, fc;                // set-point filter
    float upperLimit, lowerLimit;    // MV limits
    float rate, tc;                  // change-rate limit (% per s) and control period
    float manualReset;
};

// The evaluations of one batch (steps 3 to 13), with the signal block in
// local variables. One instance per combination of integral action and
// change-rate limit: each then holds only the operations it needs, and the
// values carried from one evaluation to the next stay in registers.
template <bool kIntegralOff, bool kRateLimited, class Next, class Emit>
VARNEX_NOINLINE long RunBatch(long n, const PIDBatch& b, PIDSignals& sig, Next& next, Emit& take) {
    float pv = sig.PV, pvPrev = sig.PVPrev;
    float sp = sig.SP, spPrev = sig.SPPrev;
    float spf = sig.SPFilt, spfPrev = sig.SPFiltPrev;
    float pTerm = sig.PTerm, iTerm = sig.ITerm, dTerm = sig.DTerm, iPrev = sig.ITermPrev;
    float acc = sig.IntegralAcc;
    const float spOffset = sig.SPOffset;
    float sum = sig.PIDSum, mvRaw = sig.MVBeforeLimit;
    float upper = sig.UpperEff, lower = sig.LowerEff;
    float mv = sig.MV, mvPrev = sig.MVPrev;

    long done = 0;
    while (done < n) {
        float pvIn = 0.0f;
        float spIn = 0.0f;
        if (!next(done, pvIn, spIn)) break;
        pv = pvIn;
        sp = spIn;

        // 3. Set-point filter (bypassed without integral action). A filtered
        // SP that would move away from a step, or stall behind it, jumps to
        // the SP.
        if constexpr (kIntegralOff) {
            spf = sp;
        } else {
            // a*SPf_prev + b*SP + c*(SP - SP_prev); the last term is added only
            // when it is not 0 (x + 0 = x), which shortens the wait on SPf_prev
            // between evaluations while the SP stands still.
            const float spChange = b.fc * (sp - spPrev);
            spf = b.fa * spfPrev + b.fb * sp;
            if (spChange != 0.0f) spf += spChange;
            if (spfPrev < sp && spf <= spfPrev && sp >= spPrev) {
                spf = sp;
            } else if (sp < spfPrev && spf >= spfPrev && spPrev >= sp) {
                spf = sp;
            }
        }

        // 4. Error.
        const float e = spf + spOffset - pv;

        // 5. Proportional part.
        pTerm = ClampSelect(b.kp * e, b.pLow, b.pHigh);

        // 6. Incomplete derivative on PV only (the SP's weight in it is 0).
        const float dIn = ClampSelect(b.kd * -(pv - pvPrev), b.dLow, b.dHigh);
        float d = Clamp(b.eta * dTerm + dIn, -kDTermLimit, kDTermLimit);
        // Once PV has settled the filtered derivative decays geometrically
        // and would get stuck among the subnormal floats, where every
        // operation on it costs many times more; a subnormal is flushed to 0
        // (normal values are untouched). A branch, not a masked select: the
        // test is almost always false, and as a branch it does not lengthen
        // the chain from one evaluation's D term to the next.
        if (std::fabs(d) < FLT_MIN) [[unlikely]] {
            d = 0.0f;
            VARNEX_KEEP_BRANCH(d);
        }
        dTerm = d;

        // 7. Integral.
        acc += b.ki * e;
        iTerm = acc;

        // 8. Sum.
        sum = iTerm + pTerm + dTerm;
        mvRaw = sum;

        // 9. Effective limits; the change-rate limit works from the last MV.
        if constexpr (kRateLimited) {
            const float up = mvPrev + b.rate * b.tc;
            const float down = mvPrev - b.rate * b.tc;
            upper = up < b.upperLimit ? up : b.upperLimit;
            lower = down > b.lowerLimit ? down : b.lowerLimit;
        } else {
            upper = b.upperLimit;
            lower = b.lowerLimit;
        }

        // 10. Anti-windup: the integral may not grow further into a limit.
        const float w = mvRaw - iTerm;
        if (mvRaw > upper && iTerm > iPrev) {
            const float bounded = upper - w;
            iTerm = bounded > iPrev ? bounded : iPrev;
            acc = iTerm;
        } else if (mvRaw < lower && iTerm < iPrev) {
            const float bounded = lower - w;
            iTerm = bounded < iPrev ? bounded : iPrev;
            acc = iTerm;
        }

        // 11. Manual reset, after the sum: it acts from the next evaluation on.
        if constexpr (kIntegralOff) {
            iTerm = b.manualReset;
            acc = b.manualReset;
        }

        // 12. Output limits.
        if (mvRaw > upper) {
            mv = upper;
        } else if (mvRaw < lower) {
            mv = lower;
        } else {
            mv = mvRaw;
        }

        // 13. Shift.
        pvPrev = pv;
        spPrev = sp;
        spfPrev = spf;
        iPrev = iTerm;
        mvPrev = mv;
        ++done;
        if (!take(done - 1, mv)) break;
    }

    sig.PV = pv;
    sig.PVPrev = pvPrev;
    sig.SP = sp;
    sig.SPPrev = spPrev;
    sig.SPFilt = spf;
    sig.SPFiltPrev = spfPrev;
    sig.PTerm = pTerm;
    sig.ITerm = iTerm;
    sig.DTerm = dTerm;
    sig.ITermPrev = iPrev;
    sig.IntegralAcc = acc;
    sig.PIDSum = sum;
    sig.MVBeforeLimit = mvRaw;
    sig.UpperEff = upper;
    sig.LowerEff = lower;
    sig.MV = mv;
    sig.MVPrev = mvPrev;
    return done;
}

}  // namespace pid_detail

template <class Next, class Emit>
long CPIDController::StepMany(long n, const PIDInputs& in, Next&& next, Emit&& take) {
    // 1. (for the whole batch) The inputs; 2. the coefficients, recomputed
    // only when P, I, D or alpha differ from the last evaluation's: the
    // result is the same. The parameter block takes them with the first
    // evaluation.
    const bool sameCoefficients = m_CoefValid && pid_detail::SameBits(in.P, m_Par.P) &&
                                  pid_detail::SameBits(in.I, m_Par.I) && pid_detail::SameBits(in.D, m_Par.D) &&
                                  pid_detail::SameBits(in.Alpha, m_Par.Alpha);
    if (!sameCoefficients) m_Fresh = Coefficients(in.P, in.I, in.D, in.Alpha, m_TcF);
    const PIDParams& par = sameCoefficients ? m_Par : m_Fresh;
    const pid_detail::PIDBatch batch{.kp = par.Kp,
                                     .ki = par.Ki,
                                     .kd = par.Kd,
                                     .eta = par.DerivFilter,
                                     .pLow = -pid_detail::kPTermLimit,
                                     .pHigh = pid_detail::kPTermLimit,
                                     .dLow = -pid_detail::kDTermLimit,
                                     .dHigh = pid_detail::kDTermLimit,
                                     .fa = par.SPFilterA,
                                     .fb = par.SPFilterB,
                                     .fc = par.SPFilterC,
                                     .upperLimit = in.MVUpperLimit,
                                     .lowerLimit = in.MVLowerLimit,
                                     .rate = in.ChangeRateLimit,
                                     .tc = m_TcF,
                                     .manualReset = in.ManualReset};
    const bool integralOff = par.IntegralOff != 0;
    const bool rateLimited = in.ChangeRateLimit > 0.0f;
    long done = 0;
    if (integralOff) {
        done = rateLimited ? pid_detail::RunBatch<true, true>(n, batch, m_Sig, next, take)
                           : pid_detail::RunBatch<true, false>(n, batch, m_Sig, next, take);
    } else {
        done = rateLimited ? pid_detail::RunBatch<false, true>(n, batch, m_Sig, next, take)
                           : pid_detail::RunBatch<false, false>(n, batch, m_Sig, next, take);
    }
    if (done > 0) {
        if (!sameCoefficients) m_Par = m_Fresh;
        m_Par.MVUpperLimit = in.MVUpperLimit;
        m_Par.MVLowerLimit = in.MVLowerLimit;
        m_CoefValid = true;
    }
    return done;
}
