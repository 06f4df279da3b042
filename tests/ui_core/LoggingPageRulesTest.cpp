// The logging page's rules without a window: enabled controls at rest and
// around a run, the reaction to each phase, the message of a failed start,
// the set-point fields, the time bar's size rule, and a loaded log placed on
// the calendar (hours 22, 23, 00, 01 and 24..47; a full table of records).

#include <gtest/gtest.h>

#include <cstdio>

#include "comm/ComService.h"
#include "resources/StringTable.h"
#include "ui/pages/LoggingPageRules.h"

using namespace varnex::logpage;

namespace {

std::int64_t At(int day, int hour, int minute, int second) {
    std::int64_t s = 0;
    EXPECT_TRUE(LocalCalendarSeconds(2014, 1, day, hour, minute, second, s));
    return s;
}

struct IdleCase {
    const char* name;
    bool known;
    double spRising;
    bool at, loaded;
    bool browse, start, inputs, spAt, drop;
};

// Guards against START offered without a controller or with SP_Rising 0,
// Browse offered after the settings were read, and a loaded log that still
// counts once a controller is known.
TEST(LoggingPageControls, IdleState) {
    const IdleCase cases[] = {
        {"no controller", false, 150.0, true, false, true, false, false, false, false},
        {"no controller, log loaded", false, 150.0, true, true, true, false, false, false, false},
        {"controller, SP_Rising 0", true, 0.0, true, false, false, false, true, true, false},
        {"controller, ready", true, 150.0, true, false, false, true, true, true, false},
        {"controller, AT off", true, 150.0, false, false, false, true, true, false, false},
        {"controller after a loaded log", true, 150.0, true, true, false, true, true, true, true},
    };
    for (const IdleCase& c : cases) {
        const IdleState s = IdleControls(c.known, c.spRising, c.at, c.loaded);
        EXPECT_EQ(s.browse, c.browse) << c.name;
        EXPECT_EQ(s.controls.start, c.start) << c.name;
        EXPECT_FALSE(s.controls.stop) << c.name;
        EXPECT_FALSE(s.controls.skip) << c.name;
        EXPECT_EQ(s.controls.atBox, c.inputs) << c.name;
        EXPECT_EQ(s.controls.stopControlBox, c.inputs) << c.name;
        EXPECT_EQ(s.controls.spStart, c.inputs) << c.name;
        EXPECT_EQ(s.controls.spRising, c.inputs) << c.name;
        EXPECT_EQ(s.controls.spAt, c.spAt) << c.name;
        EXPECT_EQ(s.dropLoadedLog, c.drop) << c.name;
    }
}

// Guards against inputs left open during a run or STOP left on after it.
TEST(LoggingPageControls, RunState) {
    const ControlState running = RunControls(false, true);
    EXPECT_FALSE(running.start);
    EXPECT_TRUE(running.stop);
    EXPECT_FALSE(running.skip);
    EXPECT_FALSE(running.atBox || running.stopControlBox || running.spAt || running.spStart || running.spRising);
    const ControlState idle = RunControls(true, false);
    EXPECT_TRUE(idle.start);
    EXPECT_FALSE(idle.stop);
    EXPECT_TRUE(idle.atBox && idle.stopControlBox && idle.spStart && idle.spRising);
    EXPECT_FALSE(idle.spAt);
    EXPECT_TRUE(RunControls(true, true).spAt);
}

struct PhaseCase {
    int phase;
    bool atTicked;
    int label;
    bool modified;
    Toggle skip;
    bool model, stopAt, startRising, end;
};

// Guards against a phase that highlights the wrong label, leaves SKIP in
// the wrong state, misses a writer or the end of the run.
TEST(LoggingPagePhases, ReactionToEachPhase) {
    const PhaseCase cases[] = {
        {0, true, kNoLabel, false, Toggle::kKeep, false, false, false, false},
        {1, true, kLabelAt, true, Toggle::kKeep, false, false, false, false},
        {2, true, kLabelStart, false, Toggle::kOn, false, true, false, false},
        {2, false, kLabelStart, false, Toggle::kOn, false, false, false, false},
        {3, true, kLabelRising, true, Toggle::kOff, false, false, true, false},
        {4, true, kLabelEnd, false, Toggle::kKeep, true, false, false, false},
        {5, true, kLabelEnd, false, Toggle::kKeep, true, false, false, true},
        {6, true, kNoLabel, false, Toggle::kKeep, false, false, false, false},
        {-1, true, kNoLabel, false, Toggle::kKeep, false, false, false, false},
    };
    for (const PhaseCase& c : cases) {
        const PhaseReaction r = ReactionToPhase(c.phase, c.atTicked);
        EXPECT_EQ(r.label, c.label) << c.phase;
        EXPECT_EQ(r.markModified, c.modified) << c.phase;
        EXPECT_EQ(r.skip, c.skip) << c.phase;
        EXPECT_EQ(r.enableModelButton, c.model) << c.phase;
        EXPECT_EQ(r.stopAtWriter, c.stopAt) << c.phase;
        EXPECT_EQ(r.startRisingWriter, c.startRising) << c.phase;
        EXPECT_EQ(r.endRun, c.end) << c.phase;
    }
}

// Guards against a failed start shown with the wrong message.
TEST(LoggingPageMessages, StartFailure) {
    const std::pair<int, int> cases[] = {{-11, 13006}, {-13, 13006}, {-12, 18001}, {-1, 13000},
                                         {-14, 13000}, {-9999, 13000}, {1, 13000}};
    for (const auto& [code, id] : cases) EXPECT_EQ(StartFailureMessage(code), id) << code;
}

struct FieldCase {
    int type, unit, decimals;
    double min, max;
};

// Guards against set points checked against the wrong unit's limits or
// with the wrong count of decimals.
TEST(LoggingPageSetPoints, FieldByInputTypeAndUnit) {
    const FieldCase cases[] = {
        {5, 0, 0, -200.0, 1300.0}, {5, 1, 0, -300.0, 2300.0}, {1, 0, 1, -199.9, 500.0}, {1, 1, 1, -199.9, 900.0},
    };
    for (const FieldCase& c : cases) {
        const SetPointField f = SetPointFieldFor(c.type, c.unit);
        EXPECT_TRUE(f.known);
        EXPECT_EQ(f.decimals, c.decimals) << c.type;
        EXPECT_DOUBLE_EQ(f.min, c.min) << c.type;
        EXPECT_DOUBLE_EQ(f.max, c.max) << c.type;
    }
    const SetPointField none = SetPointFieldFor(25, 0);
    EXPECT_FALSE(none.known);
    EXPECT_GT(none.min, none.max);
    EXPECT_EQ(SetPointText(150.0, 0), "150");
    EXPECT_EQ(SetPointText(-12.7, 0), "-12");
    EXPECT_EQ(SetPointText(12.34, 1), "12.3");
    EXPECT_EQ(SetPointText(0.0, 1), "0.0");
}

// Guards against a resize that loses the live end or pushes a scrolled
// window past either end.
TEST(LoggingPageTimeBar, SizeChangeKeepsTheRightEnd) {
    const auto live = KeepRightEnd(1000, 2000, false, 800, 900);
    EXPECT_EQ(live.leftEdge, 1100.0f);
    EXPECT_FALSE(live.scrolled);
    const auto back = KeepRightEnd(300, 2000, true, 800, 700);
    EXPECT_EQ(back.leftEdge, 400.0f);
    EXPECT_TRUE(back.scrolled);
    const auto wider = KeepRightEnd(50, 2000, true, 800, 900);
    EXPECT_EQ(wider.leftEdge, 0.0f);
    EXPECT_TRUE(wider.scrolled);
    const auto atEnd = KeepRightEnd(1150, 2000, true, 800, 700);
    EXPECT_EQ(atEnd.leftEdge, 1250.0f);
    EXPECT_TRUE(atEnd.scrolled);
    const auto pastEnd = KeepRightEnd(1190, 2000, true, 800, 600);
    EXPECT_EQ(pastEnd.leftEdge, 1390.0f);
    EXPECT_TRUE(pastEnd.scrolled);
    const auto clamped = KeepRightEnd(1200, 2000, true, 700, 500);
    EXPECT_EQ(clamped.leftEdge, 1400.0f);
    EXPECT_TRUE(clamped.scrolled);
    const auto toEnd = KeepRightEnd(1300, 2000, true, 800, 600);
    EXPECT_EQ(toEnd.leftEdge, 1400.0f);
    EXPECT_FALSE(toEnd.scrolled);
}

struct CalendarCase {
    const char* text;
    bool ok;
    int day, hour, minute, second;
};

// Guards against a log past midnight drawn back on the first day, hours
// 24..47 not continued on the second day, and broken times that are kept.
TEST(LoggingPageLogFile, HoursRollOverToTheSecondDay) {
    const std::vector<std::vector<CalendarCase>> logs = {
        {{"22:59:58.00", true, 1, 22, 59, 58},
         {"23:00:00.50", true, 1, 23, 0, 0},
         {"00:00:01.99", true, 2, 0, 0, 1},
         {"01:30:00.00", true, 2, 1, 30, 0},
         {"01:29:00.00", true, 2, 1, 29, 0}},
        {{"22:00:00.00", true, 1, 22, 0, 0},
         {"23:59:59.00", true, 1, 23, 59, 59},
         {"24:00:00.00", true, 2, 0, 0, 0},
         {"25:10:00.00", true, 2, 1, 10, 0},
         {"47:59:59.00", true, 2, 23, 59, 59}},
        {{"9:05:03.04", true, 1, 9, 5, 3},
         {"10:61:00.00", false, 0, 0, 0, 0},
         {"10:00", false, 0, 0, 0, 0},
         {"ab:00:00.00", false, 0, 0, 0, 0},
         {"10:00:00x", false, 0, 0, 0, 0},
         {"48:00:00.00", false, 0, 0, 0, 0},
         {"10:00:05", true, 1, 10, 0, 5}},
        {{"24:00:00.00", false, 0, 0, 0, 0}, {"23:00:00.00", true, 1, 23, 0, 0}},
    };
    for (const auto& log : logs) {
        CLogCalendar calendar;
        for (const CalendarCase& c : log) {
            std::int64_t seconds = 0;
            EXPECT_EQ(calendar.Place(c.text, seconds), c.ok) << c.text;
            if (c.ok) {
                EXPECT_EQ(seconds, At(c.day, c.hour, c.minute, c.second)) << c.text;
            }
        }
    }
}

// Guards against a full table of records (60000, past midnight) cut short,
// and a broken record that stops the display instead of being skipped.
TEST(LoggingPageLogFile, FullLogIsShownOnTheCalendar) {
    static CLogSeries log;   // 60000 rows: too large for the stack
    log.Clear();
    char text[32];
    for (long i = 0; i < kSeriesCapacity; ++i) {
        const long t = 10 * 3600 + i;
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.00", t / 3600, t / 60 % 60, t % 60);
        ASSERT_TRUE(log.SetRecord(i, text, 20.0 + i * 0.001, 50.0, 100.0));
    }
    ASSERT_TRUE(log.SetCount(kSeriesCapacity));
    CLoggingDisplay display;
    display.Append(1, 2, 3, 4);   // replaced
    const LogDisplayResult r = ShowLogRecords(log, display);
    EXPECT_EQ(r.shown, kSeriesCapacity);
    EXPECT_EQ(r.skipped, 0);
    EXPECT_EQ(r.firstTime, At(1, 10, 0, 0));
    EXPECT_EQ(r.lastTime, At(2, 2, 39, 59));   // 10:00:00 + 59999 s, written as 26:39:59
    display.Read([&](const DisplaySeriesData& d) {
        ASSERT_EQ(d.Count(), static_cast<size_t>(kSeriesCapacity));
        EXPECT_EQ(d.time[1] - d.time[0], 1);
        EXPECT_DOUBLE_EQ(d.pv[1000], 21.0);
        EXPECT_DOUBLE_EQ(d.mv[5], 50.0);
        EXPECT_DOUBLE_EQ(d.sp[5], 100.0);
    });

    ASSERT_TRUE(log.SetRecord(1, "10:99:00.00", 0, 0, 0));
    const LogDisplayResult skipped = ShowLogRecords(log, display);
    EXPECT_EQ(skipped.shown, kSeriesCapacity - 1);
    EXPECT_EQ(skipped.skipped, 1);
}

}  // namespace

