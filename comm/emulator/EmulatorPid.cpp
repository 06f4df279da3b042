/*
 * Computes one MV per control period from PV and set point with a two-degree-of-freedom PID. Reset
 * loads the history, which Step reads and then replaces, so Step must run once every m_Tc seconds:
 * the period is built into its coefficients.
 */
#include "comm/emulator/EmulatorPid.h"

#include <algorithm>

namespace varnex::emu {

void CEmulatorPid::Reset(double pv, double integral, double mv) {
    m_PvPrev = pv;
    m_SpPrev = pv;
    m_SpfPrev = pv;
    m_DPrev = 0.0;
    m_IPrev = integral;
    m_Integral = integral;
    m_MvPrev = mv;
}

double CEmulatorPid::Step(double pv, double sp, const PidParams& k) {
    const double tc = m_Tc;
    // A band of 8 gives a gain of 12.5 % per unit; a band of 0 or less leaves only the held
    // integral.
    const double kp = k.p > 0.0 ? 100.0 / k.p : 0.0;
    const bool integralOff = k.i <= 0.0;
    const double ki = (integralOff || kp == 0.0) ? 0.0 : tc * kp / k.i;
    const double x = 0.3 * k.d + tc;
    const double g = x > 0.0 ? k.d / x : 0.0;
    const double kd = x > 0.0 ? kp * g : 0.0;
    const double eta = 0.3 * g;
    const double a = (k.i + tc) > 0.0 ? k.i / (k.i + tc) : 0.0;
    const double b = (k.i + tc) > 0.0 ? tc / (k.i + tc) : 0.0;
    const double c = (1.0 - k.alpha) * a;

    // Set-point filter; it never overshoots the set point it follows.
    double spf = sp;
    if (!integralOff) {
        spf = a * m_SpfPrev + b * sp + c * (sp - m_SpPrev);
        // Below a steady set point the filter must rise; if rounding stalls it, the value jumps to
        // sp. The second branch mirrors this from above.
        if (m_SpfPrev < sp && spf <= m_SpfPrev && sp >= m_SpPrev)
            spf = sp;
        else if (sp < m_SpfPrev && spf >= m_SpfPrev && m_SpPrev >= sp)
            spf = sp;
    }
    const double e = spf - pv;
    const double pTerm = std::clamp(kp * e, -500.0, 500.0);
    const double dIn = std::clamp(-kd * (pv - m_PvPrev), -100.0, 100.0);
    const double dTerm = std::clamp(eta * m_DPrev + dIn, -100.0, 100.0);
    m_Integral += ki * e;
    double iTerm = m_Integral;
    const double raw = iTerm + pTerm + dTerm;

    double upper = k.mvHigh;
    double lower = k.mvLow;
    if (k.rateLimit > 0.0) {
        upper = std::min(m_MvPrev + k.rateLimit * tc, k.mvHigh);
        lower = std::max(m_MvPrev - k.rateLimit * tc, k.mvLow);
    }
    // Anti-windup: the integral does not grow further into a limit.
    const double w = raw - iTerm;
    // With a limit of 100, P + D at 30 and the integral going from 60 to 75, it is cut to 70, so
    // the sum just meets the limit.
    if (raw > upper && iTerm > m_IPrev) {
        iTerm = std::max(upper - w, m_IPrev);
        m_Integral = iTerm;
    } else if (raw < lower && iTerm < m_IPrev) {
        iTerm = std::min(lower - w, m_IPrev);
        m_Integral = iTerm;
    }
    if (integralOff) iTerm = m_Integral = k.manualReset;

    const double mv = raw > upper ? upper : (raw < lower ? lower : raw);
    m_PvPrev = pv;
    m_SpPrev = sp;
    m_SpfPrev = spf;
    m_DPrev = dTerm;
    m_IPrev = iTerm;
    m_MvPrev = mv;
    return mv;
}

}  // namespace varnex::emu
