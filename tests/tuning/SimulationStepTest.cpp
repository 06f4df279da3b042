// The simulation step on a small first-order model with dead time: arrival
// per activation mode, a run and its record, recording, the dialogs' flags,
// the AT simulation as the page applies it, and the write to the virtual
// controller.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/project/TabDlg.h"
#include "tests/identification/SyntheticLog.h"
#include "tests/tuning/StepFixture.h"
#include "tuning/SimulationStep.h"

using namespace varnex;
using namespace varnex::tuning;

namespace {

class SimulationStepTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        // y(k) = 0.99 y(k-1) + 0.02 u(k-1-L) + 0.25: 2 degC per % MV, T about 100 s, from 25 degC.
        ModelCoefficients m;
        m.A = {0.99, 0.0, 0.0, 0.0, 0.0};
        m.B = {0.02, 0.0, 0.0, 0.0, 0.0};
        m.C = 0.25;
        P().SetModelCoefficients(m);
        ASSERT_TRUE(P().SetInput_Num(2));
        ASSERT_TRUE(P().SetOutput_Num(2));
        ASSERT_TRUE(P().SetDelta_t(1.0));
        ASSERT_TRUE(P().SetD(10.0));
        for (long k = 0; k < 600; ++k)
            ASSERT_TRUE(P().Data2().SetRow(k, {static_cast<double>(k), 25.0, 0.0, k < 10 ? 25.0 : 100.0}));
        ASSERT_TRUE(P().Data2().SetCount(600));
        // The log steps the SP from 25 to 100.
        FopdtLog log;
        log.spAfter = 100.0;
        log.rows = 600;
        log.Fill(P().LogData());
        // The controller's settings and the PID in use while logging.
        ASSERT_TRUE(S().SetMV_Higher_Limit(80.0f));
        S().SetLogP(50.0);
        S().SetLogI(200.0);
        S().SetLogD(10.0);
        ASSERT_TRUE(S().SetPV_Range_Max(150.0f));
        ASSERT_TRUE(S().SetTime_Range_Max(1500.0f));
    }
    // One run request as the page makes it, worker inline.
    RunRecord RunOnce(CSimulationStep& step) {
        EXPECT_TRUE(step.BeginRun());
        step.Compute();
        return step.FinishRun(false);
    }
    // Arrival from the model page on a new page, with its base run.
    void Arrive(CSimulationStep& step) {
        step.Activate(project::kActivatePageRequest);
        const ArrivalResult a = step.DeferredStart();
        ASSERT_TRUE(a.runBase);
        RunOnce(step);
        step.AdoptBaseRun();
        step.Refresh();
    }
    const SimResult& Now() { return P().NowRun().GetResult(); }
    // The step to 100 degC with the logged PID, which settles.
    void SettlingRun() {
        SimResult r = Now();
        r.SP0 = 25.0;
        r.SP1 = 100.0;
        r.SimP = 50.0;
        r.SimI = 200.0;
        r.SimD = 10.0;
        ASSERT_TRUE(P().NowRun().SetResult(r));
    }
};

