#pragma once
// The closed-loop simulation: the simulated controller against the
// identified model, for the PID values and conditions of the current run
// ("Now") of the store. Rows are written in place into the current run.

class CPIDController;
class CProjectData;

// Time of the SP: SP0 before ChgSPTime, then a ramp towards SP1 (or a step
// when the rate is 0).
class CSetPointLaw {
public:
    // rampUp/rampDown: SPRampUpVal/SPRampDownVal; rampUnit: SPRampTmUnit
    // (0 per second, 1 per minute, any other per hour).
    CSetPointLaw(double sp0, double sp1, double chgSPTime, float rampUp, float rampDown, int rampUnit);

    double At(double t) const {
        if (t < m_ChgSPTime) return m_SP0;
        if (m_Rate == 0.0) return m_SP1;
        const double sp = m_SP0 + m_Rate * (t - m_ChgSPTime) / m_Divisor;
        if (m_Rate > 0.0) return sp > m_SP1 ? m_SP1 : sp;
        return sp < m_SP1 ? m_SP1 : sp;
    }

    // True when At(t) is the same for every t from `from` up to (not
    // including) `to`: all before the change, or a step already made.
    bool SteadyBetween(double from, double to) const {
        return (from < m_ChgSPTime && to < m_ChgSPTime) || (from >= m_ChgSPTime && m_Rate == 0.0);
    }

    double Rate() const { return m_Rate; }          // per time unit; signed
    double Divisor() const { return m_Divisor; }    // 1, 60 or 3600

private:
    double m_SP0;
    double m_SP1;
    double m_ChgSPTime;
    double m_Rate;
    double m_Divisor;
};

// Runs one simulation of the current run up to dEndTime seconds (plus one
// sample). True when it ran to its end (end time or 60000 rows); false on a
// negative end time, no model (Delta_t 0), allocation failure, a stop
// request (RunFlg cleared) or a refused model step. On every outcome but the
// negative end time, SimProgress ends at 100 and the row count holds the
// rows written; on failure MVTotalVal is -1.0 and OverShoot -10000.0, on
// success they are the run's figures.
bool RunPIDSimulation(CProjectData& store, CPIDController& controller, double dEndTime);
// The same on the process-wide store.
bool RunPIDSimulation(CPIDController& controller, double dEndTime);
