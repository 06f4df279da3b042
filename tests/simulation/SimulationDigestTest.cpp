// Every bit of a simulation's output, compared with digests recorded from
// the engine as it stood before any speed work: a change of evaluation
// order, of a conversion or of a skipped step shows up as another digest.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "simulation/PIDController.h"
#include "simulation/PIDSimulation.h"
#include "tests/simulation/SimulationFixture.h"

namespace {

// FNV-1a over raw bytes: the rows exactly as stored, then the count and the
// two figures the engine computes.
class Digest {
public:
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_Hash ^= p[i];
            m_Hash *= 0x100000001b3ull;
        }
    }
    std::uint64_t Value() const { return m_Hash; }

private:
    std::uint64_t m_Hash = 0xcbf29ce484222325ull;
};

struct DigestCase {
    const char* name;
    // Model: two lags (p1, p2) with gain 2 degC/% above ambient, or a
    // third-order variant when `third` is set.
    double dt;
    double deadTime;
    bool third;
    double sp0, sp1, chgSPTime;
    double p, i, d, alpha;
    double endTime;
    // Conditions beyond the defaults.
    bool easy;
    float rampUp, rampDown;
    int rampUnit;
    float rateLimit;
    float mvUpper, mvLower;
    float manualReset;
    float stepVal, stepStart, stepEnd;
    float heatFactor;
    std::uint64_t expected;
};

void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

class SimulationDigest : public SimulationTest, public ::testing::WithParamInterface<DigestCase> {};

// Guards against any change of a simulated value, row count or figure.
TEST_P(SimulationDigest, OutputBitsStayTheSame) {
    const DigestCase& c = GetParam();
    if (c.third) {
        SetModel({1.2, -0.31, 0.03}, {0.021, 0.013, 0.004}, 0.85, c.dt, c.deadTime, 22.5);
    } else {
        const double p1 = 0.95;
        const double p2 = 0.90;
        const double sumB = 2.0 * (1.0 - (p1 + p2) + p1 * p2);
        SetModel({p1 + p2, -p1 * p2}, {sumB / 2, sumB / 2}, 25.0 * (1.0 - (p1 + p2) + p1 * p2), c.dt, c.deadTime,
                 25.0);
    }
    SetRun(c.sp0, c.sp1, c.chgSPTime, c.p, c.i, c.d, c.alpha);
    CSimRun& run = P().NowRun();
    run.SetEasySim(c.easy);
    ASSERT_TRUE(run.SetSPRampUpVal(c.rampUp));
    ASSERT_TRUE(run.SetSPRampDownVal(c.rampDown));
    ASSERT_TRUE(run.SetSPRampTmUnit(c.rampUnit));
    ASSERT_TRUE(P().SetMV_Change_Rate_Limit(c.rateLimit));
    ASSERT_TRUE(run.SetMVUpperLimit(c.mvUpper));
    ASSERT_TRUE(run.SetMVLowerLimit(c.mvLower));
    ASSERT_TRUE(P().SetManual_Reset_Value(c.manualReset));
    ASSERT_TRUE(run.SetStepVal(c.stepVal));
    ASSERT_TRUE(run.SetStepStartTime(c.stepStart));
    ASSERT_TRUE(run.SetStepEndTime(c.stepEnd));
    ASSERT_TRUE(run.SetHeatVolumeChg(c.heatFactor));

    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(controller, c.endTime));

    Digest digest;
    const long count = run.GetCount();
    digest.Add(run.Rows(), sizeof(SeriesRow) * static_cast<size_t>(count));
    digest.Add(&count, sizeof count);
    const SimResult& r = run.GetResult();
    digest.Add(&r.MVTotalVal, sizeof r.MVTotalVal);
    digest.Add(&r.OverShoot, sizeof r.OverShoot);
    EXPECT_EQ(digest.Value(), c.expected) << std::hex << "0x" << digest.Value();
}