// Guards against an arrival that keeps a stale target SP, limits or graph
// range, or one that changes anything when the tab is merely clicked.
TEST_F(SimulationStepTest, ArrivalPerActivationMode) {
    struct Case {
        int mode;
        bool takesModel;   // SP1 from the log, the controller's limits, graph ranges
        bool runBase;      // at the deferred start
    };
    const Case cases[] = {
        {project::kActivateStart, false, true},
        {project::kActivateOpened, false, false},
        {project::kActivatePageRequest, true, true},
        {project::kActivateTabClicked, false, true},
    };
    for (const Case& c : cases) {
        SimResult r = P().NowRun().GetResult();
        r.SP1 = 50.0;
        ASSERT_TRUE(P().NowRun().SetResult(r));
        ASSERT_TRUE(P().NowRun().SetMVUpperLimit(100.0f));
        ASSERT_TRUE(S().BasRun().SetMVUpperLimit(100.0f));
        S().SetGraphTimeMax(0.0f);
        CSimulationStep step;
        const ArrivalResult a = step.Activate(c.mode);
        EXPECT_FALSE(a.runBase) << c.mode;   // a new page runs at its deferred start
        EXPECT_EQ(Now().SP1, c.takesModel ? 100.0 : 50.0) << c.mode;
        EXPECT_EQ(P().NowRun().GetConditions().MVUpperLimit, c.takesModel ? 80.0f : 100.0f) << c.mode;
        EXPECT_EQ(S().BasRun().GetConditions().MVUpperLimit, c.takesModel ? 80.0f : 100.0f) << c.mode;
        EXPECT_EQ(S().GetGraphTimeMax(), c.takesModel ? 1500.0f : 0.0f) << c.mode;
        const ArrivalResult start = step.DeferredStart();
        EXPECT_EQ(start.runBase, c.runBase) << c.mode;
        EXPECT_TRUE(step.Ready());
        if (c.runBase) {
            EXPECT_EQ(Now().SimP, 50.0) << c.mode;   // the logged PID
            EXPECT_EQ(Now().SimI, 200.0) << c.mode;
            EXPECT_EQ(Now().SP1, 100.0) << c.mode;
        }
    }
}

// Guards against a base run that is not the first run after arrival, or a
// base run that follows the current one after the arrival.
TEST_F(SimulationStepTest, BaseRunIsTheArrivalsRun) {
    CSimulationStep step;
    Arrive(step);
    EXPECT_TRUE(step.FreshBase());
    const CSimRun& bas = S().BasRun();
    EXPECT_EQ(bas.GetCount(), P().NowRun().GetCount());
    EXPECT_GT(bas.GetCount(), 100);
    EXPECT_EQ(bas.GetResult().AdjustTime, Now().AdjustTime);
    EXPECT_EQ(bas.GetResult().SimP, 50.0);
    EXPECT_TRUE(Exists("Sim_data.csv"));
    EXPECT_TRUE(Exists("Sim_condition.csv"));
    const ColumnsView v = step.Refresh();
    EXPECT_EQ(v.base.settling, v.current.settling);
    EXPECT_FALSE(v.recordedShown);

    // Another activation ends the fresh base: new values change only the current run.
    step.Activate(project::kActivateTabClicked);
    EXPECT_FALSE(step.FreshBase());
    SimResult r = Now();
    r.SimP = 5.0;
    ASSERT_TRUE(P().NowRun().SetResult(r));
    RunOnce(step);
    step.Refresh();
    EXPECT_EQ(S().BasRun().GetResult().SimP, 50.0);
    EXPECT_EQ(Now().SimP, 5.0);
}

// Guards against a second model on an open page keeping the PID the user
// tried instead of the logged one.
TEST_F(SimulationStepTest, NewModelOnAReadyPageStartsFromTheLoggedPid) {
    CSimulationStep step;
    Arrive(step);
    SimResult r = Now();
    r.SimP = 5.0;
    ASSERT_TRUE(P().NowRun().SetResult(r));
    S().SetIsDispD(true);
    const ArrivalResult a = step.Activate(project::kActivatePageRequest);
    EXPECT_TRUE(a.runBase);
    EXPECT_EQ(Now().SimP, 50.0);
    EXPECT_FALSE(S().GetIsDispD());
}

