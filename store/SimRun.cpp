/*
 * Holds one simulation run: a result record, a table of rows with its count, and a set of
 * conditions. A checked setter that refuses a value leaves the old one in place. The limits for I,
 * D and the ramps depend on the settings object, which is fetched at each such call, so the
 * controller settings must be in place before those setters run. CopyFrom carries a whole run into
 * another object.
 */
#include "store/SimRun.h"

#include <algorithm>

#include "store/Store.h"
#include "store/StoreDetail.h"
#include "store/ValueTable.h"

using store_detail::Assign;

CSimRun::CSimRun(const char* prefix) : m_Prefix(prefix), m_Rows(kSeriesCapacity) {}

// The record is taken whole or not at all. AdjustTime, MVTotalVal, OverShoot, SP0 and SP1 are not
// tested, so the figures for an absent result, such as -1 and -10000, pass.
bool CSimRun::SetResult(const SimResult& r) {
    const int unit = GetSettingData()->GetID_TIME_UNIT();
    const bool ok = r.ChgSPTime >= 0.0 && r.ChgSPTime <= 100000.0 && r.SimP >= 0.1 && r.SimP <= 999.9 &&
                    store_detail::InTimeRange(r.SimI, unit) && store_detail::InTimeRange(r.SimD, unit) &&
                    r.Alpha >= 0.0 && r.Alpha <= 1.0;
    if (!ok) {
        DebugTrace("%sResult [ERROR]Value=%.1f,%.1f,%.1f,%.1f,%.2f", m_Prefix, r.ChgSPTime, r.SimP, r.SimI,
                   r.SimD, r.Alpha);
        return false;
    }
    m_Result = r;
    DebugTrace("%sResult Value=%.1f,%.1f,%.1f,%.1f,%.2f", m_Prefix, r.ChgSPTime, r.SimP, r.SimI, r.SimD,
               r.Alpha);
    return true;
}

// The values come in as arguments because the CSettingData constructor reaches this method while
// GetSettingData holds its mutex; fetching the settings here would lock that mutex twice.
void CSimRun::ResetResult(float p, float i, float d, float alpha) {
    m_Result = SimResult{};
    m_Result.SimP = p;
    m_Result.SimI = i;
    m_Result.SimD = d;
    m_Result.Alpha = alpha;
}

bool CSimRun::GetRow(long index, SeriesRow& row) const {
    if (index < 0 || index >= kSeriesCapacity) {
        DebugTrace("%sData [ERROR]Value=%ld", m_Prefix, index);
        return false;
    }
    row = m_Rows[index];
    return true;
}

bool CSimRun::SetRow(long index, const SeriesRow& row) {
    if (index < 0 || index >= kSeriesCapacity) {
        DebugTrace("%sData [ERROR]Value=%ld", m_Prefix, index);
        return false;
    }
    m_Rows[index] = row;
    return true;
}

bool CSimRun::SetCount(long count) {
    // A count may equal the capacity, an index may not: 60000 is a valid count while the last row
    // is 59999.
    if (count < 0 || count > kSeriesCapacity) {
        DebugTrace("%sCount [ERROR]Value=%ld", m_Prefix, count);
        return false;
    }
    m_Count = count;
    return true;
}

void CSimRun::ClearSeries() {
    m_Rows.Zero();
    m_Count = 0;
}

void CSimRun::CopyFrom(const CSimRun& other) {
    if (&other == this) return;
    m_Result = other.m_Result;
    // Copies all 60000 rows, not just the counted ones, so no row of the earlier run is left
    // behind the new count. The prefix stays that of this object.
    std::copy(other.m_Rows.get(), other.m_Rows.get() + kSeriesCapacity, m_Rows.get());
    m_Count = other.m_Count;
    m_Cond = other.m_Cond;
}

bool CSimRun::SetMVUpperLimit(float v) {
    return Assign(m_Cond.MVUpperLimit, v, v >= 0.1f && v <= 100.0f, "MVUpperLimit");
}

bool CSimRun::SetMVLowerLimit(float v) {
    if (v == 0.0f) v = 0.0f;   // either sign of zero is stored as +0
    return Assign(m_Cond.MVLowerLimit, v, v >= 0.0f && v <= 99.9f, "MVLowerLimit");
}

bool CSimRun::SetSPRampUpVal(float v) {
    if (v == 0.0f) v = 0.0f;
    const bool decimal = varnex::IsDecimalType(GetSettingData()->GetSensor_Type());
    return Assign(m_Cond.SPRampUpVal, v, store_detail::InRampRiseRange(v, decimal), "SPRampUpVal");
}

bool CSimRun::SetSPRampDownVal(float v) {
    // Only zero is normalised; a negative value such as the default -1 goes on to the range check,
    // whose lower bound is below zero.
    if (v == 0.0f) v = 0.0f;
    const bool decimal = varnex::IsDecimalType(GetSettingData()->GetSensor_Type());
    return Assign(m_Cond.SPRampDownVal, v, store_detail::InRampFallRange(v, decimal), "SPRampDownVal");
}

bool CSimRun::SetSPRampTmUnit(int v) { return Assign(m_Cond.SPRampTmUnit, v, v >= 0 && v <= 2, "SPRampTmUnit"); }

bool CSimRun::SetStepVal(float v) {
    if (v == 0.0f) v = 0.0f;
    return Assign(m_Cond.StepVal, v, v >= -100.0f && v <= 100.0f, "StepVal");
}

bool CSimRun::SetStepStartTime(float v) {
    return Assign(m_Cond.StepStartTime, v, v >= 0.0f && v <= 99999.0f, "StepStartTime");
}

bool CSimRun::SetStepEndTime(float v) {
    return Assign(m_Cond.StepEndTime, v, v >= 0.0f && v <= 99999.0f, "StepEndTime");
}

bool CSimRun::SetStableRange(float v) {
    return Assign(m_Cond.StableRange, v, v >= 0.1f && v <= 100.1f, "StableRange");
}

void CSimRun::SetEasySim(bool v) {
    m_Cond.EasySim = v;
    DebugTrace("EasySim Value=%d", v ? 1 : 0);
}

bool CSimRun::SetElectricPower(int v) {
    return Assign(m_Cond.ElectricPower, v, v >= 0 && v <= 100000, "ElectricPower");
}

bool CSimRun::SetHeatVolumeChg(float v) {
    return Assign(m_Cond.HeatVolumeChg, v, v >= 0.1f && v <= 10.0f, "HeatVolumeChg");
}
