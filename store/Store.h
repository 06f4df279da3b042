#pragma once
// The project data store: two process-wide objects shared by every page,
// worker, algorithm and project file.
//
//  - CSettingData: controller settings (group Set), communication and language
//    (Com), logging conditions (Log_condition), the model page's chart ranges
//    (ModelGraph), the simulation page's chart settings (SimGraph), the stored
//    runs "Mem" and "Bas", and user-interface state (UI).
//  - CProjectData: model conditions, constants, range and results, the log
//    series, Data1/Data2/Data3 (part 1); the current run "Now" with its
//    conditions, the simulation-only controller settings and the auto-tuning
//    simulation constants (part 2).
//
// Fields are named after their CSV keys. Every settable field has a validated
// setter: in range it stores, traces "Value=..." and returns true; out of
// range it stores nothing, traces "[ERROR]Value=..." and returns false.
// The store takes no locks: while a worker runs, the page does not write the
// fields the worker writes and vice versa. The flags and progress values that
// two threads share while a worker runs are atomics.

#include <array>
#include <atomic>
#include <string>

#include "store/Series.h"
#include "store/SimRun.h"

class CSettingData {
public:
    CSettingData();
    CSettingData(const CSettingData&) = delete;
    CSettingData& operator=(const CSettingData&) = delete;

    // ---- Group Set: controller settings (Set.csv) ----
    const std::string& GetTC_Type() const { return m_TC_Type; }
    void SetTC_Type(const std::string& v);
    int GetSensor_Type() const { return m_Sensor_Type; }
    bool SetSensor_Type(int v);          // 0..25
    int GetTemp_Unit() const { return m_Temp_Unit; }
    bool SetTemp_Unit(int v);            // 0 degC, 1 degF
    int GetID_TIME_UNIT() const { return m_ID_TIME_UNIT; }
    bool SetID_TIME_UNIT(int v);         // 0: 1 s steps, 1: 0.1 s steps
    float GetP() const { return m_P; }
    bool SetP(float v);                  // [0.1, 999.9]
    float GetI() const { return m_I; }
    bool SetI(float v);                  // [0, 9999] / [0, 999.9] by ID_TIME_UNIT
    float GetD() const { return m_D; }
    bool SetD(float v);                  // as I
    float GetAlpha() const { return m_Alpha; }
    bool SetAlpha(float v);              // [0, 1]
    float GetMV_Higher_Limit() const { return m_MV_Higher_Limit; }
    bool SetMV_Higher_Limit(float v);    // [0.1, 100]
    float GetMV_Lower_Limit() const { return m_MV_Lower_Limit; }
    bool SetMV_Lower_Limit(float v);     // [0, 99.9]
    float GetSP_Ramp_Set() const { return m_SP_Ramp_Set; }
    bool SetSP_Ramp_Set(float v);        // decimal type [0, 999.9], else [0, 9999]
    float GetSP_Ramp_Fall() const { return m_SP_Ramp_Fall; }
    bool SetSP_Ramp_Fall(float v);       // decimal type [-0.1, 999.9], else [-1, 9999]
    float GetSP_Ramp_Unit() const { return m_SP_Ramp_Unit; }
    bool SetSP_Ramp_Unit(float v);       // [0, 2]
    int GetPID_OnOff() const { return m_PID_OnOff; }
    bool SetPID_OnOff(int v);            // 0..1
    int GetST() const { return m_ST; }
    bool SetST(int v);                   // 0..1
    int GetEV(int n) const;              // n = 1..6; 0 for another n
    bool SetEV(int n, int v);            // 0..13

    // ---- Group Com: communication and language ----
    const std::string& GetLanguage() const { return m_Language; }
    void SetLanguage(const std::string& v);
    int GetComPort() const { return m_ComPort; }
    void SetComPort(int v);              // 0 = no port chosen yet
    int GetBaudRate() const { return m_BaudRate; }
    void SetBaudRate(int v);
    int GetByteSize() const { return m_ByteSize; }
    void SetByteSize(int v);
    int GetStopBits() const { return m_StopBits; }
    void SetStopBits(int v);             // 0 one, 1 one and a half, 2 two stop bits
    int GetParity() const { return m_Parity; }
    void SetParity(int v);               // 0 none, 1 odd, 2 even, 3 mark, 4 space

