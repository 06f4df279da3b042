// varnex-cli simulate and autotune on a project folder written with the
// project file writers; the figures must match a direct run of the engine.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "files/SeriesFiles.h"
#include "simulation/ATSimulation.h"
#include "simulation/Figures.h"
#include "simulation/PIDController.h"
#include "simulation/PIDSimulation.h"
#include "store/NumberFormat.h"
#include "tests/simulation/SimulationFixture.h"

namespace {

struct CliResult {
    int status = -1;
    std::string out;
};

// Runs the program; its standard error goes with its output when `withErrors`.
CliResult RunCli(const std::string& arguments, bool withErrors = false) {
    CliResult result;
    const std::string command = std::string(VARNEX_CLI) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The value after "key": in a flat JSON object (a number, true/false or null).
std::optional<std::string> JsonValue(const std::string& json, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const size_t at = json.find(tag);
    if (at == std::string::npos) return std::nullopt;
    const size_t start = at + tag.size();
    const size_t end = json.find_first_of(",}", start);
    return json.substr(start, end - start);
}

double JsonNumber(const std::string& json, const std::string& key) {
    const auto text = JsonValue(json, key);
    return text ? ParseDouble(*text) : -99999.0;
}

class SimulationCli : public SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        char pattern[] = "/tmp/varnex-sim-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        // y = 0.9 y + 0.2 u + 2.5: 25 at 0 %, gain 2 per %, dead time 3 s.
        SetModel({0.9, 0.0}, {0.2, 0.0}, 2.5, 1.0, 3.0, 25.0);
        for (long i = 0; i < 100; ++i) ASSERT_TRUE(P().Data2().SetRow(i, {double(i), 25.0, 25.0, 0.0}));
        ASSERT_TRUE(P().Data2().SetCount(100));
        ASSERT_TRUE(CModel().SaveData(m_Dir, "PJ"));
        ASSERT_TRUE(CData2().SaveData(m_Dir, "PJ"));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
        SimulationTest::TearDown();
    }
    std::string Project() const { return "--project " + m_Dir + " --prefix PJ"; }

    std::string m_Dir;
};

// The command must run the engine with exactly the options given: its
// figures equal those of a direct run with the same values.
TEST_F(SimulationCli, SimulateMatchesDirectRun) {
    const CliResult cli = RunCli("simulate " + Project() +
                                 " --p 150 --i 15 --d 2 --alpha 0.4 --sp0 25 --sp1 125 --chg-sp-time 10"
                                 " --end 600 --mv-high 90 --stable-range 0.5 --json");
    ASSERT_EQ(cli.status, 0) << cli.out;

    SetRun(25.0, 125.0, 10.0, 150.0, 15.0, 2.0, 0.4);
    ASSERT_TRUE(P().NowRun().SetMVUpperLimit(90.0f));
    ASSERT_TRUE(P().NowRun().SetStableRange(0.5f));
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 600.0));
    ASSERT_TRUE(CalcFixTime(P().NowRun(), 1.0));
    const SimResult& r = P().NowRun().GetResult();

    EXPECT_EQ(JsonValue(cli.out, "ok"), "true");
    EXPECT_EQ(JsonNumber(cli.out, "rows"), 602.0);
    EXPECT_NEAR(JsonNumber(cli.out, "settling_time"), r.AdjustTime, 1e-3);
    EXPECT_NEAR(JsonNumber(cli.out, "mv_total"), r.MVTotalVal, 1e-2);
    EXPECT_NEAR(JsonNumber(cli.out, "overshoot"), r.OverShoot, 1e-4);
    EXPECT_EQ(JsonNumber(cli.out, "sp1"), 125.0);
    EXPECT_GT(r.AdjustTime, 0.0f);
}

// --series writes every row as Time,SP,PV,MV.
TEST_F(SimulationCli, SeriesFileHoldsEveryRow) {
    const std::string series = m_Dir + "/series.csv";
    const CliResult cli = RunCli("simulate " + Project() + " --sp1 60 --end 20 --series " + series);
    ASSERT_EQ(cli.status, 0) << cli.out;
    std::ifstream in(series);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "Time,SP,PV,MV");
    int rows = 0;
    std::string last;
    while (std::getline(in, line)) {
        ++rows;
        last = line;
    }
    EXPECT_EQ(rows, 22);
    EXPECT_EQ(last.substr(0, last.find(',')), "21.000000");
}

// Without a figure (not settled) the JSON holds null, not the -1 mark.
TEST_F(SimulationCli, AbsentSettlingTimeIsNull) {
    const CliResult cli = RunCli("simulate " + Project() + " --sp1 200 --mv-high 50 --end 100 --json");
    ASSERT_EQ(cli.status, 0) << cli.out;   // 200 is out of reach at 50 %
    EXPECT_EQ(JsonValue(cli.out, "settling_time"), "null");
    EXPECT_NE(JsonValue(cli.out, "mv_total"), "null");
}

