#pragma once
// The virtual controller's own two-degree-of-freedom PID, the same law the
// tool's simulation assumes for the real controller: set-point filter with
// coefficient alpha, incomplete derivative on PV, MV limits, MV change-rate
// limit, integral anti-windup and manual reset when the integral time is 0.
// Temperatures are in the controller's display unit, MV in %.

namespace varnex::emu {

struct PidParams {
    double p = 8.0;            // proportional band, display units per 100 % MV
    double i = 233.0;          // integral time, s (0: manual reset instead)
    double d = 40.0;           // derivative time, s
    double alpha = 0.65;       // 2-DOF coefficient
    double mvHigh = 100.0;     // %
    double mvLow = 0.0;        // %
    double rateLimit = 0.0;    // % per s, 0 = off
    double manualReset = 50.0; // %, used while i = 0
};

class CEmulatorPid {
public:
    explicit CEmulatorPid(double periodS) : m_Tc(periodS) {}

    double PeriodS() const { return m_Tc; }
    // Starts afresh at `pv` (previous PV, SP and filtered SP) with the
    // integral holding `integral` and the previous MV `mv`.
    void Reset(double pv, double integral, double mv);
    // One evaluation; returns MV.
    double Step(double pv, double sp, const PidParams& params);
    double Mv() const { return m_MvPrev; }

private:
    double m_Tc;
    double m_PvPrev = 0.0;
    double m_SpPrev = 0.0;
    double m_SpfPrev = 0.0;
    double m_DPrev = 0.0;
    double m_IPrev = 0.0;
    double m_Integral = 0.0;
    double m_MvPrev = 0.0;
};

}  // namespace varnex::emu
