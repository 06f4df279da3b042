#pragma once
// One simulation run: the current run ("Now"), the recorded run ("Mem") and
// the base run ("Bas") all use this layout.

#include "store/Series.h"

// Figures marking an absent result (shown as "-").
constexpr float kNoAdjustTime = -1.0f;
constexpr float kNoMVTotalVal = -1.0f;
constexpr float kNoOverShoot = -10000.0f;

struct SimResult {
    float AdjustTime = 0.0f;    // settling time, s
    float MVTotalVal = 0.0f;    // MV integral (or energy, Wh)
    float OverShoot = 0.0f;
    double SP0 = 0.0;
    double SP1 = 0.0;
    double ChgSPTime = 0.0;
    double SimP = 0.0;
    double SimI = 0.0;
    double SimD = 0.0;
    double Alpha = 0.0;
};

struct SimConditions {
    float MVUpperLimit = 100.0f;
    float MVLowerLimit = 0.0f;
    float SPRampUpVal = 0.0f;
    float SPRampDownVal = -1.0f;
    int SPRampTmUnit = 1;
    float StepVal = 0.0f;
    float StepStartTime = 0.0f;
    float StepEndTime = 99999.0f;
    float StableRange = 1.0f;
    bool EasySim = false;
    int ElectricPower = 0;
    float HeatVolumeChg = 1.0f;
};

class CSimRun {
public:
    explicit CSimRun(const char* prefix);
    CSimRun(const CSimRun&) = delete;
    CSimRun& operator=(const CSimRun&) = delete;

    const char* Prefix() const { return m_Prefix; }   // "Now_", "Mem_" or "Bas_"

    // Result record, set as a whole. Refused when ChgSPTime is outside
    // 0..100000, SimP outside 0.1..999.9, SimI or SimD outside the range of
    // the current ID_TIME_UNIT, or Alpha outside 0..1.
    const SimResult& GetResult() const { return m_Result; }
    bool SetResult(const SimResult& result);
    // Stores a result record without checks (the base run read from a project file).
    void SetResultDirect(const SimResult& result) { m_Result = result; }
    // Result record back to SimP..Alpha from the given controller values and
    // the other six members 0.
    void ResetResult(float p, float i, float d, float alpha);

    // Series. Rows() is written in place by the simulation engine.
    SeriesRow* Rows() { return m_Rows.get(); }
    const SeriesRow* Rows() const { return m_Rows.get(); }
    bool GetRow(long index, SeriesRow& row) const;
    bool SetRow(long index, const SeriesRow& row);
    long GetCount() const { return m_Count; }
    bool SetCount(long count);   // 0..capacity
    void ClearSeries();

    // Conditions with validated setters (ramp ranges follow Sensor_Type at
    // the time of the call).
    const SimConditions& GetConditions() const { return m_Cond; }
    void SetConditions(const SimConditions& cond) { m_Cond = cond; }   // copy of a whole set
    void ResetConditions() { m_Cond = SimConditions{}; }
    bool SetMVUpperLimit(float v);
    bool SetMVLowerLimit(float v);
    bool SetSPRampUpVal(float v);
    bool SetSPRampDownVal(float v);
    bool SetSPRampTmUnit(int v);
    bool SetStepVal(float v);
    bool SetStepStartTime(float v);
    bool SetStepEndTime(float v);
    bool SetStableRange(float v);
    void SetEasySim(bool v);
    bool SetElectricPower(int v);
    bool SetHeatVolumeChg(float v);

    // Copies result, series and conditions of another run (recording a run).
    void CopyFrom(const CSimRun& other);

private:
    const char* m_Prefix;
    SimResult m_Result;
    CZeroedArray<SeriesRow> m_Rows;
    long m_Count = 0;
    SimConditions m_Cond;
};
