/*
 * Keeps the two process-wide store objects and the range rules of their fields. Most setters pass
 * the new value and the outcome of a range test to Assign. Some tests read other fields, so units,
 * sensor type and outer bounds go in before the values they limit. The reset methods write the
 * members directly and bypass those tests. The accessors at the end create each object on first
 * use under one mutex, which guards only the two pointers, not the fields behind them.
 */
#include "store/Store.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "store/StoreDetail.h"
#include "store/ValueTable.h"

using store_detail::Assign;
using store_detail::AssignText;

// ============================ CSettingData ============================

CSettingData::CSettingData() {
    // The stored runs take SimP..Alpha from group Set before anyone sees them.
    ResetStoredRuns();
}

void CSettingData::SetTC_Type(const std::string& v) { AssignText(m_TC_Type, v, "TC_Type"); }

bool CSettingData::SetSensor_Type(int v) { return Assign(m_Sensor_Type, v, v >= 0 && v <= 25, "Sensor_Type"); }
bool CSettingData::SetTemp_Unit(int v) { return Assign(m_Temp_Unit, v, v >= 0 && v <= 1, "Temp_Unit"); }
bool CSettingData::SetID_TIME_UNIT(int v) { return Assign(m_ID_TIME_UNIT, v, v >= 0 && v <= 1, "ID_TIME_UNIT"); }

bool CSettingData::SetP(float v) { return Assign(m_P, v, v >= 0.1f && v <= 999.9f, "P"); }

bool CSettingData::SetI(float v) {
    return Assign(m_I, v, store_detail::InTimeRange(v, m_ID_TIME_UNIT), "I");
}

bool CSettingData::SetD(float v) {
    return Assign(m_D, v, store_detail::InTimeRange(v, m_ID_TIME_UNIT), "D");
}

bool CSettingData::SetAlpha(float v) { return Assign(m_Alpha, v, v >= 0.0f && v <= 1.0f, "Alpha", 2); }

bool CSettingData::SetMV_Higher_Limit(float v) {
    return Assign(m_MV_Higher_Limit, v, v >= 0.1f && v <= 100.0f, "MV_Higher_Limit");
}

bool CSettingData::SetMV_Lower_Limit(float v) {
    return Assign(m_MV_Lower_Limit, v, v >= 0.0f && v <= 99.9f, "MV_Lower_Limit");
}

// Sensor_Type decides which ramp range applies, so it has to be set first: 5000 passes for a
// non-decimal type and is refused for a decimal one.
bool CSettingData::SetSP_Ramp_Set(float v) {
    return Assign(m_SP_Ramp_Set, v, store_detail::InRampRiseRange(v, varnex::IsDecimalType(m_Sensor_Type)),
                  "SP_Ramp_Set");
}

bool CSettingData::SetSP_Ramp_Fall(float v) {
    return Assign(m_SP_Ramp_Fall, v, store_detail::InRampFallRange(v, varnex::IsDecimalType(m_Sensor_Type)),
                  "SP_Ramp_Fall");
}

bool CSettingData::SetSP_Ramp_Unit(float v) {
    return Assign(m_SP_Ramp_Unit, v, v >= 0.0f && v <= 2.0f, "SP_Ramp_Unit");
}

bool CSettingData::SetPID_OnOff(int v) { return Assign(m_PID_OnOff, v, v >= 0 && v <= 1, "PID_OnOff"); }
bool CSettingData::SetST(int v) { return Assign(m_ST, v, v >= 0 && v <= 1, "ST"); }

// Slots count from 1, so n = 6 reads m_EV[5]. A bad slot gives 0 without a trace, which looks the
// same as a stored 0.
int CSettingData::GetEV(int n) const {
    if (n < 1 || n > 6) return 0;
    return m_EV[static_cast<size_t>(n - 1)];
}

bool CSettingData::SetEV(int n, int v) {
    if (n < 1 || n > 6) {
        DebugTrace("EV [ERROR]Value=%d", n);
        return false;
    }
    return Assign(m_EV[static_cast<size_t>(n - 1)], v, v >= 0 && v <= 13, "EV");
}

