#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/Store.h"
#include "ui/pages/SettingsRules.h"

namespace {

using namespace varnex::ui;

// Every case starts from a fresh store.
class SettingsRules : public testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }
    static void Fresh() {
        DeleteProjectData();
        DeleteSettingData();
    }
    static CSettingData& S() { return *GetSettingData(); }
    static CProjectData& P() { return *GetProjectData(); }
    // The current run's result with the given set points.
    static void SetNowSetPoints(double sp0, double sp1) {
        SimResult r = P().NowRun().GetResult();
        r.SP0 = sp0;
        r.SP1 = sp1;
        ASSERT_TRUE(P().NowRun().SetResult(r));
    }
};

struct FormatCase {
    SettingsField field;
    int sensorType;
    int idTimeUnit;
    FieldFormat expected;
};

// Guards against a field offering another range or count of decimals than
// its setting allows (I and D by the time unit, the ramps by the input type),
// or the wrong range text beside it.
TEST_F(SettingsRules, FieldFormatsFollowInputTypeAndTimeUnit) {
    const FormatCase cases[] = {
        {SettingsField::P, 5, 0, {1, 0.1, 999.9, 11019}},
        {SettingsField::I, 5, 0, {0, 0.0, 9999.0, 11020}},
        {SettingsField::I, 6, 1, {1, 0.0, 999.9, 11021}},
        {SettingsField::D, 1, 0, {0, 0.0, 9999.0, 11022}},
        {SettingsField::D, 5, 1, {1, 0.0, 999.9, 11023}},
        {SettingsField::Alpha, 5, 0, {2, 0.0, 1.0, 11024}},
        {SettingsField::MvHigh, 5, 0, {1, 0.1, 100.0, 11025}},
        {SettingsField::MvLow, 5, 0, {1, 0.0, 99.9, 11026}},
        {SettingsField::RampRise, 5, 1, {0, 0.0, 9999.0, 11027}},
        {SettingsField::RampRise, 14, 0, {1, 0.0, 999.9, 11028}},
        {SettingsField::RampFall, 25, 0, {0, -1.0, 9999.0, 11029}},
        {SettingsField::RampFall, 2, 0, {1, -0.1, 999.9, 11030}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << static_cast<int>(c.field) << " type " << c.sensorType
                                        << " unit " << c.idTimeUnit);
        const FieldFormat f = GetFieldFormat(c.field, c.sensorType, c.idTimeUnit);
        EXPECT_EQ(f.decimals, c.expected.decimals);
        EXPECT_DOUBLE_EQ(f.min, c.expected.min);
        EXPECT_DOUBLE_EQ(f.max, c.expected.max);
        EXPECT_EQ(f.rangeTextId, c.expected.rangeTextId);
    }
}

// Guards against a rate unit text for the wrong temperature unit, time unit
// or edit.
TEST_F(SettingsRules, UnitTextsByTemperatureAndRampUnit) {
    struct Case {
        int tempUnit, rampUnit;
        bool fall;
        int id;
    } const cases[] = {
        {0, 0, false, 11037}, {0, 1, false, 11038}, {0, 2, false, 11039}, {1, 0, false, 11040},
        {1, 2, false, 11042}, {0, 0, true, 11043},  {1, 1, true, 11047},  {1, 2, true, 11048},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RampRateTextId(c.tempUnit, c.rampUnit, c.fall), c.id)
            << c.tempUnit << "/" << c.rampUnit << "/" << c.fall;
    EXPECT_EQ(TempUnitTextId(0), 12026);
    EXPECT_EQ(TempUnitTextId(1), 12027);
}