namespace {

// Guards against a run ended by an error that is reported with the wrong
// reason (a silent controller told as a refused write, and so on).
TEST(LoggingPageMessages, RunError) {
    const std::pair<int, int> cases[] = {{kComControllerSilent, 18005}, {kComControllerChanged, 18006},
                                         {-12, 18007},                  {-9999, 18009},
                                         {1, 18008},                    {-4, 18008}};
    for (const auto& [code, id] : cases) EXPECT_EQ(RunErrorMessage(code), id) << code;
}

// Guards against arguments put in the wrong place, or a text with fewer
// places than arguments running past its end.
TEST(LoggingPageMessages, FillArguments) {
    EXPECT_EQ(FillArguments("a %s b %s c", {"1", "2"}), "a 1 b 2 c");
    EXPECT_EQ(FillArguments("%s%s", {"%s", "x"}), "%sx");
    EXPECT_EQ(FillArguments("only %s", {"1", "2"}), "only 1");
    EXPECT_EQ(FillArguments("none", {"1"}), "none");
}

// Guards against an account of the stop that calls a failed or unsent
// safety command acknowledged.
TEST(LoggingPageMessages, SafeStopAccount) {
    varnex::UseBuiltinLanguage();
    EXPECT_EQ(SafeStopText(SafeStopReport()), "");
    SafeStopReport report;
    report.made = true;
    report.stop = SafetyResult::kAcknowledged;
    report.atCancel = SafetyResult::kNotRunning;
    report.writeEnable = SafetyResult::kFailed;
    EXPECT_EQ(SafeStopText(report), "温度調節器: STOP 確認済み、AT解除 不要（AT停止中）、書込許可の復元 失敗");
    report.stop = SafetyResult::kNotNeeded;
    report.atCancel = SafetyResult::kAcknowledged;
    report.writeEnable = SafetyResult::kAcknowledged;
    EXPECT_EQ(SafeStopText(report), "温度調節器: STOP 不要、AT解除 確認済み、書込許可の復元 確認済み");
}

}  // namespace