void CSettingData::SetLanguage(const std::string& v) { AssignText(m_Language, v, "Language"); }
void CSettingData::SetComPort(int v) { Assign(m_ComPort, v, true, "ComPort"); }
void CSettingData::SetBaudRate(int v) { Assign(m_BaudRate, v, true, "BaudRate"); }
void CSettingData::SetByteSize(int v) { Assign(m_ByteSize, v, true, "ByteSize"); }
void CSettingData::SetStopBits(int v) { Assign(m_StopBits, v, true, "StopBits"); }
void CSettingData::SetParity(int v) { Assign(m_Parity, v, true, "Parity"); }

bool CSettingData::SetHeightMin(float v) { return Assign(m_HeightMin, v, v >= -999.0f && v <= 9999.0f, "HeightMin"); }
bool CSettingData::SetHeightMax(float v) { return Assign(m_HeightMax, v, v >= -999.0f && v <= 9999.0f, "HeightMax"); }
bool CSettingData::SetTimeInterval(int v) { return Assign(m_TimeInterval, v, v >= 1 && v <= 7200, "TimeInterval"); }
bool CSettingData::SetLogInterval(int v) { return Assign(m_LogInterval, v, v >= 1 && v <= 100, "LogInterval"); }

void CSettingData::SetATDataFlg(bool v) {
    m_ATDataFlg = v;
    DebugTrace("ATDataFlg Value=%d", v ? 1 : 0);
}
void CSettingData::SetSP_AT(double v) { Assign(m_SP_AT, v, true, "SP_AT"); }
void CSettingData::SetSP_Start(double v) { Assign(m_SP_Start, v, true, "SP_Start"); }
void CSettingData::SetSP_Rising(double v) { Assign(m_SP_Rising, v, true, "SP_Rising"); }
void CSettingData::SetStopControl(bool v) {
    m_StopControl = v;
    DebugTrace("StopControl Value=%d", v ? 1 : 0);
}
void CSettingData::SetLogP(double v) { Assign(m_LogP, v, true, "LogP"); }
void CSettingData::SetLogI(double v) { Assign(m_LogI, v, true, "LogI"); }
void CSettingData::SetLogD(double v) { Assign(m_LogD, v, true, "LogD"); }
void CSettingData::SetLogFile(const std::string& v) { AssignText(m_LogFile, v, "LogFile"); }

// Repeats the member initialisers of the header, so a changed default has to be changed in both
// places.
void CSettingData::ResetLogCondition() {
    m_HeightMin = 0.0f;
    m_HeightMax = 1300.0f;
    m_TimeInterval = 1;
    m_LogInterval = 1;
    m_ATDataFlg = true;
    m_SP_AT = 0.0;
    m_SP_Start = 0.0;
    m_SP_Rising = 0.0;
    m_StopControl = true;
    m_LogP = 0.0;
    m_LogI = 0.0;
    m_LogD = 0.0;
    m_LogFile.clear();
}

// The minimum and maximum of each ModelGraph pair check each other, in float.
bool CSettingData::SetPV_Range_Min(float v) {
    // Minimum and maximum must stay at least 1 apart, so the order of two calls matters. To move
    // from 0..100 to 200..300 the maximum goes first: 200 as minimum would fail against 100 - 1 =
    // 99, whereas 300 as maximum passes and then 200 <= 299 holds. Moving down, the minimum goes
    // first.
    return Assign(m_PV_Range_Min, v, v >= -999.0f && v <= m_PV_Range_Max - 1.0f, "PV_Range_Min");
}
bool CSettingData::SetPV_Range_Max(float v) {
    return Assign(m_PV_Range_Max, v, v >= m_PV_Range_Min + 1.0f && v <= 9999.0f, "PV_Range_Max");
}
// After ResetModelGraph the maximum is 0, so the test asks for 0 <= v <= -1 and refuses every
// minimum until a maximum has been set.
bool CSettingData::SetTime_Range_Min(float v) {
    return Assign(m_Time_Range_Min, v, v >= 0.0f && v <= m_Time_Range_Max - 1.0f, "Time_Range_Min");
}
bool CSettingData::SetTime_Range_Max(float v) {
    return Assign(m_Time_Range_Max, v, v >= m_Time_Range_Min + 1.0f && v <= 100000.0f, "Time_Range_Max");
}

// Leaves each minimum equal to its maximum, a state the setters cannot produce because they demand
// a gap of 1.
void CSettingData::ResetModelGraph() {
    m_PV_Range_Min = m_PV_Range_Max = m_Time_Range_Min = m_Time_Range_Max = 0.0f;
}

