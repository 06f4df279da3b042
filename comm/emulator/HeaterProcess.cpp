/*
 * Checks and parses the parameters of a first-order heating process with dead time, then simulates
 * it in fixed time steps. Heater power enters a ring buffer and comes out one dead time later,
 * when it moves the temperature towards its steady state. Parameters need to have passed
 * ValidateProcess, because the constructor divides by the time constant.
 */
#include "comm/emulator/HeaterProcess.h"

#include <algorithm>
#include <cmath>

#include "store/NumberFormat.h"

namespace varnex::emu {

bool ValidateProcess(const ProcessParams& p, std::string& error) {
    if (!std::isfinite(p.gain) || !std::isfinite(p.timeConstant) || !std::isfinite(p.deadTime) ||
        !std::isfinite(p.ambient)) {
        error = "process values must be finite numbers";
        return false;
    }
    if (p.timeConstant <= 0.0) {
        error = "the time constant T must be above 0 s";
        return false;
    }
    if (p.deadTime < 0.0 || p.deadTime > 3600.0) {
        error = "the dead time L must lie within 0..3600 s";
        return false;
    }
    if (std::fabs(p.gain) > 5000.0 || p.ambient < -200.0 || p.ambient > 1000.0) {
        error = "the gain K must lie within -5000..5000 degC and the ambient within -200..1000 degC";
        return false;
    }
    return true;
}

bool ParseProcessText(const std::string& text, ProcessParams& p, std::string& error) {
    double values[4] = {};
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', pos);
        const bool last = (i == 3);
        // The first three numbers must be followed by a comma and the fourth must not, so both too
        // few and too many items fail here.
        if (last != (comma == std::string::npos)) {
            error = "expected four numbers K,T,L,AMBIENT";
            return false;
        }
        const std::string item = text.substr(pos, last ? std::string::npos : comma - pos);
        size_t used = 0;
        values[i] = ParseDouble(item, &used);
        if (item.empty() || used != item.size() || item[0] == ' ') {
            error = "not a number: \"" + item + "\"";
            return false;
        }
        pos = comma + 1;
    }
    // The order matches the members K, T, L, ambient; `p` is written only once the whole set is
    // valid.
    ProcessParams q{values[0], values[1], values[2], values[3]};
    if (!ValidateProcess(q, error)) return false;
    p = q;
    return true;
}

CHeaterProcess::CHeaterProcess(const ProcessParams& params, double stepS)
    : m_Params(params), m_StepS(stepS), m_Decay(std::exp(-stepS / params.timeConstant)), m_Y(params.ambient) {
    // The dead time rounded to whole steps; one slot at least, so the ring
    // buffer below always holds the value that takes effect now.
    const auto slots = static_cast<std::size_t>(std::max(1.0, std::round(params.deadTime / stepS)));
    m_Delay.assign(slots, 0.0);
}

void CHeaterProcess::Place(double temperature, double mv) {
    m_Y = temperature;
    std::fill(m_Delay.begin(), m_Delay.end(), std::clamp(mv, 0.0, 100.0));
}

void CHeaterProcess::Step(double mv) {
    // The power that reaches the process now was applied L seconds ago.
    const double delayed = m_Delay[m_DelayPos];
    // The slot is read before it is overwritten, so with n slots a power takes effect n steps
    // later: 30 s at a step of 0.5 s gives 60.
    m_Delay[m_DelayPos] = std::clamp(mv, 0.0, 100.0);
    m_DelayPos = (m_DelayPos + 1) % m_Delay.size();
    // Exact step of the first-order lag with the input held over the step.
    const double target = m_Params.ambient + m_Params.gain * delayed / 100.0;
    // With K 300, ambient 25 and 50 % the target is 175 degC; the gap to it shrinks by exp(-step /
    // T) per step.
    m_Y = target + (m_Y - target) * m_Decay;
}

}  // namespace varnex::emu
