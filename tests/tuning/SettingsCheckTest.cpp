// The settings page's check of a controller's settings (message 13005) and
// the storing of an accepted record.

#include <gtest/gtest.h>

#include <functional>

#include "tests/store/StoreFixture.h"
#include "tuning/SettingsCheck.h"

using namespace varnex::tuning;

namespace {

// A controller as the tool wants it: PID, heating, reverse action, ST off, no event input.
SettingsRecord UsableRecord() {
    SettingsRecord r;
    r.Sensor_Type = 5;
    r.Temp_Unit = 0;
    r.ID_TIME_UNIT = 0;
    r.P = 8.0f;
    r.I = 233.0f;
    r.D = 40.0f;
    r.Alpha = 0.65f;
    r.MV_Higher_Limit = 100.0f;
    r.MV_Lower_Limit = 0.0f;
    r.SP_Ramp_Set = 0.0f;
    r.SP_Ramp_Fall = -1.0f;
    r.SP_Ramp_Unit = 1.0f;
    r.PID_OnOff = 1;
    r.MV_Change_Rate_Limit = 0.0f;
    r.Manual_Reset_Value = 50.0f;
    r.Control_Period = 20;
    return r;
}

struct CheckCase {
    const char* name;
    std::function<void(SettingsRecord&)> change;
    bool usable;
};

// Guards against a controller the tool cannot tune being accepted, or a usable one refused.
TEST(IsUsableControllerSetupTest, RefusesWhatTheSettingsPageRefuses) {
    const CheckCase cases[] = {
        {"as wanted", [](SettingsRecord&) {}, true},
        {"analog input", [](SettingsRecord& r) { r.Sensor_Type = 25; }, false},
        {"highest thermal input", [](SettingsRecord& r) { r.Sensor_Type = 24; }, true},
        {"ON/OFF control", [](SettingsRecord& r) { r.PID_OnOff = 0; }, false},
        {"heating and cooling", [](SettingsRecord& r) { r.Standard_HeatCool = 1; }, false},
        {"ST on", [](SettingsRecord& r) { r.ST = 1; }, false},
        {"direct action", [](SettingsRecord& r) { r.Direct_Reverse = 1; }, false},
        {"event 1 assigned and fitted", [](SettingsRecord& r) { r.EV1 = 3, r.EventInput1_Fitted = 1; }, false},
        {"event 1 assigned, not fitted", [](SettingsRecord& r) { r.EV1 = 3; }, true},
        {"event 1 fitted, not assigned", [](SettingsRecord& r) { r.EventInput1_Fitted = 1; }, true},
        {"event 2 assigned and fitted", [](SettingsRecord& r) { r.EV2 = 1, r.EventInput2_Fitted = 2; }, false},
        {"event 2 assigned, not fitted", [](SettingsRecord& r) { r.EV2 = 1; }, true},
        {"event 3 assigned", [](SettingsRecord& r) { r.EV3 = 1; }, false},
        {"event 6 assigned", [](SettingsRecord& r) { r.EV6 = 13; }, false},
    };
    for (const CheckCase& c : cases) {
        SettingsRecord r = UsableRecord();
        c.change(r);
        EXPECT_EQ(IsUsableControllerSetup(r), c.usable) << c.name;
    }
}

class StoreSettings : public FreshStore {};

// Guards against SP ramp values kept in the controller's tenths for an input type with one decimal.
TEST_F(StoreSettings, DecimalTypeRampsAreDividedByTen) {
    SettingsRecord r = UsableRecord();
    r.Sensor_Type = 6;   // one decimal
    r.SP_Ramp_Set = 105.0f;
    r.SP_Ramp_Fall = -1.0f;
    std::string refused;
    ASSERT_TRUE(StoreControllerSettings(r, refused)) << refused;
    EXPECT_EQ(S().GetSensor_Type(), 6);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Set(), 10.5f);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Fall(), -0.1f);
    EXPECT_FLOAT_EQ(S().GetP(), 8.0f);
    EXPECT_EQ(P().GetControl_Period(), 20);
}

// Guards against whole-unit ramps being scaled, and tenths of I and D refused under the 0.1 s unit.
TEST_F(StoreSettings, WholeUnitsAndTenthSecondTimes) {
    SettingsRecord r = UsableRecord();
    r.SP_Ramp_Set = 30.0f;
    r.ID_TIME_UNIT = 1;
    r.I = 88.5f;
    r.D = 14.7f;
    std::string refused;
    ASSERT_TRUE(StoreControllerSettings(r, refused)) << refused;
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Set(), 30.0f);
    EXPECT_FLOAT_EQ(S().GetI(), 88.5f);
    EXPECT_FLOAT_EQ(S().GetD(), 14.7f);
}

// Guards against an out-of-range value being stored silently or the rest of the record dropped unnoticed.
TEST_F(StoreSettings, RefusedValueIsNamed) {
    SettingsRecord r = UsableRecord();
    r.MV_Lower_Limit = 100.0f;   // above 99.9
    std::string refused;
    EXPECT_FALSE(StoreControllerSettings(r, refused));
    EXPECT_EQ(refused, "MV_Lower_Limit");
    EXPECT_FLOAT_EQ(S().GetMV_Lower_Limit(), 0.0f);
}

// Guards against values outside their range replacing the stored ones (they are kept instead).
TEST_F(StoreSettings, OptionalValuesOnlyWithinRange) {
    ASSERT_TRUE(P().SetControl_Period(10));
    SettingsRecord r = UsableRecord();
    r.Control_Period = 200;
    r.Manual_Reset_Value = 30.0f;
    std::string refused;
    ASSERT_TRUE(StoreControllerSettings(r, refused));
    EXPECT_EQ(P().GetControl_Period(), 10);
    EXPECT_FLOAT_EQ(P().GetManual_Reset_Value(), 30.0f);
}

// Guards against the logging conditions keeping an older PID after the settings are complete.
TEST_F(StoreSettings, CompleteCopiesThePidIntoTheLoggingConditions) {
    SettingsRecord r = UsableRecord();
    r.P = 6.2f;
    r.I = 88.0f;
    r.D = 15.0f;
    std::string refused;
    ASSERT_TRUE(StoreControllerSettings(r, refused));
    CompleteSettings();
    EXPECT_DOUBLE_EQ(S().GetLogP(), 6.2f);
    EXPECT_DOUBLE_EQ(S().GetLogI(), 88.0);
    EXPECT_DOUBLE_EQ(S().GetLogD(), 15.0);
}

}  // namespace