    // ---- Group Log_condition (Log_condition.csv) ----
    float GetHeightMin() const { return m_HeightMin; }
    bool SetHeightMin(float v);          // [-999, 9999]
    float GetHeightMax() const { return m_HeightMax; }
    bool SetHeightMax(float v);          // [-999, 9999]
    int GetTimeInterval() const { return m_TimeInterval; }
    bool SetTimeInterval(int v);         // 1..7200
    int GetLogInterval() const { return m_LogInterval; }
    bool SetLogInterval(int v);          // 1..100
    bool GetATDataFlg() const { return m_ATDataFlg; }
    void SetATDataFlg(bool v);
    double GetSP_AT() const { return m_SP_AT; }
    void SetSP_AT(double v);
    double GetSP_Start() const { return m_SP_Start; }
    void SetSP_Start(double v);
    double GetSP_Rising() const { return m_SP_Rising; }
    void SetSP_Rising(double v);
    bool GetStopControl() const { return m_StopControl; }
    void SetStopControl(bool v);
    // PID values in effect during the logging run (I and D in seconds).
    double GetLogP() const { return m_LogP; }
    void SetLogP(double v);
    double GetLogI() const { return m_LogI; }
    void SetLogI(double v);
    double GetLogD() const { return m_LogD; }
    void SetLogD(double v);
    const std::string& GetLogFile() const { return m_LogFile; }
    void SetLogFile(const std::string& v);
    void ResetLogCondition();            // the group back to its defaults

    // ---- Group ModelGraph (Model.csv); minimum and maximum check each other ----
    float GetPV_Range_Min() const { return m_PV_Range_Min; }
    bool SetPV_Range_Min(float v);       // -999 <= v <= PV_Range_Max - 1
    float GetPV_Range_Max() const { return m_PV_Range_Max; }
    bool SetPV_Range_Max(float v);       // PV_Range_Min + 1 <= v <= 9999
    float GetTime_Range_Min() const { return m_Time_Range_Min; }
    bool SetTime_Range_Min(float v);     // 0 <= v <= Time_Range_Max - 1
    float GetTime_Range_Max() const { return m_Time_Range_Max; }
    bool SetTime_Range_Max(float v);     // Time_Range_Min + 1 <= v <= 100000
    void ResetModelGraph();              // all four back to 0

    // ---- Group SimGraph (Sim_condition.csv) ----
    float GetGraphPVMin() const { return m_GraphPVMin; }
    void SetGraphPVMin(float v);
    float GetGraphPVMax() const { return m_GraphPVMax; }
    void SetGraphPVMax(float v);
    float GetGraphMVMin() const { return m_GraphMVMin; }
    void SetGraphMVMin(float v);
    float GetGraphMVMax() const { return m_GraphMVMax; }
    void SetGraphMVMax(float v);
    float GetGraphTimeMin() const { return m_GraphTimeMin; }
    void SetGraphTimeMin(float v);
    float GetGraphTimeMax() const { return m_GraphTimeMax; }
    void SetGraphTimeMax(float v);
    float GetUpperP() const { return m_UpperP; }
    void SetUpperP(float v);
    float GetUpperI() const { return m_UpperI; }
    void SetUpperI(float v);
    float GetUpperD() const { return m_UpperD; }
    void SetUpperD(float v);
    bool GetIsDispD() const { return m_IsDispD; }
    void SetIsDispD(bool v);
    bool GetIsDispAlpha() const { return m_IsDispAlpha; }
    void SetIsDispAlpha(bool v);

    // ---- Stored runs: "Mem" (recorded) and "Bas" (base) ----
    CSimRun& MemRun() { return m_Mem; }
    const CSimRun& MemRun() const { return m_Mem; }
    CSimRun& BasRun() { return m_Bas; }
    const CSimRun& BasRun() const { return m_Bas; }

    // ---- Group UI ----
    const std::string& GetProjectPrefix() const { return m_ProjectPrefix; }
    void SetProjectPrefix(const std::string& v);
    bool GetModified() const { return m_Modified; }
    void SetModified(bool v) { m_Modified = v; }
    int GetTab_Index() const { return m_Tab_Index; }
    bool SetTab_Index(int v);            // 0..3
    bool GetLogConditionReset() const { return m_LogConditionReset; }
    void SetLogConditionReset(bool v) { m_LogConditionReset = v; }
    const std::string& GetWorkFolder() const { return m_WorkFolder; }
    void SetWorkFolder(const std::string& v);