void CSettingData::SetGraphPVMin(float v) { Assign(m_GraphPVMin, v, true, "GraphPVMin"); }
void CSettingData::SetGraphPVMax(float v) { Assign(m_GraphPVMax, v, true, "GraphPVMax"); }
void CSettingData::SetGraphMVMin(float v) { Assign(m_GraphMVMin, v, true, "GraphMVMin"); }
void CSettingData::SetGraphMVMax(float v) { Assign(m_GraphMVMax, v, true, "GraphMVMax"); }
void CSettingData::SetGraphTimeMin(float v) { Assign(m_GraphTimeMin, v, true, "GraphTimeMin"); }
void CSettingData::SetGraphTimeMax(float v) { Assign(m_GraphTimeMax, v, true, "GraphTimeMax"); }
void CSettingData::SetUpperP(float v) { Assign(m_UpperP, v, true, "UpperP"); }
void CSettingData::SetUpperI(float v) { Assign(m_UpperI, v, true, "UpperI"); }
void CSettingData::SetUpperD(float v) { Assign(m_UpperD, v, true, "UpperD"); }
void CSettingData::SetIsDispD(bool v) { m_IsDispD = v; }
void CSettingData::SetIsDispAlpha(bool v) { m_IsDispAlpha = v; }

void CSettingData::SetProjectPrefix(const std::string& v) { AssignText(m_ProjectPrefix, v, "ProjectPrefix"); }
bool CSettingData::SetTab_Index(int v) { return Assign(m_Tab_Index, v, v >= 0 && v <= 3, "Tab_Index"); }
void CSettingData::SetWorkFolder(const std::string& v) { AssignText(m_WorkFolder, v, "WorkFolder"); }

// The stored runs keep the controller values they copied earlier; ResetStoredRuns has to come
// after this call if they are to take the defaults. The values here must stay equal to the member
// initialisers.
void CSettingData::ResetSettings() {
    m_TC_Type.clear();
    m_Sensor_Type = 5;
    m_Temp_Unit = 0;
    m_ID_TIME_UNIT = 0;
    m_P = 8.0f;
    m_I = 233.0f;
    m_D = 40.0f;
    m_Alpha = 0.65f;
    m_MV_Higher_Limit = 100.0f;
    m_MV_Lower_Limit = 0.0f;
    m_SP_Ramp_Set = 0.0f;
    m_SP_Ramp_Fall = -1.0f;
    m_SP_Ramp_Unit = 1.0f;
    m_PID_OnOff = 1;
    m_ST = 0;
    m_EV.fill(0);
}

void CSettingData::ResetSimGraph() {
    m_GraphPVMin = 0.0f;
    m_GraphPVMax = 0.0f;
    m_GraphMVMin = 0.0f;
    m_GraphMVMax = 100.0f;
    m_GraphTimeMin = 0.0f;
    m_GraphTimeMax = 0.0f;
    m_UpperP = m_UpperI = m_UpperD = 999.9f;
    m_IsDispD = false;
    m_IsDispAlpha = false;
}

// Also called by the constructor, so the values come from the members and not through
// GetSettingData, whose mutex is held at that point. The copies do not follow later changes of P,
// I, D or Alpha.
void CSettingData::ResetStoredRuns() {
    for (CSimRun* run : {&m_Mem, &m_Bas}) {
        run->ResetResult(m_P, m_I, m_D, m_Alpha);
        run->ClearSeries();
        run->ResetConditions();
    }
}

// ============================ CProjectData ============================

CProjectData::CProjectData() {
    // Creates the settings object if there is none yet and takes the store mutex to do so, which
    // is why this constructor must run with the mutex free. The four values are copied once.
    const CSettingData* s = GetSettingData();
    m_Now.ResetResult(s->GetP(), s->GetI(), s->GetD(), s->GetAlpha());
}

bool CProjectData::SetOffset(float v) {
    if (v == 0.0f) v = 0.0f;   // -0 means "no offset" as well
    return Assign(m_Offset, v, v == 0.0f || (v >= -300.0f && v <= 1000.0f), "Offset");
}
bool CProjectData::SetLag_Low(double v) { return Assign(m_Lag_Low, v, v >= 0.0 && v <= 100.0, "Lag_Low"); }
bool CProjectData::SetLag_High(double v) {
    if (v == 0.0) v = 0.0;
    return Assign(m_Lag_High, v, v >= 0.0 && v <= 1000.0, "Lag_High");
}
bool CProjectData::SetErr_Average_Limit(double v) {
    return Assign(m_Err_Average_Limit, v, v >= 0.1 && v <= 100.0, "Err_Average_Limit");
}

