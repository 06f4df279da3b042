/*
 * Pins the store's default values and the reach of its reset calls. The reset tests first move
 * fields away from their defaults, then reset, then read back both what must return and, where a
 * reset is partial, what must stay. Run objects copy controller values out of the settings when
 * they are made, so the order of setters, resets and first access decides what a run holds.
 */
#include "tests/store/StoreFixture.h"

namespace {

using StoreDefaults = FreshStore;

// Guards the first-use defaults every page and file relies on.
TEST_F(StoreDefaults, FirstAccessorCallCreatesDefaults) {
    EXPECT_EQ(S().GetSensor_Type(), 5);
    EXPECT_FLOAT_EQ(S().GetP(), 8.0f);
    EXPECT_FLOAT_EQ(S().GetI(), 233.0f);
    EXPECT_FLOAT_EQ(S().GetD(), 40.0f);
    // Settings held as float are compared with float tolerance, since a value such as 0.65 has no
    // exact binary form.
    EXPECT_FLOAT_EQ(S().GetAlpha(), 0.65f);
    EXPECT_EQ(S().GetBaudRate(), 38400);
    EXPECT_EQ(S().GetByteSize(), 7);
    EXPECT_EQ(S().GetStopBits(), 2);
    EXPECT_EQ(S().GetParity(), 2);
    EXPECT_EQ(S().GetComPort(), 0);
    EXPECT_EQ(S().GetLanguage(), "Japanese");
    EXPECT_FLOAT_EQ(S().GetHeightMax(), 1300.0f);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Fall(), -1.0f);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Unit(), 1.0f);
    EXPECT_EQ(S().GetPID_OnOff(), 1);
    EXPECT_TRUE(S().GetATDataFlg());
    EXPECT_TRUE(S().GetStopControl());
    EXPECT_EQ(S().GetTab_Index(), 1);
    EXPECT_FLOAT_EQ(S().GetGraphMVMax(), 100.0f);
    EXPECT_FLOAT_EQ(S().GetUpperI(), 999.9f);
    EXPECT_FALSE(S().GetModified());

    EXPECT_DOUBLE_EQ(P().GetLag_High(), 100.0);
    EXPECT_DOUBLE_EQ(P().GetErr_Average_Limit(), 10.0);
    EXPECT_DOUBLE_EQ(P().GetTr(), 0.1);
    EXPECT_EQ(P().GetKdelta_t(), 10);
    EXPECT_EQ(P().GetTmDivNum(), 10);
    EXPECT_EQ(P().GetInput_Num(), 3);
    EXPECT_DOUBLE_EQ(P().GetSampling_Width(), 10.0);
    EXPECT_FLOAT_EQ(P().GetManual_Reset_Value(), 50.0f);
    EXPECT_EQ(P().GetControl_Period(), 20);
    EXPECT_DOUBLE_EQ(P().GetLHys(), 0.8);
    EXPECT_DOUBLE_EQ(P().GetMVon(), 100.0);
    EXPECT_TRUE(P().GetModelRunFlg());
    EXPECT_TRUE(P().GetSimRunFlg());
    EXPECT_TRUE(P().GetATRunFlg());

    const SimConditions& c = P().NowRun().GetConditions();
    EXPECT_FLOAT_EQ(c.MVUpperLimit, 100.0f);
    EXPECT_FLOAT_EQ(c.SPRampDownVal, -1.0f);
    EXPECT_EQ(c.SPRampTmUnit, 1);
    EXPECT_FLOAT_EQ(c.StepEndTime, 99999.0f);
    EXPECT_FLOAT_EQ(c.StableRange, 1.0f);
    EXPECT_FLOAT_EQ(c.HeatVolumeChg, 1.0f);
}

// The three runs take SimP..Alpha from group Set when their object is made.
TEST_F(StoreDefaults, RunResultsTakeControllerValuesAtCreation) {
    ASSERT_TRUE(S().SetP(12.5f));
    ASSERT_TRUE(S().SetAlpha(0.4f));
    // MemRun and BasRun are made anew here and so pick up 12.5 and 0.4. NowRun is not reset; this
    // test first reaches it in the loop, after the setters. Touching it earlier could leave it
    // with the old values.
    S().ResetStoredRuns();
    for (const CSimRun* run : {&S().MemRun(), &S().BasRun(), &P().NowRun()}) {
        SCOPED_TRACE(run->Prefix());
        const SimResult& r = run->GetResult();
        EXPECT_DOUBLE_EQ(r.SimP, 12.5);
        EXPECT_DOUBLE_EQ(r.SimI, 233.0);
        EXPECT_DOUBLE_EQ(r.SimD, 40.0);
        // The float is widened, not rounded again: 0.4f becomes about 0.400000006, which a
        // comparison with the double 0.4 would reject. 12.5 is exact in both types.
        EXPECT_DOUBLE_EQ(r.Alpha, static_cast<double>(0.4f));
        EXPECT_EQ(r.AdjustTime, 0.0f);
        EXPECT_EQ(r.ChgSPTime, 0.0);
    }
}