// Guards against a ramp rate whose controller integer changes when the input
// type gains or loses its decimal place (or changes when it does not).
TEST_F(SettingsRules, RampRateKeepsTheControllersInteger) {
    struct Case {
        double value;
        int from, to;
        double expected;
    } const cases[] = {
        {10.0, 5, 6, 1.0},       // whole -> decimal
        {1.0, 6, 5, 10.0},       // and back
        {-1.0, 5, 6, -0.1},      // "no fall ramp" stays that
        {-0.1, 6, 5, -1.0},
        {9999.0, 5, 1, 999.9},
        {999.9, 1, 5, 9999.0},
        {0.05, 6, 5, 1.0},       // rounded half away from zero
        {12.34, 6, 5, 123.0},
        {10.0, 5, 7, 10.0},      // both whole: unchanged
        {1.5, 1, 2, 1.5},        // both decimal: unchanged
        {10.0, 25, 24, 10.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ConvertRampRate(c.value, c.from, c.to), c.expected) << c.value << " " << c.from << "->" << c.to;
}

// Guards against the input type change forgetting the ramps of the settings
// or of one of the three simulation runs.
TEST_F(SettingsRules, InputTypeChangeConvertsEveryRampRate) {
    ASSERT_TRUE(S().SetSP_Ramp_Set(10.0f));
    ASSERT_TRUE(S().SetSP_Ramp_Fall(-1.0f));
    ASSERT_TRUE(P().NowRun().SetSPRampUpVal(20.0f));
    ASSERT_TRUE(S().MemRun().SetSPRampUpVal(30.0f));
    ASSERT_TRUE(S().BasRun().SetSPRampDownVal(40.0f));

    ASSERT_TRUE(ApplyInputTypeChange(6));
    EXPECT_EQ(S().GetSensor_Type(), 6);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Set(), 1.0f);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Fall(), -0.1f);
    EXPECT_FLOAT_EQ(P().NowRun().GetConditions().SPRampUpVal, 2.0f);
    EXPECT_FLOAT_EQ(P().NowRun().GetConditions().SPRampDownVal, -0.1f);
    EXPECT_FLOAT_EQ(S().MemRun().GetConditions().SPRampUpVal, 3.0f);
    EXPECT_FLOAT_EQ(S().BasRun().GetConditions().SPRampDownVal, 4.0f);
    EXPECT_TRUE(S().GetModified());

    ASSERT_TRUE(ApplyInputTypeChange(5));
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Set(), 10.0f);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Fall(), -1.0f);
    EXPECT_FLOAT_EQ(P().NowRun().GetConditions().SPRampUpVal, 20.0f);
    EXPECT_FLOAT_EQ(S().BasRun().GetConditions().SPRampDownVal, 40.0f);
}

// Guards against a code without a controller text (25: analogue) being
// taken from the combo rules, and against such a refusal changing anything.
TEST_F(SettingsRules, InputTypeOutsideTheListChangesNothing) {
    ASSERT_TRUE(S().SetSP_Ramp_Set(10.0f));
    for (int code : {-1, 25, 26}) {
        EXPECT_FALSE(ApplyInputTypeChange(code)) << code;
        EXPECT_EQ(S().GetSensor_Type(), 5);
        EXPECT_FLOAT_EQ(S().GetSP_Ramp_Set(), 10.0f);
        EXPECT_FALSE(S().GetModified());
    }
}

struct SetPointCase {
    const char* name;
    int type, unit;                        // before
    std::function<bool()> change;          // the combo change
    double spAt, spStart, spRising, sp0, sp1;          // before
    double xAt, xStart, xRising, x0, x1;               // after
};

// Guards against set points left outside the new range (or reset although
// inside): logging set points and SP0 become 0, SP1 is limited to the
// nearer end; comparisons in tenths for a type with a decimal.
TEST_F(SettingsRules, SetPointsAfterInputTypeOrUnitChange) {
    const SetPointCase cases[] = {
        {"type 5 -> 2 (0.0..100.0 degC)", 5, 0, [] { return ApplyInputTypeChange(2); },
         50, -5, 150, 150, 150, /**/ 50, 0, 0, 0, 100.0},
        {"type 5 -> 18 (100..1800 degC): SP1 up to the low end", 5, 0, [] { return ApplyInputTypeChange(18); },
         100, 1800, 1801, 99, 50, /**/ 100, 1800, 0, 0, 100},
        {"type 5 -> 6 (-20.0..500.0 degC): ends are inside", 5, 0, [] { return ApplyInputTypeChange(6); },
         -20, 500, 500.1, -20.1, -20.05, /**/ -20, 500, 0, 0, -20.0},
        {"degF -> degC with type 2", 2, 1, [] { return ApplyTempUnitChange(0); },
         150, 100, 0, 210, 200, /**/ 0, 100, 0, 0, 100.0},
        {"degC -> degF with type 5 (-300..2300 degF)", 5, 0, [] { return ApplyTempUnitChange(1); },
         -300, 2300, -301, 2301, -400, /**/ -300, 2300, 0, 0, -300},
    };
    for (const SetPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(S().SetSensor_Type(c.type));
        ASSERT_TRUE(S().SetTemp_Unit(c.unit));
        S().SetSP_AT(c.spAt);
        S().SetSP_Start(c.spStart);
        S().SetSP_Rising(c.spRising);
        SetNowSetPoints(c.sp0, c.sp1);
        ASSERT_TRUE(c.change());
        EXPECT_DOUBLE_EQ(S().GetSP_AT(), c.xAt);
        EXPECT_DOUBLE_EQ(S().GetSP_Start(), c.xStart);
        EXPECT_DOUBLE_EQ(S().GetSP_Rising(), c.xRising);
        EXPECT_DOUBLE_EQ(P().NowRun().GetResult().SP0, c.x0);
        EXPECT_DOUBLE_EQ(P().NowRun().GetResult().SP1, c.x1);
        EXPECT_TRUE(S().GetModified());
    }
}

