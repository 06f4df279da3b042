// The model step: a new log on arrival, the model range, a run, what follows
// it (judgement texts, a discarded soft-error model, chart ranges, the data
// files) and the moving on to the simulation page. The log is a synthetic
// step response written as the project's Log_data.csv.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "files/SeriesFiles.h"
#include "files/project/TabDlg.h"
#include "tests/identification/SyntheticLog.h"
#include "tests/tuning/StepFixture.h"
#include "tuning/ModelStep.h"

using namespace varnex;
using namespace varnex::tuning;

namespace {

class ModelStepTest : public StepTest {
protected:
    // The project's Log_data.csv: an oven stepped from 25 to 125 degC set point.
    void WriteLog() {
        FopdtLog log;
        log.rows = 1500;
        log.Fill(P().LogData());
        ASSERT_TRUE(CLog_Data().SaveData(dir, "Oven"));
        P().LogData().Clear();
    }
    // Arrival with a new log, loaded and run to its end.
    ModelRunResult Run(CModelStep& step) {
        step.Activate(project::kActivatePageRequest);
        step.LoadLog();
        std::string why;
        EXPECT_TRUE(step.StartRun(P().GetModel_Create_Start(), P().GetModel_Create_End(), &why)) << why;
        step.Compute();
        return step.FinishRun(false);
    }
    // A stored model with these result codes, as a project opened with it.
    void StoreModel(const std::array<std::string, 5>& codes) {
        ASSERT_TRUE(P().SetDelta_t(2.0));
        ASSERT_TRUE(P().Data2().SetRow(0, {0.0, 25.0, 0.0, 25.0}));
        ASSERT_TRUE(P().Data2().SetRow(1, {2.0, 26.0, 50.0, 125.0}));
        ASSERT_TRUE(P().Data2().SetCount(2));
        ASSERT_TRUE(P().Data3().SetRow(1, {2.0, 25.5, 50.0, 0.0}));
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(P().SetE(i, codes[static_cast<size_t>(i)]));
    }
};

// Guards against an axis that hides the response (too low), runs off the
// chart's limit, or collapses to nothing.
TEST(PvAxisTest, OneAndAHalfTimesTheReferenceWithinLimits) {
    const std::pair<double, double> cases[] = {
        {700.0, 1050.0}, {8000.0, 9999.0}, {6666.0, 9999.0}, {0.0, 1.0}, {-20.0, 1.0}, {0.5, 0.75},
    };
    for (const auto& [reference, axis] : cases) EXPECT_DOUBLE_EQ(PvAxisMaximum(reference), axis) << reference;
}

// Guards against a range edit taking a start at or after the end, or an end
// past the latest the model may use.
TEST(ModelRangeTest, EditChecks) {
    struct Case {
        double start, end;
        bool startOk, endOk;
    };
    const Case cases[] = {
        {0, 100, true, true},     {-1, 100, false, true},  {100, 100, false, false},
        {150, 100, false, false}, {0, 3000, true, true},   {0, 3001, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsRangeStartAcceptable(c.start, c.end), c.startOk) << c.start << ".." << c.end;
        EXPECT_EQ(IsRangeEndAcceptable(c.start, c.end, 3000, 2500), c.endOk) << c.start << ".." << c.end;
    }
}

// Guards against a new log mixing with the old model's data, or its axes
// not following the log.
TEST_F(ModelStepTest, NewLogResetsTheModelAndSetsTheAxes) {
    WriteLog();
    StoreModel({"WMError", "", "", "", ""});
    P().SetErr_Average(12.3);
    CModelStep step(gate);
    ASSERT_TRUE(step.HasWorkArea());
    const ModelRunResult a = step.Activate(project::kActivatePageRequest);
    EXPECT_TRUE(a.view.newLog);
    EXPECT_FALSE(a.ran);
    EXPECT_EQ(P().Data2().GetCount(), 0);
    EXPECT_EQ(P().GetE(0), "");
    EXPECT_EQ(P().GetErr_Average(), 0.0);

    const ModelView v = step.LoadLog();
    EXPECT_TRUE(step.LastLoad().resampled);
    EXPECT_TRUE(v.logLoaded);
    EXPECT_FALSE(v.modelShown);
    EXPECT_FALSE(v.canMoveOn);
    EXPECT_EQ(v.rangeStart, "0");   // the automatic range until the first run
    EXPECT_EQ(v.rangeEnd, "0");
    EXPECT_GT(P().Data1().GetCount(), 100);
    EXPECT_FLOAT_EQ(S().GetPV_Range_Max(), 187.5f);   // highest logged SP 125 x 1.5
    EXPECT_FLOAT_EQ(S().GetPV_Range_Min(), 0.0f);
    EXPECT_FLOAT_EQ(S().GetTime_Range_Max(), static_cast<float>(P().Data1().Rows()[P().Data1().GetCount() - 1].Time));
    const ModelChartView c = step.Chart();
    EXPECT_FALSE(c.comparison);
    EXPECT_EQ(c.rows, P().Data1().GetCount());
}

// Guards against a run whose data files, chart ranges or simulation graph
// are not left as the page leaves them, or a gate opened before moving on.
TEST_F(ModelStepTest, RunLeavesFilesRangesAndGraphThenMovesOn) {
    WriteLog();
    CModelStep step(gate);
    const ModelRunResult r = Run(step);
    ASSERT_TRUE(r.ran);
    EXPECT_FALSE(r.aborted);
    EXPECT_TRUE(step.RunFacts().result);
    EXPECT_FALSE(r.verdict.error);
    EXPECT_TRUE(r.view.canMoveOn);
    EXPECT_TRUE(r.view.modelShown);
    EXPECT_TRUE(r.view.rangeEditable);
    EXPECT_TRUE(r.dataSaved);
    for (const char* f : {"Data1.csv", "Data2.csv", "Data3.csv"}) EXPECT_TRUE(Exists(f)) << f;
    EXPECT_FALSE(Exists("Model.csv"));
    EXPECT_EQ(r.view.rangeStart, std::to_string(P().GetModel_Range_Start()));
    EXPECT_EQ(r.view.rangeEnd, std::to_string(P().GetModel_Range_End()));
    EXPECT_GT(P().GetModel_Range_End(), P().GetModel_Range_Start());
    EXPECT_FLOAT_EQ(S().GetTime_Range_Min(), static_cast<float>(P().GetModel_Range_Start()));
    EXPECT_FLOAT_EQ(S().GetTime_Range_Max(), static_cast<float>(P().GetModel_Range_End()));
    EXPECT_FLOAT_EQ(S().GetGraphPVMax(), S().GetPV_Range_Max());
    EXPECT_FLOAT_EQ(S().GetGraphTimeMax(), static_cast<float>(P().GetModel_Range_End()));
    EXPECT_FLOAT_EQ(S().GetGraphMVMax(), 100.0f);
    EXPECT_EQ(P().GetErr_Average(), std::round(P().GetErr_Average() * 10.0) / 10.0);
    EXPECT_EQ(step.ModelResponse().size(), static_cast<size_t>(P().Data2().GetCount()));
    const ModelChartView c = step.Chart();
    EXPECT_TRUE(c.comparison);
    EXPECT_DOUBLE_EQ(c.shadeFrom, P().GetModel_Range_Start());
    EXPECT_DOUBLE_EQ(c.shadeTo, P().GetModel_Range_End());
    EXPECT_EQ(gate.HighestPage(), 0);

    const MoveOnResult m = step.MoveOn();
    EXPECT_TRUE(m.moved);
    EXPECT_TRUE(Exists("Model.csv"));
    EXPECT_EQ(gate.HighestPage(), 3);
}

// Guards against an aborted run being shown, saved or judged as a model.
TEST_F(ModelStepTest, AbortedRunShowsAndWritesNothing) {
    WriteLog();
    CModelStep step(gate);
    step.Activate(project::kActivatePageRequest);
    step.LoadLog();
    ASSERT_TRUE(step.StartRun(0, 0));
    step.Abort();   // before the worker got going
    EXPECT_FALSE(step.Compute());
    EXPECT_EQ(step.GetProgress(), kProgressDone);
    const ModelRunResult r = step.FinishRun(true);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_FALSE(r.view.modelShown);
    EXPECT_FALSE(r.view.canMoveOn);
    EXPECT_FALSE(Exists("Data2.csv"));
    EXPECT_FALSE(step.MoveOn().moved);
    EXPECT_EQ(gate.HighestPage(), 0);
}

// Guards against moving on with the zeroed model an aborted re-run leaves:
// a run clears the stored model as it starts, so a good earlier model must
// no longer let the user go on once a later run was aborted.
TEST_F(ModelStepTest, AbortedRerunAfterAGoodModelClosesTheWayOn) {
    WriteLog();
    CModelStep step(gate);
    ASSERT_TRUE(Run(step).view.canMoveOn);
    ASSERT_TRUE(step.StartRun(P().GetModel_Create_Start(), P().GetModel_Create_End()));
    step.Abort();
    step.Compute();
    const ModelRunResult r = step.FinishRun(true);
    EXPECT_TRUE(r.aborted);
    EXPECT_FALSE(r.view.canMoveOn);
    EXPECT_FALSE(r.view.modelShown);
    EXPECT_FALSE(step.Chart().comparison);
    EXPECT_FALSE(step.MoveOn().moved);
    EXPECT_FALSE(Exists("Model.csv"));
    EXPECT_EQ(gate.HighestPage(), 0);
}

// Guards against a run started on a range the edits refuse, or without a log.
TEST_F(ModelStepTest, StartChecksRefuseBadRanges) {
    CModelStep step(gate);
    std::string why;
    EXPECT_FALSE(step.StartRun(0, 0, &why));   // no log yet
    EXPECT_NE(why.find("no log"), std::string::npos) << why;
    WriteLog();
    const ModelRunResult first = Run(step);
    ASSERT_TRUE(first.view.canMoveOn);
    const int end = P().GetModel_Range_End();
    const int limit = std::max(P().GetModel_Create_Max(), P().GetModel_Create_End());
    for (const auto& [s, e] : {std::pair{end, end}, std::pair{200, 100}, std::pair{-5, end}, std::pair{0, limit + 1}}) {
        P().SetModelProgress(42);
        EXPECT_FALSE(step.StartRun(s, e, &why)) << s << ".." << e;
        EXPECT_EQ(P().GetModelProgress(), 42) << "refused, yet prepared";
    }
    EXPECT_TRUE(step.StartRun(0, end, &why)) << why;
    EXPECT_EQ(P().GetModel_Range_Start(), 0);   // taken as given, below the automatic start
}

// Guards against RESET leaving the user's range in place.
TEST_F(ModelStepTest, ResetReturnsToTheAutomaticRange) {
    WriteLog();
    CModelStep step(gate);
    Run(step);
    ASSERT_TRUE(step.StartRun(0, P().GetModel_Create_End()));
    step.Compute();
    step.FinishRun(false);
    S().SetModified(false);
    const ModelView v = step.Reset();
    EXPECT_EQ(P().GetModel_Range_Start(), P().GetModel_Create_Start());
    EXPECT_EQ(P().GetModel_Range_End(), P().GetModel_Create_End());
    EXPECT_EQ(v.rangeStart, std::to_string(P().GetModel_Create_Start()));
    EXPECT_TRUE(S().GetModified());
}

struct VerdictCase {
    const char* name;
    std::array<std::string, 5> codes;
    std::vector<int> messages;
    bool canMoveOn;
    bool modelShown;
    bool ok;
};

// Guards against a judgement text missing, doubled or wrong; an unusable
// model leading on to the simulation; a soft-error model kept.
TEST_F(ModelStepTest, StoredModelIsJudgedOnceOnDisplay) {
    const VerdictCase cases[] = {
        {"good", {"", "", "", "", ""}, {}, true, true, true},
        {"gain warning only", {"WMGain", "", "", "", ""}, {}, true, true, true},
        {"mean error", {"WMGain", "WMError", "", "", ""}, {kMsgModelWarning}, true, true, false},
        {"unstable", {"EMUnstable", "", "", "", ""}, {kMsgModelError}, false, true, false},
        {"soft error", {"EMSoft", "", "", "", ""}, {kMsgModelError}, false, false, false},
        {"soft error and mean error", {"EMSoft", "WMError", "", "", ""}, {kMsgModelError, kMsgModelWarning}, false,
         false, false},
    };
    for (const VerdictCase& c : cases) {
        DeleteProjectData();
        StoreModel(c.codes);
        CModelStep step(gate);   // a page made for the opened project
        const ModelRunResult r = step.Activate(project::kActivateOpened);
        ASSERT_TRUE(r.ran) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
        EXPECT_EQ(r.view.canMoveOn, c.canMoveOn) << c.name;
        EXPECT_EQ(r.view.modelShown, c.modelShown) << c.name;
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(P().GetE(), c.codes) << c.name;   // the codes stay
        if (!c.modelShown) {
            EXPECT_EQ(P().Data2().GetCount(), 0) << c.name;   // the derived model is cleared
            EXPECT_EQ(P().GetDelta_t(), 0.0) << c.name;
        }
        // The tab clicked again: shown, not reported again.
        EXPECT_TRUE(step.Activate(project::kActivateTabClicked).messages.empty()) << c.name;
    }
}

// Guards against a failed save of the data files passing unnoticed.
TEST_F(ModelStepTest, DataFilesThatCannotBeWrittenAreReported) {
    StoreModel({"", "", "", "", ""});
    BreakWorkFolder();
    CModelStep step(gate);
    const ModelRunResult r = step.Activate(project::kActivateTabClicked);
    EXPECT_FALSE(r.dataSaved);
    EXPECT_EQ(r.saveMessageId, kMsgSaveFailed);
    EXPECT_TRUE(r.view.canMoveOn);   // the model stays in memory
    const MoveOnResult m = step.MoveOn();
    EXPECT_FALSE(m.moved);
    EXPECT_EQ(m.messageId, kMsgSaveFailed);
    EXPECT_EQ(gate.HighestPage(), 0);
}

// Guards against a log that cannot be read leaving a half-loaded page.
TEST_F(ModelStepTest, MissingLogShowsNothing) {
    CModelStep step(gate);
    step.Activate(project::kActivatePageRequest);
    const ModelView v = step.LoadLog();
    EXPECT_FALSE(step.LastLoad().read);
    EXPECT_FALSE(v.logLoaded);
    EXPECT_EQ(step.Chart().rows, 0);
    EXPECT_FALSE(step.StartRun(0, 0));
}

}  // namespace