// Guards against deferred run files written by FinishRun anyway, lost (not
// written by SaveRunFiles), written twice, left pending by a cancelled run,
// or a failed write reported as success.
TEST_F(SimulationStepTest, DeferredRunFilesAreWrittenOnRequest) {
    SettlingRun();
    SimulationOptions options;
    options.deferRunFiles = true;
    CSimulationStep step(options);
    const RunRecord r = RunOnce(step);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.filesSaved);
    EXPECT_EQ(r.saveMessageId, 0);
    EXPECT_TRUE(step.RunFilesPending());
    EXPECT_FALSE(Exists("Sim_data.csv"));
    EXPECT_EQ(step.SaveRunFiles(), 0);
    EXPECT_TRUE(Exists("Sim_data.csv"));
    EXPECT_TRUE(Exists("Sim_condition.csv"));
    EXPECT_FALSE(step.RunFilesPending());
    std::filesystem::remove(Path("Sim_data.csv"));
    EXPECT_EQ(step.SaveRunFiles(), 0);   // nothing pending: nothing written
    EXPECT_FALSE(Exists("Sim_data.csv"));

    RunOnce(step);
    ASSERT_TRUE(step.BeginRun());
    step.Abort();
    step.Compute();
    step.FinishRun(true);   // a cancelled run leaves nothing pending
    EXPECT_FALSE(step.RunFilesPending());
    EXPECT_EQ(step.SaveRunFiles(), 0);
    EXPECT_FALSE(Exists("Sim_data.csv"));

    RunOnce(step);
    step.DropRunFiles();
    EXPECT_EQ(step.SaveRunFiles(), 0);
    EXPECT_FALSE(Exists("Sim_data.csv"));

    RunOnce(step);
    BreakWorkFolder();
    EXPECT_EQ(step.SaveRunFiles(), kMsgSaveFailed);
}

// Guards against two runs at once, a cancelled run saved or shown with an
// older settling time, or its message doubled.
TEST_F(SimulationStepTest, RunRequestCancelAndFailure) {
    SettlingRun();
    CSimulationStep step;
    ASSERT_TRUE(step.BeginRun());
    EXPECT_FALSE(step.BeginRun());   // one run at a time
    EXPECT_EQ(step.GetProgress(), 0);
    step.Compute();
    EXPECT_EQ(step.GetProgress(), kProgressDone);
    RunRecord ok = step.FinishRun(false);
    ASSERT_TRUE(ok.ok);
    EXPECT_TRUE(ok.filesSaved);
    EXPECT_EQ(ok.messages.remove, (std::vector<int>{kMsgSimulationStopped, kMsgAtFailed}));
    EXPECT_TRUE(ok.messages.append.empty());
    EXPECT_NE(ok.result.AdjustTime, kNoAdjustTime);
    std::filesystem::remove(Path("Sim_data.csv"));

    ASSERT_TRUE(step.BeginRun());
    step.Abort();
    EXPECT_FALSE(step.Compute());
    const RunRecord cancelled = step.FinishRun(true);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.messages.append, std::vector<int>{kMsgSimulationStopped});
    EXPECT_EQ(cancelled.result.AdjustTime, kNoAdjustTime);
    EXPECT_EQ(cancelled.columns.current.settling, "-");
    EXPECT_FALSE(Exists("Sim_data.csv"));

    ASSERT_TRUE(P().SetDelta_t(0.0));   // no model: the engine refuses
    const RunRecord failed = RunOnce(step);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.cancelled);
    EXPECT_TRUE(failed.messages.append.empty());
    EXPECT_FALSE(Exists("Sim_data.csv"));
    EXPECT_FALSE(failed.Settled());
}

// Guards against a recorded run that misses the series or conditions of
// the current one, or is not saved.
TEST_F(SimulationStepTest, RecordCopiesTheCurrentRun) {
    CSimulationStep step;
    ASSERT_TRUE(P().NowRun().SetStepVal(-20.0f));
    const RunRecord run = RunOnce(step);
    std::filesystem::remove(Path("Sim_data.csv"));
    const RecordResult r = step.Record();
    const CSimRun& mem = S().MemRun();
    EXPECT_EQ(mem.GetCount(), P().NowRun().GetCount());
    EXPECT_EQ(mem.GetConditions().StepVal, -20.0f);
    EXPECT_EQ(r.recorded.settling, run.columns.current.settling);
    EXPECT_TRUE(r.saved);
    EXPECT_TRUE(Exists("Sim_data.csv"));
    EXPECT_TRUE(step.Refresh().recordedShown);
}