bool CProjectData::SetTr(double v) { return Assign(m_Tr, v, v >= 0.0 && v <= 0.4, "Tr", 2); }
bool CProjectData::SetKtend(double v) { return Assign(m_ktend, v, v >= 1.0 && v <= 10.0, "ktend", 2); }
bool CProjectData::SetLmax1(double v) { return Assign(m_Lmax1, v, v >= 0.0 && v <= 1.0, "Lmax1", 2); }
bool CProjectData::SetLmax2(double v) { return Assign(m_Lmax2, v, v >= 0.01 && v <= 1.0, "Lmax2", 2); }
bool CProjectData::SetKtmax(double v) { return Assign(m_ktmax, v, v >= 0.01 && v <= 1.0, "ktmax", 2); }
bool CProjectData::SetDelta_tmin(double v) { return Assign(m_delta_tmin, v, v >= 0.01 && v <= 1.0, "delta_tmin", 2); }
bool CProjectData::SetDelta_tmax(double v) { return Assign(m_delta_tmax, v, v >= 1.0 && v <= 1000.0, "delta_tmax", 2); }
bool CProjectData::SetKdelta_t(int v) { return Assign(m_kdelta_t, v, v >= 2 && v <= 10, "kdelta_t"); }
bool CProjectData::SetSearchCoef(double v) { return Assign(m_SearchCoef, v, v > 1.0 && v <= 2.0, "SearchCoef", 2); }
bool CProjectData::SetTmDivNum(int v) { return Assign(m_TmDivNum, v, v >= 1 && v <= 100, "TmDivNum"); }
bool CProjectData::SetInput_Num(int v) { return Assign(m_Input_Num, v, v >= 2 && v <= 5, "Input_Num"); }
bool CProjectData::SetOutput_Num(int v) { return Assign(m_Output_Num, v, v >= 2 && v <= 5, "Output_Num"); }
bool CProjectData::SetSampling_Width(double v) {
    return Assign(m_Sampling_Width, v, v >= 0.0 && v <= 100.0, "Sampling_Width");
}

// Tested against the stored Create bounds, so those have to be set first; with their default of 0
// only 0 passes. The range end is not consulted, so the start goes in before the end.
bool CProjectData::SetModel_Range_Start(int v) {
    return Assign(m_Model_Range_Start, v, v >= m_Model_Create_Start && v <= m_Model_Create_End,
                  "Model_Range_Start");
}
void CProjectData::SetModel_Range_StartDirect(int v) { Assign(m_Model_Range_Start, v, true, "Model_Range_Start"); }
// The larger of the two Create values is the upper limit: with Create_Max 300 and Create_End 500,
// an end of 500 is accepted.
bool CProjectData::SetModel_Range_End(int v) {
    return Assign(m_Model_Range_End, v,
                  v >= m_Model_Range_Start && v <= std::max(m_Model_Create_Max, m_Model_Create_End),
                  "Model_Range_End");
}
void CProjectData::SetModel_Create_Start(int v) { Assign(m_Model_Create_Start, v, true, "Model_Create_Start"); }
void CProjectData::SetModel_Create_End(int v) { Assign(m_Model_Create_End, v, true, "Model_Create_End"); }
void CProjectData::SetModel_Create_Max(int v) { Assign(m_Model_Create_Max, v, true, "Model_Create_Max"); }
void CProjectData::SetErr_Average(double v) { Assign(m_Err_Average, v, true, "Err_Average", 3); }

bool CProjectData::SetDelta_t(double v) { return Assign(m_Delta_t, v, v >= 0.0, "Delta_t"); }
bool CProjectData::SetD(double v) { return Assign(m_D, v, v >= 0.0, "D"); }

const std::string& CProjectData::GetE(int slot) const {
    static const std::string empty;
    if (slot < 0 || slot >= 5) return empty;
    return m_E[static_cast<size_t>(slot)];
}

bool CProjectData::SetE(int slot, const std::string& code) {
    if (slot < 0 || slot >= 5) {
        DebugTrace("E [ERROR]Value=%d", slot);
        return false;
    }
    AssignText(m_E[static_cast<size_t>(slot)], code, "E");
    return true;
}

void CProjectData::SetG(double v) { Assign(m_G, v, true, "G", 3); }
void CProjectData::SetF(double v) { Assign(m_F, v, true, "F", 3); }

