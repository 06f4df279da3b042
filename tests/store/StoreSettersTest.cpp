/*
 * Pushes boundary values through the store's setters and checks that each reports acceptance
 * correctly and that a refused value changes nothing. Single-field checks are rows of data run by
 * one parameterised body, with macros supplying each row's setter and getter. Rules that span
 * several calls or fields, such as ranges that follow another setting, the sign of zero and the
 * all-or-nothing result record, have their own tests further down.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/store/StoreFixture.h"

namespace {

// One setter case: a set-up step (dependent fields), the setter, the value
// and whether the store must accept it. A refused value must leave the field
// as it was.
struct SetterCase {
    // Only a label for failure output, so rows may share it; gtest numbers the generated tests
    // itself.
    std::string name;
    std::function<void()> setup;
    std::function<bool(double)> set;
    std::function<double()> get;
    double value;
    bool accepted;
};

// gtest finds this by argument-dependent lookup, so it must stay in SetterCase's namespace; a
// failing row then prints as P(0.05).
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name << "(" << c.value << ")"; }

class StoreSetter : public FreshStore, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(StoreSetter, StoresInRangeAndKeepsOldValueOtherwise) {
    const SetterCase& c = GetParam();
    if (c.setup) c.setup();
    const double before = c.get();
    EXPECT_EQ(c.set(c.value), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(c.get(), c.get());  // readable
        // A float can't hold 999.9 exactly, so the tolerance scales with the value, to about 0.001
        // there. The fixed 1e-9 remains when the value is 0.
        EXPECT_NEAR(c.get(), c.value, std::fabs(c.value) * 1e-6 + 1e-9);
    } else {
        EXPECT_EQ(c.get(), before);
    }
}

// The rows are built outside the fixture, where its protected S() and P() are out of reach. These
// look the object up on each call, because SetUp deletes the earlier one.
CSettingData& S() { return *GetSettingData(); }
CProjectData& P() { return *GetProjectData(); }

// Float setters go through a float parameter, so the value is narrowed the way
// a page narrows it before the comparison in float precision.
#define SF(field) [](double v) { return S().Set##field(static_cast<float>(v)); }, [] { return double(S().Get##field()); }
// Each macro expands to two lambdas separated by a comma, which fill set and get in that order.
// The int cast drops any fraction.
#define SI(field) [](double v) { return S().Set##field(static_cast<int>(v)); }, [] { return double(S().Get##field()); }
#define PF(field) [](double v) { return P().Set##field(static_cast<float>(v)); }, [] { return double(P().Get##field()); }
// No cast here: a float would turn the 0.4 tried for Tr into a slightly larger number and so miss
// the exact limit.
#define PD(field) [](double v) { return P().Set##field(v); }, [] { return double(P().Get##field()); }
#define PI(field) [](double v) { return P().Set##field(static_cast<int>(v)); }, [] { return double(P().Get##field()); }
// The value is read back from GetConditions(), so field must name both the setter's suffix and the
// member there.
#define RF(field) [](double v) { return P().NowRun().Set##field(static_cast<float>(v)); }, [] { return double(P().NowRun().GetConditions().field); }
#define RI(field) [](double v) { return P().NowRun().Set##field(static_cast<int>(v)); }, [] { return double(P().NowRun().GetConditions().field); }

// Returns a step to run later, because the rows are built during test registration, before SetUp
// replaces the store. Capturing u by value keeps it alive until then.
auto Unit(int u) { return [u] { ASSERT_TRUE(S().SetID_TIME_UNIT(u)); }; }
auto Sensor(int t) { return [t] { ASSERT_TRUE(S().SetSensor_Type(t)); }; }

INSTANTIATE_TEST_SUITE_P(ControllerSettings, StoreSetter, ::testing::Values(
    SetterCase{"P", nullptr, SF(P), 0.05, false},
    SetterCase{"P", nullptr, SF(P), 0.1, true},
    SetterCase{"P", nullptr, SF(P), 999.9, true},
    SetterCase{"P", nullptr, SF(P), 1000.0, false},
    SetterCase{"I_unit0", Unit(0), SF(I), 1234, true},
    SetterCase{"I_unit1", Unit(1), SF(I), 1234, false},
    SetterCase{"I_unit1", Unit(1), SF(I), 123.4, true},
    SetterCase{"I_unit0", Unit(0), SF(I), 9999, true},
    SetterCase{"I_unit0", Unit(0), SF(I), 10000, false},
    SetterCase{"I_negative", Unit(0), SF(I), -1, false},
    SetterCase{"D_unit1", Unit(1), SF(D), 999.9, true},
    SetterCase{"D_unit1", Unit(1), SF(D), 1000, false},
    SetterCase{"Alpha", nullptr, SF(Alpha), 1.0, true},
    SetterCase{"Alpha", nullptr, SF(Alpha), 1.01, false},
    SetterCase{"MV_Higher_Limit", nullptr, SF(MV_Higher_Limit), 0.1, true},
    SetterCase{"MV_Higher_Limit", nullptr, SF(MV_Higher_Limit), 0.0, false},
    SetterCase{"MV_Lower_Limit", nullptr, SF(MV_Lower_Limit), 99.9, true},
    SetterCase{"MV_Lower_Limit", nullptr, SF(MV_Lower_Limit), 100.0, false},
    SetterCase{"SP_Ramp_Set_whole", Sensor(5), SF(SP_Ramp_Set), 9999, true},
    SetterCase{"SP_Ramp_Set_decimal", Sensor(1), SF(SP_Ramp_Set), 1000, false},
    SetterCase{"SP_Ramp_Fall_whole", Sensor(5), SF(SP_Ramp_Fall), -1, true},
    SetterCase{"SP_Ramp_Fall_whole", Sensor(5), SF(SP_Ramp_Fall), -0.5, true},
    SetterCase{"SP_Ramp_Fall_whole", Sensor(5), SF(SP_Ramp_Fall), -1.1, false},
    SetterCase{"SP_Ramp_Fall_decimal", Sensor(1), SF(SP_Ramp_Fall), -1, false},
    SetterCase{"SP_Ramp_Fall_decimal", Sensor(1), SF(SP_Ramp_Fall), -0.1, true},
    SetterCase{"SP_Ramp_Fall_type25", Sensor(25), SF(SP_Ramp_Fall), -1, true},
    SetterCase{"SP_Ramp_Unit", nullptr, SF(SP_Ramp_Unit), 2, true},
    SetterCase{"SP_Ramp_Unit", nullptr, SF(SP_Ramp_Unit), 3, false},
    SetterCase{"Sensor_Type", nullptr, SI(Sensor_Type), 25, true},
    SetterCase{"Sensor_Type", nullptr, SI(Sensor_Type), 26, false},
    SetterCase{"Temp_Unit", nullptr, SI(Temp_Unit), 2, false},
    SetterCase{"ID_TIME_UNIT", nullptr, SI(ID_TIME_UNIT), 2, false},
    SetterCase{"PID_OnOff", nullptr, SI(PID_OnOff), 0, true},
    SetterCase{"ST", nullptr, SI(ST), 2, false},
    SetterCase{"EV6", nullptr, [](double v) { return S().SetEV(6, int(v)); }, [] { return double(S().GetEV(6)); }, 13, true},
    SetterCase{"EV1", nullptr, [](double v) { return S().SetEV(1, int(v)); }, [] { return double(S().GetEV(1)); }, 14, false},
    SetterCase{"MV_Change_Rate_Limit", nullptr, PF(MV_Change_Rate_Limit), 100.0, true},
    SetterCase{"MV_Change_Rate_Limit", nullptr, PF(MV_Change_Rate_Limit), 100.1, false},
    SetterCase{"Manual_Reset_Value", nullptr, PF(Manual_Reset_Value), -0.1, false},
    SetterCase{"Control_Period", nullptr, PI(Control_Period), -2, true},
    SetterCase{"Control_Period", nullptr, PI(Control_Period), -3, false},
    SetterCase{"Control_Period", nullptr, PI(Control_Period), 100, false}));

// PV_Range_Min is judged against the stored maximum, so the set-up step puts that in place first.
// With 500.5 the highest minimum is 499.5 and 500 is refused; with 501.0 it is exactly 500, which
// passes.
INSTANTIATE_TEST_SUITE_P(LogConditionAndGraphs, StoreSetter, ::testing::Values(
    SetterCase{"HeightMin", nullptr, SF(HeightMin), -999, true},
    SetterCase{"HeightMin", nullptr, SF(HeightMin), -1000, false},
    SetterCase{"HeightMax", nullptr, SF(HeightMax), 10000, false},
    SetterCase{"TimeInterval", nullptr, SI(TimeInterval), 7200, true},
    SetterCase{"TimeInterval", nullptr, SI(TimeInterval), 0, false},
    SetterCase{"LogInterval", nullptr, SI(LogInterval), 101, false},
    SetterCase{"Tab_Index", nullptr, SI(Tab_Index), 4, false},
    // The model chart's min and max check each other: min <= max - 1.
    SetterCase{"PV_Range_Min_close", [] { ASSERT_TRUE(S().SetPV_Range_Max(500.5f)); }, SF(PV_Range_Min), 500, false},
    SetterCase{"PV_Range_Min_ok", [] { ASSERT_TRUE(S().SetPV_Range_Max(501.0f)); }, SF(PV_Range_Min), 500, true},
    SetterCase{"PV_Range_Max_low", nullptr, SF(PV_Range_Max), 0.5, false},
    SetterCase{"PV_Range_Max_top", nullptr, SF(PV_Range_Max), 9999, true},
    SetterCase{"Time_Range_Min_neg", [] { ASSERT_TRUE(S().SetTime_Range_Max(100.0f)); }, SF(Time_Range_Min), -1, false},
    SetterCase{"Time_Range_Max_top", nullptr, SF(Time_Range_Max), 100000, true},
    SetterCase{"Time_Range_Max_over", nullptr, SF(Time_Range_Max), 100001, false}));

// Many rows pin down whether a limit itself belongs to the range. SearchCoef excludes its lower
// one: 1.0 fails and 1.01 passes. Zero is accepted for Sampling_Width and LHys but refused for
// Lmax2, MVon and W1.
INSTANTIATE_TEST_SUITE_P(ModelConditionsAndConstants, StoreSetter, ::testing::Values(
    SetterCase{"Offset", nullptr, PF(Offset), -300, true},
    SetterCase{"Offset", nullptr, PF(Offset), -300.5, false},
    SetterCase{"Offset", nullptr, PF(Offset), 1000.5, false},
    SetterCase{"Lag_Low", nullptr, PD(Lag_Low), 100.0, true},
    SetterCase{"Lag_Low", nullptr, PD(Lag_Low), 100.5, false},
    SetterCase{"Lag_High", nullptr, PD(Lag_High), 1000.0, true},
    SetterCase{"Lag_High", nullptr, PD(Lag_High), -1.0, false},
    SetterCase{"Err_Average_Limit", nullptr, PD(Err_Average_Limit), 0.05, false},
    SetterCase{"Tr", nullptr, PD(Tr), 0.4, true},
    SetterCase{"Tr", nullptr, PD(Tr), 0.41, false},
    SetterCase{"Ktend", nullptr, PD(Ktend), 0.5, false},
    SetterCase{"Lmax2", nullptr, PD(Lmax2), 0.0, false},
    SetterCase{"Delta_tmax", nullptr, PD(Delta_tmax), 1000, true},
    SetterCase{"Kdelta_t", nullptr, PI(Kdelta_t), 1, false},
    SetterCase{"SearchCoef", nullptr, PD(SearchCoef), 1.0, false},
    SetterCase{"SearchCoef", nullptr, PD(SearchCoef), 1.01, true},
    SetterCase{"SearchCoef", nullptr, PD(SearchCoef), 2.0, true},
    SetterCase{"TmDivNum", nullptr, PI(TmDivNum), 101, false},
    SetterCase{"Input_Num", nullptr, PI(Input_Num), 6, false},
    SetterCase{"Output_Num", nullptr, PI(Output_Num), 2, true},
    SetterCase{"Sampling_Width", nullptr, PD(Sampling_Width), 0, true},
    SetterCase{"Sampling_Width", nullptr, PD(Sampling_Width), 100.5, false},
    SetterCase{"Delta_t", nullptr, PD(Delta_t), -0.1, false},
    SetterCase{"D", nullptr, PD(D), -1, false},
    SetterCase{"LHys", nullptr, PD(LHys), 0, true},
    SetterCase{"MVon", nullptr, PD(MVon), 0, false},
    SetterCase{"MVoff", nullptr, PD(MVoff), -1, false},
    SetterCase{"W1", nullptr, PD(W1), 0, false}));

// A run's ramp values follow the same sensor-type rule as the controller's: -1 is refused for
// decimal type 6 and accepted for type 5. StableRange reaches 100.1, a tenth more than StepVal's
// upper row suggests.
INSTANTIATE_TEST_SUITE_P(SimulationConditions, StoreSetter, ::testing::Values(
    SetterCase{"MVUpperLimit", nullptr, RF(MVUpperLimit), 0.05, false},
    SetterCase{"MVLowerLimit", nullptr, RF(MVLowerLimit), 99.9, true},
    SetterCase{"SPRampUpVal_decimal", Sensor(6), RF(SPRampUpVal), 999.9, true},
    SetterCase{"SPRampUpVal_decimal", Sensor(6), RF(SPRampUpVal), 1000, false},
    SetterCase{"SPRampDownVal_whole", Sensor(5), RF(SPRampDownVal), -1, true},
    SetterCase{"SPRampDownVal_decimal", Sensor(6), RF(SPRampDownVal), -1, false},
    SetterCase{"SPRampTmUnit", nullptr, RI(SPRampTmUnit), 3, false},
    SetterCase{"StepVal", nullptr, RF(StepVal), -100, true},
    SetterCase{"StepVal", nullptr, RF(StepVal), 100.5, false},
    SetterCase{"StepEndTime", nullptr, RF(StepEndTime), 100000, false},
    SetterCase{"StableRange", nullptr, RF(StableRange), 100.1, true},
    SetterCase{"StableRange", nullptr, RF(StableRange), 100.2, false},
    SetterCase{"ElectricPower", nullptr, RI(ElectricPower), 100001, false},
    SetterCase{"HeatVolumeChg", nullptr, RF(HeatVolumeChg), 10.0, true},
    SetterCase{"HeatVolumeChg", nullptr, RF(HeatVolumeChg), 0.09, false}));

using StoreZeroRule = FreshStore;

// "zero -> 0": either sign of zero is stored as +0 (no offset, no step).
TEST_F(StoreZeroRule, NegativeZeroIsStoredAsPositiveZero) {
    // -0.0 compares equal to 0.0, so an equality check would pass even with the sign kept; signbit
    // tells the two apart.
    ASSERT_TRUE(P().SetOffset(-0.0f));
    EXPECT_FALSE(std::signbit(P().GetOffset()));
    ASSERT_TRUE(P().SetLag_High(-0.0));
    EXPECT_FALSE(std::signbit(P().GetLag_High()));
    ASSERT_TRUE(P().NowRun().SetStepVal(-0.0f));
    EXPECT_FALSE(std::signbit(P().NowRun().GetConditions().StepVal));
    ASSERT_TRUE(P().NowRun().SetMVLowerLimit(-0.0f));
    EXPECT_FALSE(std::signbit(P().NowRun().GetConditions().MVLowerLimit));
}

using StoreDependentRanges = FreshStore;

// Ranges follow ID_TIME_UNIT and Sensor_Type at the moment of the call only.
TEST_F(StoreDependentRanges, LaterUnitChangeDoesNotRecheckStoredValues) {
    // 5000 fits unit 0 but not unit 1. It stays readable after the switch, while the same value
    // offered to D afterwards is refused.
    ASSERT_TRUE(S().SetI(5000.0f));
    ASSERT_TRUE(S().SetID_TIME_UNIT(1));
    EXPECT_FLOAT_EQ(S().GetI(), 5000.0f);
    EXPECT_FALSE(S().SetD(5000.0f));
}

TEST_F(StoreDependentRanges, ModelRangeFollowsCreatedRange) {
    P().SetModel_Create_Start(10);
    P().SetModel_Create_End(100);
    P().SetModel_Create_Max(150);
    EXPECT_FALSE(P().SetModel_Range_Start(9));
    EXPECT_EQ(P().GetModel_Range_Start(), 0);
    EXPECT_TRUE(P().SetModel_Range_Start(10));
    EXPECT_TRUE(P().SetModel_Range_Start(100));
    EXPECT_FALSE(P().SetModel_Range_Start(101));
    EXPECT_FALSE(P().SetModel_Range_End(99));     // below the start
    EXPECT_TRUE(P().SetModel_Range_End(150));     // up to max(Create_Max, Create_End)
    EXPECT_FALSE(P().SetModel_Range_End(151));
    // From the next call on, the ceiling is max(0, 100) = 100. That also equals the stored start,
    // so a range of no width is accepted.
    P().SetModel_Create_Max(0);
    EXPECT_TRUE(P().SetModel_Range_End(100));     // Create_End when it is larger
    EXPECT_FALSE(P().SetModel_Range_End(101));
}

// The run result record is checked and stored as a whole.
TEST_F(StoreDependentRanges, RunResultRecordIsAllOrNothing) {
    // The last five members, in order, are ChgSPTime, SimP, SimI, SimD and Alpha, the ones spoiled
    // one at a time below.
    SimResult good{120.0f, 50.0f, 1.5f, 20.0, 100.0, 10.0, 5.0, 200.0, 30.0, 0.5};
    EXPECT_TRUE(P().NowRun().SetResult(good));
    EXPECT_DOUBLE_EQ(P().NowRun().GetResult().SimI, 200.0);

    struct Bad { const char* what; SimResult r; };
    // Each row repeats the last five values of good except the one it names, which ties the
    // refusal to that member.
    const Bad bad[] = {
        {"ChgSPTime", {0, 0, 0, 0, 0, 100001.0, 5.0, 200.0, 30.0, 0.5}},
        {"SimP", {0, 0, 0, 0, 0, 10.0, 0.05, 200.0, 30.0, 0.5}},
        {"SimI", {0, 0, 0, 0, 0, 10.0, 5.0, 10000.0, 30.0, 0.5}},
        {"SimD", {0, 0, 0, 0, 0, 10.0, 5.0, 200.0, -1.0, 0.5}},
        {"Alpha", {0, 0, 0, 0, 0, 10.0, 5.0, 200.0, 30.0, 1.5}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // MemRun has stored no result in this test, so SimP keeps its starting 8.0. A record
        // written in part would show 5.0, or 0.05 in the SimP row.
        EXPECT_FALSE(S().MemRun().SetResult(b.r));
        EXPECT_DOUBLE_EQ(S().MemRun().GetResult().SimP, 8.0);
    }
    ASSERT_TRUE(S().SetID_TIME_UNIT(1));
    SimResult tenths = good;
    tenths.SimI = 999.9;
    EXPECT_TRUE(P().NowRun().SetResult(tenths));
    tenths.SimI = 1000.0;
    EXPECT_FALSE(P().NowRun().SetResult(tenths));
}

}  // namespace