    // ---- Reset operations ----
    void ResetSettings();      // group Set to its defaults
    void ResetSimGraph();      // group SimGraph to its defaults
    void ResetStoredRuns();    // Mem and Bas to their defaults, results from group Set

private:
    // Set
    std::string m_TC_Type;
    int m_Sensor_Type = 5;
    int m_Temp_Unit = 0;
    int m_ID_TIME_UNIT = 0;
    float m_P = 8.0f;
    float m_I = 233.0f;
    float m_D = 40.0f;
    float m_Alpha = 0.65f;
    float m_MV_Higher_Limit = 100.0f;
    float m_MV_Lower_Limit = 0.0f;
    float m_SP_Ramp_Set = 0.0f;
    float m_SP_Ramp_Fall = -1.0f;
    float m_SP_Ramp_Unit = 1.0f;
    int m_PID_OnOff = 1;
    int m_ST = 0;
    std::array<int, 6> m_EV{};
    // Com
    std::string m_Language = "Japanese";
    int m_ComPort = 0;
    int m_BaudRate = 38400;
    int m_ByteSize = 7;
    int m_StopBits = 2;
    int m_Parity = 2;
    // Log_condition
    float m_HeightMin = 0.0f;
    float m_HeightMax = 1300.0f;
    int m_TimeInterval = 1;
    int m_LogInterval = 1;
    bool m_ATDataFlg = true;
    double m_SP_AT = 0.0;
    double m_SP_Start = 0.0;
    double m_SP_Rising = 0.0;
    bool m_StopControl = true;
    double m_LogP = 0.0;
    double m_LogI = 0.0;
    double m_LogD = 0.0;
    std::string m_LogFile;
    // ModelGraph
    float m_PV_Range_Min = 0.0f;
    float m_PV_Range_Max = 0.0f;
    float m_Time_Range_Min = 0.0f;
    float m_Time_Range_Max = 0.0f;
    // SimGraph
    float m_GraphPVMin = 0.0f;
    float m_GraphPVMax = 0.0f;
    float m_GraphMVMin = 0.0f;
    float m_GraphMVMax = 100.0f;
    float m_GraphTimeMin = 0.0f;
    float m_GraphTimeMax = 0.0f;
    CSimRun m_Mem{"Mem_"};
    CSimRun m_Bas{"Bas_"};
    float m_UpperP = 999.9f;
    float m_UpperI = 999.9f;
    float m_UpperD = 999.9f;
    bool m_IsDispD = false;
    bool m_IsDispAlpha = false;
    // UI
    std::string m_ProjectPrefix;
    bool m_Modified = false;
    int m_Tab_Index = 1;
    bool m_LogConditionReset = false;
    std::string m_WorkFolder;
};

// The identified model's coefficients: y(k) = a1 y(k-1) + ... + b1 u(k-1-L) + ... + c.
struct ModelCoefficients {
    std::array<double, 5> A{};
    std::array<double, 5> B{};
    double C = 0.0;
};

class CProjectData {
public:
    CProjectData();
    CProjectData(const CProjectData&) = delete;
    CProjectData& operator=(const CProjectData&) = delete;

    // ======== Part 1: model identification ========

    // ---- Group ModelCond (Model.csv) ----
    float GetOffset() const { return m_Offset; }
    bool SetOffset(float v);             // zero -> 0; else [-300, 1000]
    double GetLag_Low() const { return m_Lag_Low; }
    bool SetLag_Low(double v);           // [0, 100]
    double GetLag_High() const { return m_Lag_High; }
    bool SetLag_High(double v);          // zero -> 0; else [0, 1000]
    double GetErr_Average_Limit() const { return m_Err_Average_Limit; }
    bool SetErr_Average_Limit(double v); // [0.1, 100]

