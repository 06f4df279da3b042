/*
 * Takes a settings record read from a controller through two gates: a check of the set-up as a
 * whole, then a value-by-value transfer into the store, whose setters may refuse. Completing the
 * step copies the controller's PID into the separate logging PID, from which the simulation step
 * later starts its current run.
 */
#include "tuning/SettingsCheck.h"

#include <functional>
#include <utility>
#include <vector>

#include "store/DebugTrace.h"
#include "store/Store.h"
#include "store/ValueTable.h"

namespace varnex::tuning {

// Event inputs 1 and 2 count only when fitted: EV1 = 2 passes with EventInput1_Fitted 0. For
// inputs 3 to 6 an assignment alone refuses the record.
bool IsUsableControllerSetup(const SettingsRecord& r) {
    return r.Sensor_Type >= 0 && r.Sensor_Type <= 24 && r.PID_OnOff != 0 && r.Standard_HeatCool != 1 && r.ST != 1 &&
           r.Direct_Reverse != 1 && (r.EV1 == 0 || r.EventInput1_Fitted == 0) &&
           (r.EV2 == 0 || r.EventInput2_Fitted == 0) && r.EV3 == 0 && r.EV4 == 0 && r.EV5 == 0 && r.EV6 == 0;
}

// The setters run one at a time and stop at the first refusal. Values ahead of it are already in
// the store by then, while LogFile and the modified mark are untouched. `refused` is written only
// on failure, so the caller passes it in empty.
bool StoreControllerSettings(const SettingsRecord& r, std::string& refused) {
    CSettingData& s = *GetSettingData();
    CProjectData& p = *GetProjectData();
    // The ramp values arrive in the controller's integer units.
    const float rampScale = IsDecimalType(r.Sensor_Type) ? 10.0f : 1.0f;
    // In this order: the input type and the time unit decide the ranges of
    // the values after them.
    const std::vector<std::pair<const char*, std::function<bool()>>> fields = {
        {"Sensor_Type", [&] { return s.SetSensor_Type(r.Sensor_Type); }},
        {"Temp_Unit", [&] { return s.SetTemp_Unit(r.Temp_Unit); }},
        {"ID_TIME_UNIT", [&] { return s.SetID_TIME_UNIT(r.ID_TIME_UNIT); }},
        {"P", [&] { return s.SetP(r.P); }},
        {"I", [&] { return s.SetI(r.I); }},
        {"D", [&] { return s.SetD(r.D); }},
        {"Alpha", [&] { return s.SetAlpha(r.Alpha); }},
        {"MV_Higher_Limit", [&] { return s.SetMV_Higher_Limit(r.MV_Higher_Limit); }},
        {"MV_Lower_Limit", [&] { return s.SetMV_Lower_Limit(r.MV_Lower_Limit); }},
        {"SP_Ramp_Unit", [&] { return s.SetSP_Ramp_Unit(r.SP_Ramp_Unit); }},
        {"SP_Ramp_Set", [&] { return s.SetSP_Ramp_Set(r.SP_Ramp_Set / rampScale); }},
        {"SP_Ramp_Fall", [&] { return s.SetSP_Ramp_Fall(r.SP_Ramp_Fall / rampScale); }},
        {"PID_OnOff", [&] { return s.SetPID_OnOff(r.PID_OnOff); }},
        {"ST", [&] { return s.SetST(r.ST); }},
        {"EV1", [&] { return s.SetEV(1, r.EV1); }},
        {"EV2", [&] { return s.SetEV(2, r.EV2); }},
        {"EV3", [&] { return s.SetEV(3, r.EV3); }},
        {"EV4", [&] { return s.SetEV(4, r.EV4); }},
        {"EV5", [&] { return s.SetEV(5, r.EV5); }},
        {"EV6", [&] { return s.SetEV(6, r.EV6); }},
    };
    for (const auto& [name, store] : fields) {
        if (!store()) {
            DebugTrace("[ERROR]refused controller setting %s", name);
            refused = name;
            return false;
        }
    }
    // Stored only within their ranges; a refusal keeps the value before.
    p.SetMV_Change_Rate_Limit(r.MV_Change_Rate_Limit);
    p.SetManual_Reset_Value(r.Manual_Reset_Value);
    p.SetControl_Period(r.Control_Period);
    s.SetLogFile("");
    s.SetModified(true);
    return true;
}

// Alpha has no logging copy here; the simulation step takes it straight from the settings.
void CompleteSettings() {
    CSettingData& s = *GetSettingData();
    s.SetLogP(s.GetP());
    s.SetLogI(s.GetI());
    s.SetLogD(s.GetD());
}

}  // namespace varnex::tuning