// Guards against a changed stable range causing a new simulation (it only
// rejudges), or a changed condition not causing one; the three runs judged
// with different bands.
TEST_F(SimulationStepTest, ConditionDialogFlags) {
    struct Case {
        const char* name;
        void (*change)(SimConditions&);
        bool conditions;
        bool stableRange;
    };
    const Case cases[] = {
        {"nothing", [](SimConditions&) {}, false, false},
        {"stable range", [](SimConditions& c) { c.StableRange = 2.5f; }, false, true},
        {"MV upper limit", [](SimConditions& c) { c.MVUpperLimit = 60.0f; }, true, false},
        {"heater factor", [](SimConditions& c) { c.HeatVolumeChg = 1.5f; }, true, false},
        {"simple simulation", [](SimConditions& c) { c.EasySim = true; }, true, false},
        {"step and band", [](SimConditions& c) {
             c.StepVal = 10.0f;
             c.StableRange = 3.0f;
         }, true, true},
    };
    for (const Case& c : cases) {
        P().NowRun().ResetConditions();
        CSimulationStep step;
        const SimConditions atOpening = P().NowRun().GetConditions();
        SimConditions entered = atOpening;
        c.change(entered);
        const ConditionChange change = step.ApplyConditionDialog(entered, atOpening);
        EXPECT_EQ(change.conditions, c.conditions) << c.name;
        EXPECT_EQ(change.stableRange, c.stableRange) << c.name;
        EXPECT_EQ(S().MemRun().GetConditions().StableRange, entered.StableRange) << c.name;
        EXPECT_EQ(S().BasRun().GetConditions().StableRange, entered.StableRange) << c.name;
        const ConditionsOutcome o = step.AfterConditions(change);
        EXPECT_EQ(o.runNeeded, c.conditions) << c.name;
        const bool heater = entered.HeatVolumeChg != 1.0f;
        EXPECT_EQ(o.writeEnabled, !heater) << c.name;
        EXPECT_EQ(o.messages.remove, std::vector<int>{kMsgHeaterChanged}) << c.name;
        EXPECT_EQ(o.messages.append, heater ? std::vector<int>{kMsgHeaterChanged} : std::vector<int>{}) << c.name;
    }
}

// Guards against a wider stable range leaving the old settling times.
TEST_F(SimulationStepTest, StableRangeRejudgesEveryRun) {
    CSimulationStep step;
    Arrive(step);
    const float before = S().BasRun().GetResult().AdjustTime;
    ASSERT_NE(before, kNoAdjustTime);
    const SimConditions atOpening = P().NowRun().GetConditions();
    SimConditions entered = atOpening;
    entered.StableRange = 20.0f;
    const ConditionsOutcome o = step.AfterConditions(step.ApplyConditionDialog(entered, atOpening));
    EXPECT_FALSE(o.runNeeded);
    EXPECT_LT(S().BasRun().GetResult().AdjustTime, before);
    EXPECT_EQ(Now().AdjustTime, S().BasRun().GetResult().AdjustTime);
}

// Guards against a new span not re-running the simulation, or a run made
// when only a fraction that the dialog does not show changed.
TEST_F(SimulationStepTest, GraphDialogChangedWhenTheTimeTextChanges) {
    CSimulationStep step;
    S().SetGraphTimeMax(1200.0f);
    GraphRanges g{0.0f, 200.0f, 0.0f, 100.0f, 0.0f, 1200.4f};
    EXPECT_FALSE(step.ApplyGraphDialog(g, 1200.0f));
    g.timeMax = 1800.0f;
    EXPECT_TRUE(step.ApplyGraphDialog(g, 1200.0f));
    EXPECT_EQ(S().GetGraphTimeMax(), 1800.0f);
    EXPECT_EQ(S().GetGraphPVMax(), 200.0f);
    ASSERT_TRUE(step.BeginRun());
    EXPECT_DOUBLE_EQ(step.EndTime(), 1800.0);   // the run spans the graph's time axis
    step.Abort();
    step.Compute();
    step.FinishRun(true);
}

