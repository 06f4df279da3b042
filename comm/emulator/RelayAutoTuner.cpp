#include "comm/emulator/RelayAutoTuner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnex::emu {

void CRelayAutoTuner::Start(double sp, double pv, double mvOn, double mvOff) {
    *this = CRelayAutoTuner();
    m_Active = true;
    m_Sp = sp;
    m_MvOn = mvOn;
    m_MvOff = mvOff;
    m_On = pv < sp;
    m_PrevPv = pv;
}

double CRelayAutoTuner::Step(double pv, double dt) {
    if (!m_Active) return m_MvOff;
    m_Elapsed += dt;

    // Crossings of SP; the cycle is measured from the second one on.
    if ((m_PrevPv <= m_Sp && m_Sp < pv) || (m_PrevPv >= m_Sp && m_Sp > pv)) {
        ++m_Crossings;
        // The peaks restart here, which leaves the first approach from the starting temperature
        // out of the cycle.
        if (m_Crossings == 2) m_PvMax = m_PvMin = pv;
    }
    if (m_Crossings >= 2) {
        m_PvMax = std::max(m_PvMax, pv);
        m_PvMin = std::min(m_PvMin, pv);
        if (pv >= m_Sp) {
            // Reaching SP again after time below it ends the low stretch, so the sum covers one
            // stretch only; the high stretch ends the same way below.
            if (m_Ton != 0.0) m_OnDone = true;
            if (!m_OffDone) m_Toff += dt;
        }
        if (pv <= m_Sp - kHysteresis) {
            if (m_Toff != 0.0) m_OffDone = true;
            if (!m_OnDone) m_Ton += dt;
        }
        m_MvTime += (m_On ? m_MvOn : m_MvOff) * dt;
        m_MeasuredS += dt;
    }
    m_PrevPv = pv;

    // The relay.
    if (m_On && pv >= m_Sp) {
        m_On = false;
        ++m_Switches;
    } else if (!m_On && pv <= m_Sp - kHysteresis) {
        m_On = true;
        ++m_Switches;
    }
    if (m_Switches >= kSwitches && m_OnDone && m_OffDone) {
        Finish();
    } else if (m_Elapsed > kGiveUpS) {
        m_Active = false;
    }
    return m_On ? m_MvOn : m_MvOff;
}

void CRelayAutoTuner::Finish() {
    m_Active = false;
    m_Succeeded = m_Ton > 0.0 && m_Toff > 0.0;
}

AtResult CRelayAutoTuner::Result(int idTimeUnit) const {
    AtResult res;
    const double au = m_PvMax - m_Sp;
    const double ad = (m_Sp - kHysteresis) - m_PvMin;
    // Ton 40 s and Toff 90 s give L 30 s, hence I 88 s and D 15 s in whole seconds.
    res.l = 0.5 * std::sqrt(m_Ton * m_Toff);
    const double num = std::numbers::pi * (au + ad);
    const double den = 0.5 * (m_MvOn - m_MvOff) * 4.0 / 100.0 * res.l;
    res.r = (num == 0.0 || den == 0.0) ? 0.0 : num / den;
    res.meanMv = m_MeasuredS > 0.0 ? m_MvTime / m_MeasuredS : m_MvOff;

    const double k = 3.7313 * std::sqrt(kWeight) - 0.4;
    const double p = res.r * kWeight * res.l;
    const double i = k * res.l;
    const double d = 0.5 * res.l;
    const double pt = std::clamp(std::trunc(10.0 * p + 0.5), 1.0, 9999.0);
    const double u = idTimeUnit == 1 ? 10.0 : 1.0;
    double it = std::trunc(u * i + 0.5);
    double dtr = std::trunc(u * d + 0.5);
    if (it > 9999.0) {
        it = 9999.0;
        dtr = std::trunc(9999.0 / (2.0 * k) + 0.5);
    }
    if (dtr < 1.0) {
        dtr = 1.0;
        it = std::trunc(2.0 * k);
    }
    res.pTenths = static_cast<std::int32_t>(pt);
    res.iRaw = static_cast<std::int32_t>(it);
    res.dRaw = static_cast<std::int32_t>(dtr);
    return res;
}

}  // namespace varnex::emu
