#include "tuning/PageGate.h"

#include <gtest/gtest.h>

using varnex::tuning::CPageGate;

// Grey tabs follow the highest page and the lock; the logging tab stays
// black while a run holds the lock (the run's own page).
TEST(PageGate, TabGreyFollowsHighestPageAndLock) {
    struct Case {
        int highest;
        bool lock;
        bool grey[4];
    };
    const Case cases[] = {
        {0, false, {false, true, true, true}},
        {1, false, {false, false, true, true}},
        {1, true, {true, false, true, true}},
        {2, false, {false, false, false, true}},
        {3, false, {false, false, false, false}},
        {3, true, {true, false, true, true}},
    };
    for (const Case& c : cases) {
        CPageGate gate;
        gate.SetHighestPage(c.highest);
        gate.SetLock(c.lock);
        for (int page = 0; page < 4; ++page) {
            EXPECT_EQ(gate.TabGrey(page), c.grey[page]) << "highest " << c.highest << " lock " << c.lock << " page " << page;
        }
    }
}

// A click on a tab above the highest page or during a run is refused.
TEST(PageGate, MayEnterOnlyUpToHighestAndUnlocked) {
    CPageGate gate;
    gate.SetHighestPage(1);
    EXPECT_TRUE(gate.MayEnter(1));
    EXPECT_FALSE(gate.MayEnter(2));
    gate.SetLock(true);
    EXPECT_FALSE(gate.MayEnter(0));
    EXPECT_FALSE(gate.MayEnter(1));
}

// Raising never lowers; setting clamps to the four pages.
TEST(PageGate, RaiseNeverLowersAndSetClamps) {
    CPageGate gate;
    gate.SetHighestPage(3);
    gate.RaiseHighestPage(1);
    EXPECT_EQ(gate.HighestPage(), 3);
    gate.SetHighestPage(9);
    EXPECT_EQ(gate.HighestPage(), 3);
    gate.SetHighestPage(-2);
    EXPECT_EQ(gate.HighestPage(), 0);
    gate.RaiseHighestPage(2);
    EXPECT_EQ(gate.HighestPage(), 2);
    gate.SetLock(true);
    gate.Reset();
    EXPECT_EQ(gate.HighestPage(), 0);
    EXPECT_FALSE(gate.Locked());
}