bool CProjectData::SetMV_Change_Rate_Limit(float v) {
    return Assign(m_MV_Change_Rate_Limit, v, v >= 0.0f && v <= 100.0f, "MV_Change_Rate_Limit");
}
bool CProjectData::SetManual_Reset_Value(float v) {
    return Assign(m_Manual_Reset_Value, v, v >= 0.0f && v <= 100.0f, "Manual_Reset_Value");
}
bool CProjectData::SetControl_Period(int v) {
    return Assign(m_Control_Period, v, v >= -2 && v <= 99, "Control_Period");
}
bool CProjectData::SetLHys(double v) { return Assign(m_LHys, v, v >= 0.0, "LHys", 2); }
bool CProjectData::SetMVon(double v) { return Assign(m_MVon, v, v > 0.0, "MVon"); }
bool CProjectData::SetMVoff(double v) { return Assign(m_MVoff, v, v >= 0.0, "MVoff"); }
bool CProjectData::SetW1(double v) { return Assign(m_w1, v, v > 0.0, "w1", 2); }

// Err_Average and the ModelRange fields stay as they are. Unlike ResetDerivedModel, this one also
// drops the logged series and Data1.
void CProjectData::ResetModelData() {
    m_Offset = 0.0f;
    m_Lag_Low = 0.0;
    m_Lag_High = 100.0;
    m_Err_Average_Limit = 10.0;
    m_LogData.Clear();
    m_Model = ModelCoefficients{};
    m_ModelOffset = 0.0;
    m_Delta_t = 0.0;
    m_Data1.Clear();
    m_Data2.Clear();
    m_Data3.Clear();
    m_D = 0.0;
    for (auto& e : m_E) e.clear();
    m_G = 0.0;
    m_F = 0.0;
    m_ModelRunFlg.store(true);
}

// The log series, Data1, the ModelCond fields, G and F are kept. Clearing Data2 also settles the
// length of Data3, which has no count of its own.
void CProjectData::ResetDerivedModel() {
    m_Model = ModelCoefficients{};
    m_ModelOffset = 0.0;
    m_Delta_t = 0.0;
    m_D = 0.0;
    m_Err_Average = 0.0;
    m_Data2.Clear();
    m_Data3.Clear();
    for (auto& e : m_E) e.clear();
}

// The result record of the run is left alone.
void CProjectData::ResetCurrentRun() {
    m_Now.ClearSeries();
    m_Now.ResetConditions();
}

// ============================ Accessors ============================

namespace {

std::mutex g_StoreMutex;
std::unique_ptr<CSettingData> g_Settings;
std::unique_ptr<CProjectData> g_Project;

}  // namespace

CSettingData* GetSettingData() {
    std::lock_guard<std::mutex> lock(g_StoreMutex);
    // The constructor runs inside this lock, and std::mutex is not recursive, so nothing called
    // from it may use either accessor. If it throws, g_Settings stays empty and the next call
    // tries again.
    if (!g_Settings) g_Settings = std::make_unique<CSettingData>();
    return g_Settings.get();
}

CProjectData* GetProjectData() {
    {
        // The lock ends with this block; held any longer, the constructor below would block on it
        // through GetSettingData.
        std::lock_guard<std::mutex> lock(g_StoreMutex);
        if (g_Project) return g_Project.get();
    }
    // Created outside the lock: its constructor reads the settings object.
    auto created = std::make_unique<CProjectData>();
    // Two threads can both get here with an object of their own. The first one to lock publishes
    // its object; the second finds g_Project set and returns that one. Its spare is destroyed on
    // return, after the lock is released, because locals go in reverse order.
    std::lock_guard<std::mutex> lock(g_StoreMutex);
    if (!g_Project) g_Project = std::move(created);
    return g_Project.get();
}

// Pointers handed out by GetProjectData dangle after this, so no thread may still be using one.
// The destructor runs under the mutex and must not call an accessor.
void DeleteProjectData() {
    std::lock_guard<std::mutex> lock(g_StoreMutex);
    g_Project.reset();
}

// Goes last because a project object still in use would bring the settings back: SetResult on its
// current run, for one, calls GetSettingData, which would then build a fresh object with default
// values.
void DeleteSettingData() {
    std::lock_guard<std::mutex> lock(g_StoreMutex);
    g_Settings.reset();
}