    // ---- Group ModelParam (Else.csv) ----
    double GetTr() const { return m_Tr; }
    bool SetTr(double v);                // [0, 0.4]
    double GetKtend() const { return m_ktend; }
    bool SetKtend(double v);             // [1, 10]
    double GetLmax1() const { return m_Lmax1; }
    bool SetLmax1(double v);             // [0, 1]
    double GetLmax2() const { return m_Lmax2; }
    bool SetLmax2(double v);             // [0.01, 1]
    double GetKtmax() const { return m_ktmax; }
    bool SetKtmax(double v);             // [0.01, 1]
    double GetDelta_tmin() const { return m_delta_tmin; }
    bool SetDelta_tmin(double v);        // [0.01, 1]
    double GetDelta_tmax() const { return m_delta_tmax; }
    bool SetDelta_tmax(double v);        // [1, 1000]
    int GetKdelta_t() const { return m_kdelta_t; }
    bool SetKdelta_t(int v);             // 2..10
    double GetSearchCoef() const { return m_SearchCoef; }
    bool SetSearchCoef(double v);        // (1, 2]
    int GetTmDivNum() const { return m_TmDivNum; }
    bool SetTmDivNum(int v);             // 1..100
    int GetInput_Num() const { return m_Input_Num; }
    bool SetInput_Num(int v);            // 2..5
    int GetOutput_Num() const { return m_Output_Num; }
    bool SetOutput_Num(int v);           // 2..5
    double GetSampling_Width() const { return m_Sampling_Width; }
    bool SetSampling_Width(double v);    // [0, 100]

    // ---- Group ModelRange (Model.csv) ----
    int GetModel_Range_Start() const { return m_Model_Range_Start; }
    bool SetModel_Range_Start(int v);    // Model_Create_Start <= v <= Model_Create_End
    // Without the check: the model page's run takes the start of its edit.
    void SetModel_Range_StartDirect(int v);
    int GetModel_Range_End() const { return m_Model_Range_End; }
    bool SetModel_Range_End(int v);      // Model_Range_Start <= v <= max(Model_Create_Max, Model_Create_End)
    int GetModel_Create_Start() const { return m_Model_Create_Start; }
    void SetModel_Create_Start(int v);
    int GetModel_Create_End() const { return m_Model_Create_End; }
    void SetModel_Create_End(int v);
    int GetModel_Create_Max() const { return m_Model_Create_Max; }
    void SetModel_Create_Max(int v);
    double GetErr_Average() const { return m_Err_Average; }
    void SetErr_Average(double v);
    int GetModelProgress() const { return m_ModelProgress.load(); }
    void SetModelProgress(int v) { m_ModelProgress.store(v); }

    // ---- Group LogData: the logged series ----
    CLogSeries& LogData() { return m_LogData; }
    const CLogSeries& LogData() const { return m_LogData; }

    // ---- Group Model ----
    ModelCoefficients GetModelCoefficients() const { return m_Model; }
    void SetModelCoefficients(const ModelCoefficients& m) { m_Model = m; }
    double GetModelOffset() const { return m_ModelOffset; }
    void SetModelOffset(double v) { m_ModelOffset = v; }
    double GetDelta_t() const { return m_Delta_t; }
    bool SetDelta_t(double v);           // >= 0; 0 = no model

    // ---- Series tables ----
    CSeriesTable& Data1() { return m_Data1; }
    const CSeriesTable& Data1() const { return m_Data1; }
    CSeriesTable& Data2() { return m_Data2; }
    const CSeriesTable& Data2() const { return m_Data2; }
    CSeriesTable& Data3() { return m_Data3; }   // has the length of Data2
    const CSeriesTable& Data3() const { return m_Data3; }

    // ---- Group ModelResult (Model.csv) ----
    double GetD() const { return m_D; }
    bool SetD(double v);                 // dead time, s; >= 0
    const std::string& GetE(int slot) const;   // slot 0..4
    bool SetE(int slot, const std::string& code);
    const std::array<std::string, 5>& GetE() const { return m_E; }
    double GetG() const { return m_G; }
    void SetG(double v);
    double GetF() const { return m_F; }
    void SetF(double v);
    bool GetModelRunFlg() const { return m_ModelRunFlg.load(); }
    void SetModelRunFlg(bool v) { m_ModelRunFlg.store(v); }

    // ======== Part 2: simulation ========
    CSimRun& NowRun() { return m_Now; }
    const CSimRun& NowRun() const { return m_Now; }

