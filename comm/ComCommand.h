#pragma once
// The controller operations the tool needs, one interface per controller
// family.
//
// Results of the int operations: 0 success; 1 an exchange with the
// controller failed (the port is then left open; the service closes it);
// the negative code of the port's Connect when opening failed; -9999 an
// exception was caught.

#include <string>

#include "comm/SafeStop.h"

// The controller settings as read from the controller; fields named as in
// the store. 27 fields of four bytes.
struct SettingsRecord {
    int Sensor_Type = 0;
    int Temp_Unit = 0;
    int ID_TIME_UNIT = 0;
    float P = 0.0f;
    float I = 0.0f;
    float D = 0.0f;
    float Alpha = 0.0f;
    float MV_Higher_Limit = 0.0f;
    float MV_Lower_Limit = 0.0f;
    float SP_Ramp_Set = 0.0f;        // raw: tenths for a decimal input type
    float SP_Ramp_Fall = 0.0f;       // raw: tenths for a decimal input type
    float SP_Ramp_Unit = 0.0f;
    int Standard_HeatCool = 0;       // 1 = heating and cooling
    int PID_OnOff = 0;               // 1 = PID, 0 = ON/OFF
    int ST = 0;                      // 1 = on
    int Direct_Reverse = 0;          // 1 = direct action
    int EV1 = 0, EV2 = 0, EV3 = 0, EV4 = 0, EV5 = 0, EV6 = 0;   // 0 = NONE
    float MV_Change_Rate_Limit = 0.0f;
    float Manual_Reset_Value = 0.0f;
    int Control_Period = 0;
    int EventInput1_Fitted = 0;      // 0 or 1
    int EventInput2_Fitted = 0;      // 0 or 2
};
static_assert(sizeof(SettingsRecord) == 27 * 4, "SettingsRecord holds 27 four-byte fields");

class IComCommand {
public:
    virtual ~IComCommand() = default;

    // Opens the port and leaves it open for a logging run; `wasWriteEnabled`
    // tells whether write enable was on before (give it back to Offline).
    virtual int OnlineCommand(bool& wasWriteEnabled) = 0;
    // Switches write enable off again unless it was on before, then closes.
    virtual int OfflineCommand(bool wasWriteEnabled) = 0;
    // On the open port of a logging run:
    virtual int AtExecuteOnlineOperationCommand() = 0;
    virtual int AtCancelOnlineOperationCommand() = 0;
    virtual int RunOnlineOperationCommand() = 0;
    virtual int StopOnlineOperationCommand() = 0;
    // Raw P, I, D (the logging sequence scales them).
    virtual int LoadLoggingStartCommand(float& p, float& i, float& d) = 0;
    // One sample; `reconnect` first closes and reopens the port (and
    // identifies the controller on it, see SetExpectedModel).
    virtual int LoadLoggingDatasCommand(bool& atRunning, float& pv, float& sp, float& mv, bool reconnect) = 0;
    // The same sample with the write enable state.
    virtual int LoadLoggingSampleCommand(LoggingReadout& readout, bool reconnect) = 0;
    virtual int UpdateLoggingSPCommand(double sp) = 0;
    // Each opens and closes the port itself:
    virtual int LoadSettingsCommand(SettingsRecord& record) = 0;
    virtual int SaveSettingsCommand() = 0;
    virtual int AtExecuteOperationCommand() = 0;
    virtual int AtCancelOperationCommand() = 0;
    virtual int RunOperationCommand() = 0;
    virtual int StopOperationCommand() = 0;
    virtual int SaveSimSettingsCommand() = 0;
    // Reserved operations of the interface; they do nothing and return 0.
    virtual int ReservedCommand1() { return 0; }
    virtual int ReservedCommand2() { return 0; }
    virtual int ReservedCommand3() { return 0; }
    virtual int ReservedCommand4() { return 0; }
    virtual int ReservedCommand5() { return 0; }
    // Whether a model number text read from the controller is supported.
    virtual bool IsSupportedModel(const std::string& model) = 0;

    // ---- Safety of a run ----
    // The model number of the controller this command set talks to. Once
    // set, a port reopened during a run is first asked for the model number
    // and nothing else is sent on it unless the same model answers (-12).
    virtual void SetExpectedModel(const std::string& model) = 0;
    // Whether the last OnlineCommand got as far as sending its RUN (whether
    // or not the controller acknowledged it).
    virtual bool OnlineRunSent() const = 0;
    // The safe stop of a run on its connection (see comm/SafeStop.h); the
    // port is closed afterwards.
    virtual SafeStopReport LeaveSafeCommand(const SafeStopPlan& plan) = 0;
    // What the exchanges so far have seen of the line.
    virtual LinkState Link() const = 0;
};