// Guards against a set point reset for an input type that has no range
// table entry (25, read from a project file).
TEST_F(SettingsRules, NoRangeLeavesSetPoints) {
    ASSERT_TRUE(S().SetSensor_Type(25));
    S().SetSP_Rising(5000.0);
    SetNowSetPoints(-999.0, 9999.0);
    ASSERT_TRUE(ApplyTempUnitChange(1));
    EXPECT_DOUBLE_EQ(S().GetSP_Rising(), 5000.0);
    EXPECT_DOUBLE_EQ(P().NowRun().GetResult().SP1, 9999.0);
}

// Guards against the time unit change keeping entered PID values (which
// would then mean ten times more or less) or touching them when the unit
// did not really change.
TEST_F(SettingsRules, TimeUnitChangeResetsPidOnlyWhenItChanges) {
    ASSERT_TRUE(S().SetP(12.5f) && S().SetI(1234.0f) && S().SetD(10.0f));
    SimResult r = P().NowRun().GetResult();
    r.SimP = 3.0;
    r.SimI = 50.0;
    r.SimD = 5.0;
    r.SP1 = 77.0;
    ASSERT_TRUE(P().NowRun().SetResult(r));

    EXPECT_FALSE(ApplyIdTimeUnitChange(0));
    EXPECT_FLOAT_EQ(S().GetI(), 1234.0f);
    EXPECT_FALSE(S().GetModified());

    ASSERT_TRUE(ApplyIdTimeUnitChange(1));
    EXPECT_EQ(S().GetID_TIME_UNIT(), 1);
    EXPECT_FLOAT_EQ(S().GetP(), 8.0f);
    EXPECT_FLOAT_EQ(S().GetI(), 233.0f);
    EXPECT_FLOAT_EQ(S().GetD(), 40.0f);
    EXPECT_DOUBLE_EQ(P().NowRun().GetResult().SimP, 8.0);
    EXPECT_DOUBLE_EQ(P().NowRun().GetResult().SimI, 233.0);
    EXPECT_DOUBLE_EQ(P().NowRun().GetResult().SimD, 40.0);
    EXPECT_DOUBLE_EQ(P().NowRun().GetResult().SP1, 77.0);
    EXPECT_TRUE(S().GetModified());

    EXPECT_FALSE(ApplyIdTimeUnitChange(2));
    EXPECT_EQ(S().GetID_TIME_UNIT(), 1);
}

// Guards against a ramp time unit outside the controller's three choices.
TEST_F(SettingsRules, RampUnitChange) {
    ASSERT_TRUE(ApplyRampUnitChange(2));
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Unit(), 2.0f);
    EXPECT_TRUE(S().GetModified());
    EXPECT_FALSE(ApplyRampUnitChange(3));
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Unit(), 2.0f);
}

// Guards against a value the controller must not receive getting past the
// check before a write: an analogue input type, and values that fell out of
// range when the time unit or input type changed behind them.
TEST_F(SettingsRules, UnwritableSettingsAreNamed) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::string expected;
    } const cases[] = {
        {"defaults", [] {}, ""},
        {"analogue input type", [] { S().SetSensor_Type(25); }, "Sensor_Type=25"},
        {"I beyond tenths' range", [] { S().SetI(5000.0f); S().SetID_TIME_UNIT(1); }, "I=5000"},
        {"ramp beyond the decimal type's range", [] { S().SetSP_Ramp_Set(5000.0f); S().SetSensor_Type(6); },
         "SP_Ramp_Set=5000"},
        {"fall below the decimal type's range", [] { S().SetSP_Ramp_Fall(-1.0f); S().SetSensor_Type(2); },
         "SP_Ramp_Fall=-1"},
        {"ramp unit between choices", [] { S().SetSP_Ramp_Unit(1.5f); }, "SP_Ramp_Unit=1.5"},
        {"largest values", [] { S().SetP(999.9f); S().SetI(9999.0f); S().SetAlpha(1.0f); S().SetSP_Ramp_Fall(9999.0f); },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.setUp();
        EXPECT_EQ(FirstUnwritableSetting(), c.expected);
    }
}

}  // namespace
