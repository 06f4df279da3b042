/*
 * Prepares the controller outside its evaluation loop: Reset clears the state, period and start
 * values are set after it because Reset would zero the start values, and Coefficients supplies the
 * gains that StepMany caches.
 */
#include "simulation/PIDController.h"

namespace {

constexpr float kDerivFilterFactor = 0.3f;

}  // namespace

void CPIDController::Reset() {
    m_Sig = PIDSignals{};
    m_Par = PIDParams{};
    m_CoefValid = false;
}

void CPIDController::SetControlPeriod(double tc) {
    m_Tc = tc;
    m_TcF = static_cast<float>(tc);
    // StepMany compares P, I, D and alpha but not tc, so a new period has to drop the cached
    // coefficients here.
    m_CoefValid = false;
}

void CPIDController::SetStartValues(float pv) {
    m_Sig.PVPrev = pv;
    m_Sig.SPPrev = pv;
    m_Sig.SPFiltPrev = pv;
}

PIDParams CPIDController::Coefficients(float pBand, float iTime, float dTime, float alpha, float tc) {
    PIDParams p;
    p.P = pBand;
    p.I = iTime;
    p.D = dTime;
    p.Alpha = alpha;

    p.Kp = (p.P != 0.0f) ? 100.0f / p.P : 0.0f;
    p.IntegralOff = (p.I == 0.0f) ? 1 : 0;
    p.Ki = (p.I == 0.0f || p.Kp == 0.0f) ? 0.0f : tc * p.Kp / p.I;

    const float x = kDerivFilterFactor * p.D + tc;
    if (x == 0.0f) {
        p.Kd = 0.0f;
        p.DerivFilter = 0.0f;
    } else {
        const float g = p.D / x;
        p.Kd = p.Kp * g;
        // Below 1 for positive tc and D: D = 10 with tc = 0.05 gives 3 / 3.05, about 0.984.
        p.DerivFilter = kDerivFilterFactor * g;
    }

    const float iTc = p.I + tc;
    if (iTc == 0.0f) {
        p.SPFilterA = 0.0f;
        p.SPFilterB = 0.0f;
    } else {
        p.SPFilterA = p.I / iTc;
        p.SPFilterB = tc / iTc;
    }
    p.SPFilterC = (1.0f - p.Alpha) * p.SPFilterA;
    return p;
}
