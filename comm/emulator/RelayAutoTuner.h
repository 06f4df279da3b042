#pragma once
// The virtual controller's auto-tuning (AT): an on/off relay experiment
// around the AT set point on the live process. The relay switches MV to the
// upper MV limit while PV is at or below SP - hysteresis and to the lower
// limit once PV reaches SP. After four switches the limit cycle is measured
// as the tool's AT simulation measures it (stretches above SP and below
// SP - hysteresis, peak heights) and turned into P, I and D by the same rule
// and with the same rounding, so the controller's AT and the AT simulated on
// a good model agree.

#include <cstdint>

namespace varnex::emu {

struct AtResult {
    double l = 0.0;        // equivalent dead time, s
    double r = 0.0;        // reaction rate
    std::int32_t pTenths = 0;   // P as sent on the line (tenths)
    std::int32_t iRaw = 0;      // I in seconds or tenths by the time unit
    std::int32_t dRaw = 0;
    double meanMv = 0.0;   // average MV over the measured cycle, %
};

class CRelayAutoTuner {
public:
    static constexpr double kHysteresis = 0.8;      // display units below SP
    static constexpr double kWeight = 0.8;          // w1 of the tuning rule
    static constexpr int kSwitches = 4;
    // An AT that has not formed its cycle by then gives up (PID unchanged).
    static constexpr double kGiveUpS = 6.0 * 3600.0;

    // Starts at `pv` with the relay levels `mvOn` and `mvOff` (%).
    void Start(double sp, double pv, double mvOn, double mvOff);
    // One step of `dt` seconds at `pv`; returns the relay's MV.
    double Step(double pv, double dt);

    bool Active() const { return m_Active; }
    bool Succeeded() const { return m_Succeeded; }
    // Valid after success; `idTimeUnit` 1 gives I and D in tenths of seconds.
    AtResult Result(int idTimeUnit) const;
    void Cancel() { m_Active = false; }

private:
    void Finish();

    bool m_Active = false;
    bool m_Succeeded = false;
    double m_Sp = 0.0;
    double m_MvOn = 100.0;
    double m_MvOff = 0.0;
    bool m_On = false;
    int m_Switches = 0;
    double m_Elapsed = 0.0;
    double m_PrevPv = 0.0;
    // Cycle measurement, from the second crossing of SP on.
    int m_Crossings = 0;
    double m_PvMax = 0.0;
    double m_PvMin = 0.0;
    double m_Ton = 0.0;
    double m_Toff = 0.0;
    bool m_OnDone = false;
    bool m_OffDone = false;
    double m_MvTime = 0.0;     // integral of MV over the measured part
    double m_MeasuredS = 0.0;
};

}  // namespace varnex::emu