// Bad input: refused values and a missing model give an error status and no run.
TEST_F(SimulationCli, BadInputIsRefused) {
    EXPECT_EQ(RunCli("simulate " + Project() + " --p 0 --json").status, 2);
    EXPECT_EQ(RunCli("simulate " + Project() + " --alpha 1.5").status, 2);
    EXPECT_EQ(RunCli("simulate " + Project() + " --end -1").status, 2);
    EXPECT_EQ(RunCli("simulate " + Project() + " --ramp-unit 1.5").status, 2);
    EXPECT_EQ(RunCli("simulate " + Project() + " --mv-high nan").status, 2);
    EXPECT_EQ(RunCli("simulate --project " + m_Dir + " --prefix NONE --json").status, 1);
    EXPECT_EQ(RunCli("simulate --project " + m_Dir + " --prefix ../PJ").status, 1);
    EXPECT_EQ(RunCli("simulate --prefix PJ").status, 2);
}

// Options outside the ranges of the simulation page and its dialogs are
// refused before any run, with a message that names the option and its
// range: a set point of 1e57 used to run and print non-finite figures.
TEST_F(SimulationCli, OptionsOutsideThePageRangesAreRefused) {
    const struct {
        const char* command;
        const char* options;
        const char* message;
    } cases[] = {
        {"simulate", "--sp1 1e57", "--sp1 1e+57 lies outside -200..1300 (the set-point range of input type 5 in degC)"},
        {"simulate", "--sp0 -200.5", "--sp0 -200.5 lies outside -200..1300"},
        {"simulate", "--chg-sp-time 60001", "--chg-sp-time 60001 lies outside 0..60000"},
        {"simulate", "--end 0", "--end 0 lies outside 1..60000"},
        {"simulate", "--end 1e300", "--end 1e+300 lies outside 1..60000"},
        {"simulate", "--p 1000", "--p 1000 lies outside 0.1..999.9"},
        {"simulate", "--i 10000", "--i 10000 lies outside 0..9999"},
        {"simulate", "--d -1", "--d -1 lies outside 0..9999"},
        {"simulate", "--alpha 1.01", "--alpha 1.01 lies outside 0.00..1.00"},
        {"simulate", "--ramp-down -2", "--ramp-down -2 lies outside -1..9999"},
        {"simulate", "--ramp-unit 3", "--ramp-unit 3 lies outside 0..2"},
        {"simulate", "--step 100.5", "--step 100.5 lies outside -100.0..100.0"},
        {"simulate", "--stable-range 100.1", "--stable-range 100.1 lies outside 0.1..100.0"},
        {"simulate", "--power 1.5", "--power 1.5 lies outside 0..100000, whole numbers"},
        {"simulate", "--heat-factor 0", "--heat-factor 0 lies outside 0.1..10.0"},
        {"simulate", "--mv-high 40 --mv-low 50", "--mv-low 50.0 must lie below the MV upper limit 40.0"},
        {"simulate", "--step-start 500 --step-end 100", "--step-start 500 must not lie after the step's end 100"},
        {"autotune", "--sp1 1e57", "--sp1 1e+57 lies outside -200..1300"},
        {"autotune", "--sp1 -1e300", "--sp1 -1e+300 lies outside -200..1300"},
    };
    for (const auto& c : cases) {
        const CliResult cli = RunCli(std::string(c.command) + " " + Project() + " " + c.options + " --json", true);
        EXPECT_EQ(cli.status, 2) << c.command << " " << c.options << "\n" << cli.out;
        EXPECT_NE(cli.out.find(c.message), std::string::npos) << c.command << " " << c.options << "\n" << cli.out;
        EXPECT_EQ(cli.out.find("\"ok\""), std::string::npos) << "ran anyway: " << c.options;
    }
    // The limits themselves are accepted.
    EXPECT_EQ(RunCli("simulate " + Project() + " --sp1 1300 --sp0 -200 --end 60 --json").status, 0);
}

// autotune proposes the values the AT simulation gives for the same SP.
TEST_F(SimulationCli, AutotuneMatchesDirectRun) {
    const CliResult cli = RunCli("autotune " + Project() + " --sp1 150 --json");
    ASSERT_EQ(cli.status, 0) << cli.out;

    SetRun(25.0, 150.0, 0.0, 10.0, 10.0, 10.0, 0.5);
    CATContext ctx;
    const ATResult r = ATSimulation(P(), ctx, 0);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(JsonValue(cli.out, "ok"), "true");
    EXPECT_NEAR(JsonNumber(cli.out, "p"), r.P, 1e-9);
    EXPECT_NEAR(JsonNumber(cli.out, "i"), r.I, 1e-9);
    EXPECT_NEAR(JsonNumber(cli.out, "d"), r.D, 1e-9);
    EXPECT_NEAR(JsonNumber(cli.out, "l"), ctx.Record().L, 1e-9);
    EXPECT_NEAR(JsonNumber(cli.out, "r"), ctx.Record().R, 1e-9);
    EXPECT_EQ(JsonNumber(cli.out, "cycle_rows"), double(ctx.GetCount()));
}

// An AT set point the process cannot reach fails with exit status 1.
TEST_F(SimulationCli, AutotuneWithoutCycleFails) {
    const CliResult cli = RunCli("autotune " + Project() + " --sp1 500 --json");   // at most 225
    EXPECT_EQ(cli.status, 1);
    EXPECT_EQ(JsonValue(cli.out, "ok"), "false");
    EXPECT_EQ(JsonNumber(cli.out, "p"), 0.0);
}

}  // namespace
