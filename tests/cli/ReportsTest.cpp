// The command line's reports: the side-by-side table of a tuning job and the
// JSON objects of a job and of an identification, from typed facts.

#include <gtest/gtest.h>

#include <string>

#include "cli/Reports.h"

using namespace varnex::cli;
using namespace varnex::tuning;

namespace {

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
    ModelFacts model;
    model.result = true;
    model.codes = {"WMError", "", "", "", ""};
    model.rangeEnd = 2400;
    model.tsp = 120.0;
    out.model = model;
    out.projectPath = "/d/Oven.tcs";
    out.chartPath = "/d/Oven_chart.svg";
    out.written = true;
    const std::string json = TuningJson(out, "virtual_controller", "{\"running\":false}");
    EXPECT_EQ(json.rfind("{\"status\":\"completed\",\"error\":null,", 0), 0u) << json;
    EXPECT_NE(json.find("\"model\":{\"result\":true,\"reason\":null,\"reason_code\":\"none\",\"layout\":0,"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"codes\":[\"WMError\",\"\",\"\",\"\",\"\"],\"model_range\":[0,2400],\"tsp\":120,"),
              std::string::npos)
        << json;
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

// Guards against a failed or unstable identification printing figures that
// read like a model, a missing reason, or coefficients out of order.
TEST(ModelJsonTest, FiguresOnlyForAModel) {
    ModelFacts f;
    f.result = true;
    f.a = {1.5, -0.6, 0.0, 0.0, 0.0};
    f.b = {0.25, 0.0, 0.0, 0.0, 0.0};
    f.gain = 300.0;
    std::string json = ModelJson(f);
    EXPECT_EQ(json.rfind("{\"result\":true,\"reason\":null,", 0), 0u) << json;
    EXPECT_NE(json.find("\"a\":[1.5,-0.6,0,0,0],\"b\":[0.25,0,0,0,0]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"gain\":300,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"tsp\":null"), std::string::npos) << json;

    f.failure = ModelFailure::kUnstableModel;   // stored and judged, figures never computed
    json = ModelJson(f);
    EXPECT_NE(json.find("\"a\":[1.5,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"gain\":null,\"time_constant\":null,\"model_offset\":null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"reason_code\":\"" + std::string(ModelFailureKey(ModelFailure::kUnstableModel)) + "\""),
              std::string::npos)
        << json;

    f.result = false;
    f.failure = ModelFailure::kNoStep;
    json = ModelJson(f);
    EXPECT_NE(json.find("\"reason\":\"" + std::string(ModelFailureText(ModelFailure::kNoStep)) + "\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"delta_t\":null,\"a\":null,\"b\":null,\"c\":null"), std::string::npos) << json;
}

}  // namespace
