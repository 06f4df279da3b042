/*
 * Checks how ParseFaultSpec turns a comma-separated text into a FaultPlan, without an emulator.
 * Accepted specs are parsed one after another into the same plan, so leftovers from an earlier one
 * would show. Malformed specs must return false, give an error text and leave the plan alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "comm/emulator/FaultPlan.h"

using namespace varnex::emu;

namespace {

// Guards against a fault SPEC read into the wrong fields (the help text promises these forms).
TEST(FaultPlan, ParsesEveryForm) {
    FaultPlan p;
    std::string error;
    ASSERT_TRUE(ParseFaultSpec("drop=5, corrupt=7,split=3,splitgap=40,delay=1500:4,garbage=2:9,"
                               "silent=60000:10000,badmodel,onoff,heatcool,direct,st,event,analog",
                               p, error))
        << error;
    EXPECT_EQ(p.dropEvery, 5);
    EXPECT_EQ(p.corruptEvery, 7);
    EXPECT_EQ(p.splitPieces, 3);
    EXPECT_FALSE(p.splitAtEtx);
    EXPECT_EQ(p.splitGapMs, 40);
    EXPECT_EQ(p.delayMs, 1500);
    EXPECT_EQ(p.delayEvery, 4);
    EXPECT_EQ(p.garbageEvery, 2);
    EXPECT_EQ(p.garbageBytes, 9);
    EXPECT_EQ(p.silentFromMs, 60000);
    EXPECT_EQ(p.silentForMs, 10000);
    EXPECT_TRUE(p.badModel && p.onOff && p.heatCool && p.directAction && p.stOn && p.eventAssigned &&
                p.analogInput);

    // p still holds the first spec, with dropEvery 5. Forms without a second number get defaults:
    // delay=300 gives delayEvery 1, silent=0 gives silentForMs -1.
    ASSERT_TRUE(ParseFaultSpec("split=etx,delay=300,garbage=3,silent=0", p, error)) << error;
    EXPECT_TRUE(p.splitAtEtx);
    EXPECT_EQ(p.delayEvery, 1);
    EXPECT_EQ(p.garbageBytes, 4);
    EXPECT_EQ(p.silentFromMs, 0);
    EXPECT_EQ(p.silentForMs, -1);
    EXPECT_EQ(p.dropEvery, 0);   // starts from defaults

    // 0 is a real time here, so a time not asked for is -1: swap=0 yields 0, the absent silent
    // yields -1.
    ASSERT_TRUE(ParseFaultSpec("restart=2500,swap=0", p, error)) << error;
    EXPECT_EQ(p.restartAtMs, 2500);
    EXPECT_EQ(p.swapAtMs, 0);
    EXPECT_EQ(p.silentFromMs, -1);
    EXPECT_TRUE(p.HasLineFaults());

    ASSERT_TRUE(ParseFaultSpec("", p, error));
    EXPECT_FALSE(p.HasLineFaults());
    EXPECT_EQ(p.restartAtMs, -1);
    EXPECT_EQ(p.swapAtMs, -1);
}

// Guards against a mistyped SPEC silently running without the fault the user asked for.
TEST(FaultPlan, RefusesBadItemsAndKeepsThePlan) {
    const char* bad[] = {"drop",      "drop=0",     "drop=-2",   "corrupt=x", "split=1",     "split=17",
                         "split=abc", "delay=0",    "delay=10:", "garbage=2:0", "silent=5:0", "badmodel=1",
                         "flood=3",   "drop=3,,x",  "delay=1e3", "splitgap=-1", "restart",   "swap=x",
                         "restart=-1"};
    for (const char* spec : bad) {
        FaultPlan p;
        // 42 is not the default 0, so the check below catches a plan that was reset as well as one
        // partly filled, say by the good first item of "drop=3,,x".
        p.dropEvery = 42;
        std::string error;
        EXPECT_FALSE(ParseFaultSpec(spec, p, error)) << spec;
        EXPECT_FALSE(error.empty()) << spec;
        EXPECT_EQ(p.dropEvery, 42) << spec;
    }
}

}  // namespace