    float GetMV_Change_Rate_Limit() const { return m_MV_Change_Rate_Limit; }
    bool SetMV_Change_Rate_Limit(float v);   // [0, 100] % per s, 0 = off
    float GetManual_Reset_Value() const { return m_Manual_Reset_Value; }
    bool SetManual_Reset_Value(float v);     // [0, 100] %
    int GetControl_Period() const { return m_Control_Period; }
    bool SetControl_Period(int v);           // -2..99
    int GetSimProgress() const { return m_SimProgress.load(); }
    void SetSimProgress(int v) { m_SimProgress.store(v); }
    double GetLHys() const { return m_LHys; }
    bool SetLHys(double v);                  // >= 0
    double GetMVon() const { return m_MVon; }
    bool SetMVon(double v);                  // > 0
    double GetMVoff() const { return m_MVoff; }
    bool SetMVoff(double v);                 // >= 0
    double GetW1() const { return m_w1; }
    bool SetW1(double v);                    // > 0
    bool GetSimRunFlg() const { return m_SimRunFlg.load(); }
    void SetSimRunFlg(bool v) { m_SimRunFlg.store(v); }
    bool GetATRunFlg() const { return m_ATRunFlg.load(); }
    void SetATRunFlg(bool v) { m_ATRunFlg.store(v); }

    // ---- Reset operations ----
    // ModelCond to its defaults, the log series, the model, Data1..Data3,
    // D, E, G, F, and RunFlg = true. ModelParam is kept.
    void ResetModelData();
    // Start of every model run: coefficients, model offset, Delta_t, D,
    // Err_Average = 0; Data2 rows and count and Data3 rows = 0; E emptied.
    void ResetDerivedModel();
    // The Now run's series, count and conditions to their defaults.
    void ResetCurrentRun();

private:
    // ModelCond
    float m_Offset = 0.0f;
    double m_Lag_Low = 0.0;
    double m_Lag_High = 100.0;
    double m_Err_Average_Limit = 10.0;
    // ModelParam
    double m_Tr = 0.1;
    double m_ktend = 3.0;
    double m_Lmax1 = 0.1;
    double m_Lmax2 = 0.5;
    double m_ktmax = 0.1;
    double m_delta_tmin = 1.0;
    double m_delta_tmax = 100.0;
    int m_kdelta_t = 10;
    double m_SearchCoef = 2.0;
    int m_TmDivNum = 10;
    int m_Input_Num = 3;
    int m_Output_Num = 3;
    double m_Sampling_Width = 10.0;
    // ModelRange
    int m_Model_Range_Start = 0;
    int m_Model_Range_End = 0;
    int m_Model_Create_Start = 0;
    int m_Model_Create_End = 0;
    int m_Model_Create_Max = 0;
    double m_Err_Average = 0.0;
    std::atomic<int> m_ModelProgress{0};
    // LogData
    CLogSeries m_LogData;
    // Model
    ModelCoefficients m_Model;
    double m_ModelOffset = 0.0;
    double m_Delta_t = 0.0;
    CSeriesTable m_Data1{"Data1"};
    CSeriesTable m_Data2{"Data2"};
    CSeriesTable m_Data3{"Data3"};
    // ModelResult
    double m_D = 0.0;
    std::array<std::string, 5> m_E;
    double m_G = 0.0;
    double m_F = 0.0;
    std::atomic<bool> m_ModelRunFlg{true};
    // Part 2
    CSimRun m_Now{"Now_"};
    float m_MV_Change_Rate_Limit = 0.0f;
    float m_Manual_Reset_Value = 50.0f;
    int m_Control_Period = 20;
    std::atomic<int> m_SimProgress{0};
    double m_LHys = 0.8;
    double m_MVon = 100.0;
    double m_MVoff = 0.0;
    double m_w1 = 0.8;
    std::atomic<bool> m_SimRunFlg{true};
    std::atomic<bool> m_ATRunFlg{true};
};

// Process-wide accessors: each creates its object with the defaults on the
// first call. The analysis object's current run takes SimP..Alpha from the
// settings object at the moment it is created.
CSettingData* GetSettingData();
CProjectData* GetProjectData();

// Destroy and forget the objects (the main window does this at its end, the
// analysis object first). The next accessor call creates a fresh one.
void DeleteProjectData();
void DeleteSettingData();