// Guards against the AT's D applied while the page links D to I, the
// link ignored, or a proposal outside the sliders' ranges.
TEST_F(SimulationStepTest, AtProposalAsThePageAppliesIt) {
    struct Case {
        const char* name;
        bool keepAtD;
        bool dBoxTicked;
        bool dIsAts;
    };
    const Case cases[] = {
        {"page, D linked", false, false, false},
        {"page, D box ticked", false, true, true},
        {"job keeps the AT's D", true, false, true},
    };
    for (const Case& c : cases) {
        S().SetIsDispD(c.dBoxTicked);
        S().SetUpperP(0.0f);   // P slider up to 9.9: the proposal lies above it
        SimulationOptions options;
        options.keepAtD = c.keepAtD;
        CSimulationStep step(options);
        SimResult r = Now();
        r.SP1 = 100.0;
        ASSERT_TRUE(P().NowRun().SetResult(r));
        EXPECT_EQ(step.BeginAt().remove, (std::vector<int>{kMsgSimulationStopped, kMsgAtFailed}));
        EXPECT_EQ(step.GetProgress(), 0);
        const ATResult at = step.ComputeAt();
        EXPECT_EQ(step.GetProgress(), kProgressDone);
        ASSERT_TRUE(at.Ok) << c.name;
        const AtOutcome o = step.FinishAt(false);
        ASSERT_TRUE(o.applied) << c.name;
        EXPECT_TRUE(o.runNeeded);
        EXPECT_EQ(Now().SimP, at.P) << c.name;
        EXPECT_EQ(Now().SimI, at.I) << c.name;
        const double linked = std::min(at.I / 6.0, o.sliders.dMax);
        EXPECT_DOUBLE_EQ(Now().SimD, c.dIsAts ? at.D : linked) << c.name;
        EXPECT_EQ(S().GetIsDispD(), c.dBoxTicked || c.keepAtD) << c.name;
        EXPECT_GE(o.sliders.pMax, at.P) << c.name;
        EXPECT_GE(o.sliders.iMax, at.I) << c.name;
    }
}

// Guards against a stopped AT changing the PID or staying silent.
TEST_F(SimulationStepTest, StoppedAtChangesNothing) {
    CSimulationStep step;
    const SimResult before = Now();
    step.BeginAt();
    step.AbortAt();
    EXPECT_FALSE(step.ComputeAt().Ok);
    const AtOutcome o = step.FinishAt(true);
    EXPECT_FALSE(o.applied);
    EXPECT_EQ(o.messages.append, std::vector<int>{kMsgAtFailed});
    EXPECT_EQ(Now().SimP, before.SimP);
    EXPECT_EQ(Now().SimI, before.SimI);
}

