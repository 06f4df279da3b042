#include <gtest/gtest.h>

#include <cmath>

#include "identification/CreateModel.h"
#include "identification/SeriesPrep.h"
#include "tests/identification/IdentFixture.h"
#include "tests/identification/SyntheticLog.h"

namespace {

class CreateModelRun : public IdentTest {
protected:
    bool Identify(const FopdtLog& log) {
        log.Fill(P().LogData());
        if (!ReSample1(W())) return false;
        return CreateModel(W());
    }
    void ExpectNoCodes() {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(P().GetE(i), "") << i;
    }
};

// A first-order-plus-dead-time process (gain 200, time constant 100 s, dead
// time 30.5 s, logged every second with noise) is identified: small
// free-run error, dead time within one sub-step, gain within 2 %.
TEST_F(CreateModelRun, IdentifiesFirstOrderPlusDeadTime) {
    FopdtLog log;
    log.timeConstant = 100.0;
    log.deadTime = 30.5;
    log.noise = 0.02;
    P().SetSampling_Width(1.0);
    P().SetInput_Num(2);
    P().SetOutput_Num(2);
    P().SetTmDivNum(1);   // one sub-step per sample: the sampled process has an exact model at 30 s
    ASSERT_TRUE(Identify(log));
    ExpectNoCodes();
    EXPECT_EQ(P().GetDelta_t(), 1.0);
    EXPECT_LE(std::fabs(P().GetD() - log.deadTime), 1.0) << P().GetD();
    EXPECT_NEAR(P().GetG(), 200.0, 4.0);
    EXPECT_LT(P().GetErr_Average(), 0.05);
    EXPECT_NEAR(P().GetModelOffset(), 25.0, 1.0);
    EXPECT_EQ(P().GetModelProgress(), 100);
    // Data2 is the prepared series and Data3 the model's answer to it.
    const long n = P().Data2().GetCount();
    ASSERT_GT(n, 500);
    EXPECT_NEAR(P().Data3().Rows()[n - 1].PV, P().Data2().Rows()[n - 1].PV, 0.5);
}

// With the default constants (Delta_t 10 s, three a and three b terms) the
// gain and the response are still right; the range is chosen automatically.
TEST_F(CreateModelRun, DefaultConstantsIdentifyGain) {
    FopdtLog log;
    log.noise = 0.05;
    ASSERT_TRUE(Identify(log));
    ExpectNoCodes();
    EXPECT_EQ(P().GetDelta_t(), 10.0);
    EXPECT_NEAR(P().GetG(), 200.0, 4.0);
    EXPECT_LT(P().GetErr_Average(), 0.1);
    EXPECT_GE(P().GetD(), 0.0);
    EXPECT_LT(P().GetD(), W().Scope().Lmax);
    EXPECT_EQ(P().GetModel_Range_Start(), 0);
    EXPECT_EQ(P().GetModel_Range_End(), 1999);
    EXPECT_EQ(P().Data2().GetCount(), 200);
    // The 63.2 % point of the final value (not of the rise): 264 s for these figures.
    EXPECT_NEAR(P().GetF(), 264.0, 20.0);
}

// With Sampling_Width 0 the period is one of the trial periods.
TEST_F(CreateModelRun, TrialPeriodsChooseDeltaT) {
    FopdtLog log;
    log.noise = 0.05;
    P().SetSampling_Width(0.0);
    ASSERT_TRUE(Identify(log));
    const double dt = P().GetDelta_t();
    const double cap = 0.1 * W().Scope().RiseTime;   // ktmax * tr, below delta_tmax
    EXPECT_TRUE(dt == 1.0 || dt == 10.0 || std::fabs(dt - cap) < 1e-9) << dt;
    EXPECT_NEAR(P().GetG(), 200.0, 4.0);
}

// A range given by the user is used unchanged.
TEST_F(CreateModelRun, UserRangeIsUsed) {
    FopdtLog log;
    P().SetModel_Create_End(2000);
    ASSERT_TRUE(P().SetModel_Range_Start(50));
    ASSERT_TRUE(P().SetModel_Range_End(1500));
    ASSERT_TRUE(Identify(log));
    EXPECT_EQ(W().Scope().StartIndex, 50);
    EXPECT_EQ(W().Scope().EndIndex, 1500);
    EXPECT_EQ(P().GetModel_Range_Start(), 50);
    EXPECT_EQ(P().GetModel_Create_Max(), 1999);   // min(TotalTime, 1500 + 0.5 * 1450)
}

// Clearing RunFlg ends the run with "EMSoft" and progress 100.
TEST_F(CreateModelRun, ClearedRunFlagEndsWithSoftError) {
    FopdtLog log;
    P().SetModelRunFlg(false);
    EXPECT_FALSE(Identify(log));
    EXPECT_EQ(P().GetE(0), "EMSoft");
    EXPECT_EQ(W().Failure(), ModelFailure::kCancelled);
    EXPECT_EQ(P().GetModelProgress(), 100);
}

// Failures end with "EMSoft" in slot 0 and progress 100: no step at all,
// and an MV of 0 throughout (every fit singular).
TEST_F(CreateModelRun, FailuresEndWithSoftError) {
    FopdtLog flat;
    flat.spAfter = flat.spBefore;
    flat.mvAfter = flat.mvBefore = 10.0;
    EXPECT_FALSE(Identify(flat));
    EXPECT_EQ(P().GetE(0), "EMSoft");
    EXPECT_EQ(P().GetModelProgress(), 100);
    EXPECT_EQ(W().Failure(), ModelFailure::kNoStep);

    FopdtLog noMv;
    noMv.mvAfter = 0.0;
    noMv.gain = 0.0;
    P().SetModel_Create_Start(0);
    P().SetModel_Range_Start(0);
    P().SetModel_Range_End(0);
    noMv.Fill(P().LogData());
    ASSERT_TRUE(ReSample1(W()));
    // A PV that rises without MV: the rise time exists, every fit is singular.
    for (long i = 100; i < 2000; ++i) P().Data1().Rows()[i].PV = 25.0 + (i - 100) * 0.05;
    EXPECT_FALSE(CreateModel(W()));
    EXPECT_EQ(P().GetE(0), "EMSoft");
    EXPECT_EQ(W().Failure(), ModelFailure::kNoFit);
}

// Each way a step response can be unusable gives its own reason; a good
// log gives none, and a run after a failed one does not keep the old reason.
TEST_F(CreateModelRun, FailureNamesItsReason) {
    FopdtLog good;
    FopdtLog flat;   // neither SP nor MV changes
    flat.spAfter = flat.spBefore;
    flat.mvAfter = flat.mvBefore = 10.0;
    FopdtLog mvAtStart;   // MV rises from 0 at the second sample: no baseline
    mvAtStart.spAfter = mvAtStart.spBefore;
    mvAtStart.stepTime = 1.0;
    FopdtLog noRise;   // the SP steps but the PV never moves
    noRise.gain = 0.0;
    FopdtLog oneRow;
    oneRow.rows = 1;
    const struct {
        const char* name;
        const FopdtLog& log;
        ModelFailure reason;
    } cases[] = {
        {"flat", flat, ModelFailure::kNoStep},
        {"good", good, ModelFailure::kNone},
        {"MV step at the start", mvAtStart, ModelFailure::kStepAtStart},
        {"no rise", noRise, ModelFailure::kNoRise},
        {"one row", oneRow, ModelFailure::kTooFewRows},
    };
    for (const auto& c : cases) {
        P().SetModel_Range_Start(0);
        P().SetModel_Range_End(0);
        P().SetModelRunFlg(true);
        const bool ok = Identify(c.log);
        EXPECT_EQ(ok, c.reason == ModelFailure::kNone) << c.name;
        EXPECT_EQ(W().Failure(), c.reason) << c.name;
        EXPECT_EQ(ModelFailureText(c.reason)[0] == '\0', c.reason == ModelFailure::kNone) << c.name;
    }
}

// A run starts by clearing the previous model; Data1 read from a project
// (scope empty) takes its grid period and span from the rows.
TEST_F(CreateModelRun, ReRunFromStoredData1) {
    FopdtLog log;
    ASSERT_TRUE(Identify(log));
    const double g = P().GetG();
    CModelWork fresh;   // a new page: scope all zero, Data1 as read from Data1.csv
    P().SetE(3, "WMError");
    ASSERT_TRUE(CreateModel(fresh));
    EXPECT_EQ(fresh.Scope().DeltaT, 1.0f);
    EXPECT_EQ(fresh.Scope().TotalTime, 1999.0f);
    EXPECT_EQ(P().GetE(3), "");
    EXPECT_DOUBLE_EQ(P().GetG(), g);
}

}  // namespace
