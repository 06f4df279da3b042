#include <gtest/gtest.h>

#include <cmath>

#include "identification/ModelJudge.h"
#include "tests/identification/IdentFixture.h"

namespace {

class Judge : public IdentTest {
protected:
    void SetModel(double a1, double a2, double a3, double b1, double b2, double b3, double c) {
        ModelCoefficients m;
        m.A = {a1, a2, a3, 0.0, 0.0};
        m.B = {b1, b2, b3, 0.0, 0.0};
        m.C = c;
        P().SetModelCoefficients(m);
    }
    const std::array<std::string, 5>& Codes() { return W().ResultCode(); }
};

// a1 + a2 + a3 = 1 exactly is unstable: "EMUnstable" in slot 0, success,
// and G and F keep their earlier values.
TEST_F(Judge, SumOfAOfOneIsUnstable) {
    SetModel(0.5, 0.25, 0.25, 0.1, 0.0, 0.0, 1.0);
    P().SetG(3.0);
    P().SetF(4.0);
    EXPECT_TRUE(MdlCreateResJudge(W()));
    EXPECT_EQ(Codes()[0], "EMUnstable");
    EXPECT_EQ(W().Failure(), ModelFailure::kUnstableModel);
    EXPECT_EQ(Codes()[1], "");
    EXPECT_EQ(P().GetG(), 3.0);
    EXPECT_EQ(P().GetF(), 4.0);
    EXPECT_TRUE(JudgeResultCodes(Codes()).error);
}

// Gain, offset and time constant of a first-order model; with Delta_t 2 s
// and the 63.2 % crossing at sample 37, F = 74 s.
TEST_F(Judge, FiguresOfAFirstOrderModel) {
    const double rho = std::exp(std::log(0.368) / 37.5);
    SetModel(rho, 0.0, 0.0, 0.01, 0.0, 0.0, 0.0);
    P().SetDelta_t(2.0);
    W().Scope().StepHeight = 10.0;
    EXPECT_TRUE(MdlCreateResJudge(W()));
    EXPECT_DOUBLE_EQ(P().GetG(), 0.01 * 100.0 / (1.0 - rho));
    EXPECT_EQ(P().GetModelOffset(), 0.0);
    EXPECT_EQ(P().GetF(), 74.0);
    EXPECT_LT(W().StepResponse()[36], 0.632 * P().GetG());
    EXPECT_GE(W().StepResponse()[37], 0.632 * P().GetG());
    for (const auto& code : Codes()) EXPECT_EQ(code, "");
}

// The threshold is 63.2 % of the final value itself, not of the rise from
// the offset: with an offset the crossing comes earlier.
TEST_F(Judge, ThresholdIsOfTheFinalValueItself) {
    const double rho = 0.9;
    SetModel(rho, 0.0, 0.0, 0.01, 0.0, 0.0, 5.0);   // offset 50, gain 10
    P().SetDelta_t(1.0);
    P().SetF(-1.0);
    EXPECT_TRUE(MdlCreateResJudge(W()));
    EXPECT_DOUBLE_EQ(P().GetModelOffset(), 50.0);
    EXPECT_DOUBLE_EQ(P().GetG(), 10.0);
    EXPECT_EQ(P().GetF(), 0.0);   // 50 already exceeds 0.632 * 60
}

// Warnings go into consecutive slots in a fixed order.
TEST_F(Judge, WarningsInOrderFromSlotZero) {
    const struct {
        double b1, c, errAverage, stepHeight;
        std::vector<std::string> codes;
    } cases[] = {
        {0.0, 1.0, 1.0, 5.0, {"WMGain"}},                          // b sum 0: gain 0
        {0.01, -0.5, 1.0, 5.0, {"WMOffset"}},                      // offset -5
        {0.01, 1.0, 12.0, 5.0, {"WMError"}},                       // 12 > 10
        {0.0, 1.0, 12.0, 5.0, {"WMGain", "WMError"}},
        {0.01, -0.5, 12.0, 50.0, {"WMGain", "WMOffset", "WMError"}},
    };
    for (const auto& c : cases) {
        for (auto& code : W().ResultCode()) code.clear();
        SetModel(0.9, 0.0, 0.0, c.b1, 0.0, 0.0, c.c);
        P().SetDelta_t(1.0);
        P().SetErr_Average(c.errAverage);
        W().Scope().StepHeight = c.stepHeight;
        ASSERT_TRUE(MdlCreateResJudge(W()));
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(Codes()[i], i < c.codes.size() ? c.codes[i] : "") << "slot " << i;
        }
    }
}

// A response that stays below 63.2 % for more than 60000 s warns "WMTconst".
TEST_F(Judge, SlowResponseWarnsTimeConstant) {
    SetModel(0.99999, 0.0, 0.0, 0.001, 0.0, 0.0, 0.0);
    P().SetDelta_t(10.0);
    P().SetF(-1.0);
    EXPECT_TRUE(MdlCreateResJudge(W()));
    EXPECT_EQ(Codes()[0], "WMTconst");
    EXPECT_EQ(P().GetF(), -1.0);
}

// An offset outside -300..1000 fails the judgement with "EMSoft".
TEST_F(Judge, OffsetOutOfRangeFails) {
    SetModel(0.9, 0.0, 0.0, 0.01, 0.0, 0.0, 200.0);   // offset 2000
    EXPECT_FALSE(MdlCreateResJudge(W()));
    EXPECT_EQ(Codes()[0], "EMSoft");
    EXPECT_EQ(W().Failure(), ModelFailure::kOffsetOutOfRange);
    W().ClearFailure();
    SetModel(0.9, 0.0, 0.0, 0.01, 0.0, 0.0, -30.1);   // offset -301
    EXPECT_FALSE(MdlCreateResJudge(W()));
    EXPECT_EQ(W().Failure(), ModelFailure::kOffsetOutOfRange);
}

// The page is told of errors (23001) and of "WMError" (23000) only.
TEST(ResultCodes, PageVerdict) {
    EXPECT_FALSE(JudgeResultCodes({"WMGain", "WMOffset", "WMTconst", "", ""}).warning);
    const ModelVerdict w = JudgeResultCodes({"WMGain", "WMError", "", "", ""});
    EXPECT_TRUE(w.warning);
    EXPECT_FALSE(w.error);
    const ModelVerdict e = JudgeResultCodes({"EMSoft", "", "", "", ""});
    EXPECT_TRUE(e.error);
    EXPECT_TRUE(e.softError);
}

}  // namespace