// Guards against values reaching the controller while the simulation
// assumes another heater, or a run that did not settle being written where
// only settled runs may be.
TEST_F(SimulationStepTest, WriteRulesAndTheWrite) {
    SimResult r = Now();
    r.SimP = 12.5;
    r.SimI = 150.0;
    r.SimD = 25.0;
    ASSERT_TRUE(P().NowRun().SetResult(r));

    ASSERT_TRUE(P().NowRun().SetHeatVolumeChg(1.5f));
    CSimulationStep page;
    WriteOutcome w = page.Write(*line);
    EXPECT_FALSE(w.ran);
    EXPECT_EQ(w.messageId, kMsgHeaterChanged);
    EXPECT_EQ(line->InProcess()->connects, 0);

    ASSERT_TRUE(P().NowRun().SetHeatVolumeChg(1.0f));
    SimulationOptions job;
    job.refuseUnsettledWrite = true;
    CSimulationStep settledOnly(job);
    w = settledOnly.Write(*line);   // no run yet
    EXPECT_FALSE(w.ran);
    EXPECT_NE(w.refusal.find("ran to its end"), std::string::npos);
    EXPECT_EQ(line->InProcess()->connects, 0);

    page.BeginWrite(*line);
    EXPECT_EQ(page.GetProgress(), kProgressDone);   // the write runs inside the query
    w = page.LastWrite();
    ASSERT_TRUE(w.written) << w.code;
    EXPECT_EQ(w.messageId, 0);
    emu::CVirtualController& c = *line->Virtual();
    EXPECT_EQ(c.Variable(q7r::kP), 125);
    EXPECT_EQ(c.Variable(q7r::kI), 150);
    EXPECT_EQ(c.Variable(q7r::kD), 25);
    EXPECT_FALSE(c.Snapshot().writeEnabled);
    EXPECT_EQ(line->InProcess()->openPorts, 0);

    c.SetModel(emu::kUnsupportedModel);
    S().SetTC_Type("");
    w = page.Write(*line);
    EXPECT_FALSE(w.written);
    EXPECT_EQ(w.messageId, kMsgUnsupportedModel);
}

// Guards against an edit storing a value outside the range its page
// allows, rounding instead of cutting, or leaving a linked D behind I.
TEST_F(SimulationStepTest, EditsOfTheCurrentColumn) {
    struct Case {
        CurrentField field;
        double value;
        bool accepted;
        const char* text;
    };
    S().SetUpperP(5.0f);   // P up to 59.9
    S().SetUpperI(3.0f);   // I up to 399
    const Case cases[] = {
        {CurrentField::kSP1, 150.0, true, "150.0"},
        {CurrentField::kSP1, 1300.0, true, "1300.0"},
        {CurrentField::kSP1, 1301.0, false, ""},   // input type 5: -200..1300 degC
        {CurrentField::kSP0, -200.0, true, "-200.0"},
        {CurrentField::kChgSPTime, 120.7, true, "120"},
        {CurrentField::kChgSPTime, 60001.0, false, ""},
        {CurrentField::kP, 12.39, true, "12.3"},
        {CurrentField::kP, 0.05, false, ""},
        {CurrentField::kP, 60.0, false, ""},
        {CurrentField::kI, 240.0, true, "240"},
        {CurrentField::kI, 400.0, false, ""},
        {CurrentField::kD, 10.0, false, ""},   // D follows I while its box is clear
        {CurrentField::kAlpha, 0.299, true, "0.29"},
        {CurrentField::kAlpha, 1.01, false, ""},
    };
    CSimulationStep step;
    for (const Case& c : cases) {
        const SimResult before = Now();
        const EditResult e = step.EditCurrent(c.field, c.value);
        EXPECT_EQ(e.accepted, c.accepted) << static_cast<int>(c.field) << " " << c.value;
        EXPECT_EQ(e.runNeeded, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(e.text, c.text);
        } else {
            EXPECT_EQ(Now().SimP, before.SimP);
            EXPECT_EQ(Now().SP1, before.SP1);
        }
    }
    EXPECT_DOUBLE_EQ(Now().SimD, 40.0);   // I 240 moved the linked D to I / 6

    S().SetIsDispD(true);
    EXPECT_TRUE(step.EditCurrent(CurrentField::kD, 12.0).accepted);
    EXPECT_DOUBLE_EQ(Now().SimD, 12.0);
}

