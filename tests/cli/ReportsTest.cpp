// How a tuning job's outcome is shown: figures with "-" for absent ones, the
// side-by-side table and the JSON object.

#include <gtest/gtest.h>

#include <string>

#include "tuning/TuningReport.h"

using namespace varnex::tuning;

namespace {

// Guards against the "no value" marks printed as numbers, or a negative zero overshoot.
TEST(FigureTextTest, AbsentFiguresReadDash) {
    EXPECT_EQ(FigureText(kNoAdjustTime, kNoAdjustTime), "-");
    EXPECT_EQ(FigureText(kNoMVTotalVal, kNoMVTotalVal), "-");
    EXPECT_EQ(FigureText(kNoOverShoot, kNoOverShoot), "-");
    EXPECT_EQ(FigureText(-0.04f, kNoOverShoot), "0.0");
    EXPECT_EQ(FigureText(-0.06f, kNoOverShoot), "-0.1");
    EXPECT_EQ(FigureText(670.0f, kNoAdjustTime), "670.0");
    EXPECT_EQ(FigureText(0.0f, kNoAdjustTime), "0.0");
}

TuningOutcome TwoRuns() {
    TuningOutcome out;
    out.end = TuningOutcome::kCompleted;
    out.lastStep = TuningStep::kSave;
    out.base.ran = true;
    out.base.ok = true;
    out.base.result = SimResult{660.0f, 114287.2f, 0.6f, 150.0, 200.0, 0.0, 6.2, 88.0, 15.0, 0.65};
    out.current.ran = true;
    out.current.ok = true;
    out.current.result = SimResult{kNoAdjustTime, 114288.9f, 2.7f, 150.0, 200.0, 0.0, 7.1, 102.0, 17.0, 0.65};
    out.atRan = true;
    out.at = ATResult{true, 7.1, 102.0, 17.0};
    return out;
}

// Guards against the two runs' columns swapped, or an absent settling time shown as -1.0.
TEST(FiguresTableTest, BaseBesideCurrent) {
    const std::string table = FiguresTable(TwoRuns(), 0, 0, 0);
    EXPECT_NE(table.find("settling time s             660.0             -\n"), std::string::npos) << table;
    EXPECT_NE(table.find("MV integral"), std::string::npos);
    EXPECT_NE(table.find("overshoot degC                0.6           2.7\n"), std::string::npos) << table;
    EXPECT_NE(table.find("I s                            88           102\n"), std::string::npos) << table;
    const std::string energy = FiguresTable(TwoRuns(), 1, 1, 1500);
    EXPECT_NE(energy.find("energy Wh"), std::string::npos);
    EXPECT_NE(energy.find("overshoot degF"), std::string::npos);
    EXPECT_NE(energy.find("88.0"), std::string::npos);   // I with one decimal in 0.1 s units
}

// Guards against the JSON carrying a "no value" mark as a number, or missing members.
TEST(TuningJsonTest, CompletedJob) {
    TuningOutcome out = TwoRuns();
    out.modelJson = "{\"result\":true}";
    out.projectPath = "/d/Oven.tcs";
    out.chartPath = "/d/Oven_chart.svg";
    out.written = true;
    const std::string json = TuningJson(out, "virtual_controller", "{\"running\":false}");
    EXPECT_EQ(json.rfind("{\"status\":\"completed\",\"error\":null,", 0), 0u) << json;
    EXPECT_NE(json.find("\"model\":{\"result\":true}"), std::string::npos);
    EXPECT_NE(json.find("\"current\":{\"ok\":true,\"settling_time\":null,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"base\":{\"ok\":true,\"settling_time\":660,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"proposed\":{\"p\":7.1,\"i\":102,\"d\":17}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"written\":true"), std::string::npos);
    EXPECT_NE(json.find("\"project\":\"/d/Oven.tcs\",\"chart\":\"/d/Oven_chart.svg\""), std::string::npos);
    EXPECT_NE(json.find(",\"virtual_controller\":{\"running\":false}}"), std::string::npos) << json;
}

// Guards against a failed job printing made-up figures instead of nulls.
TEST(TuningJsonTest, FailedJobHasNulls) {
    TuningOutcome out;
    out.end = TuningOutcome::kFailed;
    out.error = "reading the controller's settings failed";
    out.lastStep = TuningStep::kSettings;
    out.messages = {13000};
    const std::string json = TuningJson(out);
    EXPECT_NE(json.find("\"status\":\"failed\""), std::string::npos);
    EXPECT_NE(json.find("\"step\":\"settings\""), std::string::npos);
    EXPECT_NE(json.find("\"messages\":[13000]"), std::string::npos);
    for (const char* key : {"model", "base", "current", "proposed", "logging", "project", "chart"})
        EXPECT_NE(json.find("\"" + std::string(key) + "\":null"), std::string::npos) << key;
    EXPECT_NE(json.find("\"written\":false"), std::string::npos);
}

}  // namespace