TEST_F(StoreDefaults, AccessorsReturnTheSameObjectUntilDeleted) {
    CSettingData* first = GetSettingData();
    EXPECT_EQ(first, GetSettingData());
    ASSERT_TRUE(first->SetP(20.0f));
    DeleteSettingData();
    // The value is checked rather than the address, because a new object may be placed where the
    // deleted one was. `first` dangles from here on.
    EXPECT_FLOAT_EQ(GetSettingData()->GetP(), 8.0f);
}

// Resets restore exactly their own group and nothing else.
TEST_F(StoreDefaults, ModelDataResetKeepsModelParam) {
    ASSERT_TRUE(P().SetTr(0.2));
    // Zero is an accepted width and differs from the default 10, so a reset that reached this
    // group would show.
    ASSERT_TRUE(P().SetSampling_Width(0.0));
    ASSERT_TRUE(P().SetLag_High(50.0));
    ASSERT_TRUE(P().SetOffset(10.0f));
    ASSERT_TRUE(P().LogData().SetRecord(0, "00:00:00.00", 1, 2, 3));
    ASSERT_TRUE(P().LogData().SetCount(1));
    ASSERT_TRUE(P().Data1().SetRow(5, {1, 2, 3, 4}));
    ASSERT_TRUE(P().Data1().SetCount(6));
    ASSERT_TRUE(P().SetE(0, "WMGain"));
    P().SetG(3.0);
    P().SetModelRunFlg(false);

    P().ResetModelData();

    EXPECT_DOUBLE_EQ(P().GetTr(), 0.2);
    EXPECT_DOUBLE_EQ(P().GetSampling_Width(), 0.0);
    // Back to its default of 100, not to zero: the reset restores defaults rather than clearing
    // memory.
    EXPECT_DOUBLE_EQ(P().GetLag_High(), 100.0);
    EXPECT_EQ(P().GetOffset(), 0.0f);
    EXPECT_EQ(P().LogData().GetCount(), 0);
    EXPECT_EQ(P().Data1().GetCount(), 0);
    // Row 5 is read although the count is now 0, to prove that the stored rows are cleared as well
    // and cannot reappear when the count grows again.
    EXPECT_EQ(P().Data1().Rows()[5].PV, 0.0);
    EXPECT_EQ(P().GetE(0), "");
    EXPECT_EQ(P().GetG(), 0.0);
    EXPECT_TRUE(P().GetModelRunFlg());
}

TEST_F(StoreDefaults, DerivedModelResetKeepsLogAndData1) {
    ASSERT_TRUE(P().Data1().SetRow(0, {1, 2, 3, 4}));
    ASSERT_TRUE(P().Data1().SetCount(1));
    ASSERT_TRUE(P().Data2().SetRow(0, {1, 2, 3, 4}));
    ASSERT_TRUE(P().Data2().SetCount(1));
    // Data3 gets a row but no count, so its reset can only be seen in the row's content.
    ASSERT_TRUE(P().Data3().SetRow(0, {1, 2, 3, 4}));
    ASSERT_TRUE(P().SetDelta_t(2.0));
    ASSERT_TRUE(P().SetD(4.5));
    P().SetErr_Average(0.3);
    P().SetG(2.0);
    ASSERT_TRUE(P().SetE(4, "WMError"));

    P().ResetDerivedModel();

    EXPECT_EQ(P().Data1().GetCount(), 1);
    EXPECT_EQ(P().Data2().GetCount(), 0);
    EXPECT_EQ(P().Data2().Rows()[0].PV, 0.0);
    EXPECT_EQ(P().Data3().Rows()[0].PV, 0.0);
    EXPECT_EQ(P().GetDelta_t(), 0.0);
    EXPECT_EQ(P().GetD(), 0.0);
    EXPECT_EQ(P().GetErr_Average(), 0.0);
    EXPECT_EQ(P().GetE(4), "");
    EXPECT_EQ(P().GetG(), 2.0);   // not part of the derived reset
}

TEST_F(StoreDefaults, SettingsAndGraphAndRunResets) {
    ASSERT_TRUE(S().SetP(50.0f));
    ASSERT_TRUE(S().SetEV(3, 7));
    S().SetTC_Type("Q7AR-P");
    S().SetGraphMVMax(50.0f);
    S().SetIsDispD(true);
    ASSERT_TRUE(P().NowRun().SetStableRange(5.0f));
    ASSERT_TRUE(P().NowRun().SetCount(3));
    ASSERT_TRUE(S().MemRun().SetCount(7));

    // The settings must be reset before the stored runs, which copy P when remade: in the reverse
    // order MemRun would take SimP = 50 instead of the 8 checked at the end.
    S().ResetSettings();
    S().ResetSimGraph();
    P().ResetCurrentRun();
    S().ResetStoredRuns();

    EXPECT_FLOAT_EQ(S().GetP(), 8.0f);
    EXPECT_EQ(S().GetEV(3), 0);
    EXPECT_EQ(S().GetTC_Type(), "");
    EXPECT_FLOAT_EQ(S().GetGraphMVMax(), 100.0f);
    EXPECT_FALSE(S().GetIsDispD());
    EXPECT_FLOAT_EQ(P().NowRun().GetConditions().StableRange, 1.0f);
    EXPECT_EQ(P().NowRun().GetCount(), 0);
    EXPECT_EQ(S().MemRun().GetCount(), 0);
    EXPECT_DOUBLE_EQ(S().MemRun().GetResult().SimP, 8.0);
}

}  // namespace