// Guards against a narrowed slider range leaving the value above its end.
TEST_F(SimulationStepTest, NarrowedRangeLowersTheValue) {
    CSimulationStep step;
    SettlingRun();   // P 50, I 200, D 10; D box clear
    EXPECT_FALSE(step.SetRangeDigits(Slider::kP, 100));
    ASSERT_TRUE(step.SetRangeDigits(Slider::kP, 2));   // P up to 29.9
    EXPECT_DOUBLE_EQ(Now().SimP, 29.9);
    ASSERT_TRUE(step.SetRangeDigits(Slider::kI, 0));   // I up to 99
    EXPECT_DOUBLE_EQ(Now().SimI, 99.0);
    EXPECT_DOUBLE_EQ(Now().SimD, 99.0 / 6.0);          // a linked D follows I
}

// Guards against a slider range that cuts the value off or leaves it at an
// edge, and a stored default read as a range of thousands.
TEST(SliderTest, RangeArithmetic) {
    const std::pair<double, int> digits[] = {
        {0.0, 0}, {80.0, 1}, {99.0, 1}, {100.0, 1}, {101.0, 2}, {300.0, 5}, {4999.0, 99}, {99999.0, 99},
    };
    for (const auto& [positions, d] : digits) EXPECT_EQ(RangeDigitsFor(positions), d) << positions;
    EXPECT_DOUBLE_EQ(SliderMaximum(Slider::kP, 99, 0), 999.9);
    EXPECT_DOUBLE_EQ(SliderMaximum(Slider::kI, 99, 0), 9999.0);
    EXPECT_DOUBLE_EQ(SliderMaximum(Slider::kD, 5, 1), 59.9);
    EXPECT_DOUBLE_EQ(SliderMaximum(Slider::kI, 0, 0), 99.0);
    EXPECT_DOUBLE_EQ(SliderPositions(Slider::kP, 6.2, 0), 62.0);
    EXPECT_DOUBLE_EQ(SliderPositions(Slider::kI, 88.0, 0), 88.0);
    EXPECT_DOUBLE_EQ(SliderPositions(Slider::kI, 88.0, 1), 880.0);
    EXPECT_EQ(SliderDigitsOf(999.9f), 99);
    EXPECT_EQ(SliderDigitsOf(12.0f), 12);
    EXPECT_EQ(SliderDigitsOf(-3.0f), 0);
}

// Guards against the "no value" marks printed as numbers, a negative zero
// overshoot, or I and D with the wrong decimals.
TEST(RunColumnTest, TextsAsThePageShowsThem) {
    EXPECT_EQ(FigureText(kNoAdjustTime, kNoAdjustTime), "-");
    EXPECT_EQ(FigureText(kNoMVTotalVal, kNoMVTotalVal), "-");
    EXPECT_EQ(FigureText(kNoOverShoot, kNoOverShoot), "-");
    EXPECT_EQ(FigureText(-0.04f, kNoOverShoot), "0.0");
    EXPECT_EQ(FigureText(-0.06f, kNoOverShoot), "-0.1");
    EXPECT_EQ(FigureText(670.0f, kNoAdjustTime), "670.0");
    EXPECT_EQ(FigureText(0.0f, kNoAdjustTime), "0.0");
    const SimResult r{kNoAdjustTime, 1234.56f, -0.02f, 25.0, 100.0, 30.0, 6.2, 88.0, 14.7, 0.65};
    const RunColumn whole = ColumnOf(r, 0);
    EXPECT_EQ(whole.settling, "-");
    EXPECT_EQ(whole.mvTotal, "1234.6");
    EXPECT_EQ(whole.overshoot, "0.0");
    EXPECT_EQ(whole.sp1, "100.0");
    EXPECT_EQ(whole.chgSpTime, "30");
    EXPECT_EQ(whole.i, "88");
    EXPECT_EQ(whole.d, "15");
    EXPECT_EQ(whole.alpha, "0.65");
    const RunColumn tenths = ColumnOf(r, 1);
    EXPECT_EQ(tenths.i, "88.0");
    EXPECT_EQ(tenths.d, "14.7");
}

}  // namespace