// name, dt, L, third, sp0, sp1, chg, P, I, D, alpha, end, easy, rampUp, rampDown, unit, rate, upper,
// lower, manual, step, start, end, heat, digest
INSTANTIATE_TEST_SUITE_P(
    Runs, SimulationDigest,
    ::testing::Values(
        DigestCase{"FullRunAtCapacity", 1.0, 3.5, false, 25, 150, 10, 60, 40, 8, 0.4, 59999, false, 0, -1, 1, 0,
                   100, 0, 50, 0, 0, 99999, 1, 0x82a622c4a802d4f6ull},
        DigestCase{"SimpleSimulation", 1.0, 3.5, false, 25, 150, 10, 60, 40, 8, 0.4, 5000, true, 0, -1, 1, 0, 100,
                   0, 50, 0, 0, 99999, 1, 0x12bbf95448d452d0ull},
        DigestCase{"SettledFromTheStart", 1.0, 3.5, false, 25, 25, 0, 60, 40, 8, 0.4, 8000, false, 0, -1, 1, 0,
                   100, 0, 50, 0, 0, 99999, 1, 0x639765a2206456d8ull},
        DigestCase{"RampUpPerMinute", 1.0, 3.5, false, 25, 150, 30, 20, 120, 30, 0.65, 4000, false, 30, -1, 1, 0,
                   100, 0, 50, 0, 0, 99999, 1, 0xa44cc81d9b716749ull},
        DigestCase{"FallAtRiseRatePerSecond", 1.0, 3.5, false, 150, 60, 20, 20, 120, 30, 0.65, 3000, false, 0.5,
                   -1, 0, 0, 100, 0, 50, 0, 0, 99999, 1, 0xe59d61b02542cff6ull},
        DigestCase{"FallOwnRatePerHour", 2.0, 5.0, false, 150, 60, 20, 20, 120, 30, 0.0, 3000, false, 10, 900, 2,
                   0, 100, 0, 50, 0, 0, 99999, 1, 0x84c0736c8ce45c81ull},
        DigestCase{"ChangeRateAndLimits", 1.0, 3.5, false, 25, 150, 10, 5, 30, 10, 1.0, 3000, false, 0, -1, 1, 2.5,
                   80, 5, 50, 0, 0, 99999, 1, 0x384d6e366367bab5ull},
        DigestCase{"ManualReset", 1.0, 3.5, false, 25, 150, 10, 40, 0, 0, 0.4, 3000, false, 0, -1, 1, 0, 100, 0,
                   30, 0, 0, 99999, 1, 0xe7a7607475f815d1ull},
        DigestCase{"DisturbanceAndHeaterFactor", 1.0, 3.5, false, 25, 150, 10, 60, 40, 8, 0.4, 3000, false, 0, -1,
                   1, 0, 100, 0, 50, -20, 500, 900, 1.5, 0x3cb702b8e620e120ull},
        DigestCase{"DeadTimeWholeSamples", 2.0, 4.0, true, 22.5, 120, 6, 15, 80, 20, 0.4, 3000, false, 0, -1, 1, 0,
                   100, 0, 50, 0, 0, 99999, 1, 0x1e750a346652c29bull},
        DigestCase{"SubStepShiftRoundsUp", 1.0, 2.98, true, 22.5, 120, 6, 15, 80, 20, 0.4, 3000, false, 0, -1, 1,
                   0, 100, 0, 50, 0, 0, 99999, 1, 0xd5bff72bfe16687dull},
        DigestCase{"UnevenPeriod", 2.7, 7.3, true, 22.5, 120, 6, 15, 80, 20, 0.4, 6000, false, 0, -1, 1, 0, 100, 0,
                   50, 0, 0, 99999, 1, 0xaeed15050fca8405ull},
        DigestCase{"FastSampling", 0.5, 1.3, false, 25, 150, 10, 60, 40, 8, 0.4, 3000, false, 0, -1, 1, 0, 100, 0,
                   50, 0, 0, 99999, 1, 0x1633e8a4f75c0d99ull}),
    [](const ::testing::TestParamInfo<DigestCase>& param) { return std::string(param.param.name); });

}  // namespace
