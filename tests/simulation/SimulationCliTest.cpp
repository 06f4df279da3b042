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

CliResult RunCli(const std::string& arguments) {
    CliResult result;
    const std::string command = std::string(VARNEX_CLI) + " " + arguments + " 2>/dev/null";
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
