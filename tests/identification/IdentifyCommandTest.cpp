// varnex-cli identify, run as a program on generated log files.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "store/NumberFormat.h"
#include "tests/identification/SyntheticLog.h"

namespace {

// A status of -1 means the program could not be started or did not end by a normal exit; otherwise
// it is the exit code. The text in out is standard output alone.
struct CliRun {
    int status = -1;
    std::string out;
};

// The arguments are pasted unquoted into a shell command, so a path containing a space would be
// split in two. Standard error is discarded and cannot mix with the JSON that the tests search.
CliRun Identify(const std::string& arguments) {
    const std::string command = std::string(VARNEX_CLI_PATH) + " identify " + arguments + " 2>/dev/null";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
    // The loop above reads to end of file first, so the program cannot block on a full pipe while
    // pclose waits for it.
    const int raw = pclose(pipe);
    // Death by a signal becomes -1, which matches none of the exit codes 0, 1 and 2 the tests
    // expect.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The number after "key": in the JSON text (NaN when absent).
double JsonNumber(const std::string& json, const std::string& key) {
    // Searching with both quotes and the colon keeps a short key such as "a" from matching inside
    // a longer one.
    const size_t p = json.find("\"" + key + "\":");
    if (p == std::string::npos) return std::nan("");
    // The 3 covers the two quotes and the colon: for "gain" the number starts 4 + 3 = 7 characters
    // after p.
    return ParseDouble(std::string_view(json).substr(p + key.size() + 3));
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class IdentifyCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a directory named after itself, so equal file names in different tests do
        // not collide.
        dir = testing::TempDir() + "/identify_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(dir.c_str(), 0755);
    }
    // The program's own Log_data.csv layout.
    std::string WriteLog(const FopdtLog& log, const char* name) {
        const std::string path = dir + "/" + name;
        std::ofstream out(path);
        out << "Date,Time,SP,PV,MV\n";
        for (long i = 0; i < log.rows; ++i) {
            const double t = static_cast<double>(i) * log.interval;
            // The clock starts at 36000 s, which is 10:00:00, and drops fractions of a second: t =
            // 100 gives 36100 and "10:01:40.00". An interval below 1 s would therefore repeat
            // times.
            const long s = 36000 + static_cast<long>(t);
            char clock[48];
            std::snprintf(clock, sizeof clock, "%02ld:%02ld:%02ld.00", s / 3600, (s % 3600) / 60, s % 60);
            // The row exactly at the step time already carries the new SP and MV.
            const bool after = t >= log.stepTime;
            // The leading comma leaves the Date column empty.
            out << "," << clock << "," << FormatFixed(after ? log.spAfter : log.spBefore, 1) << ","
                << FormatFixed(log.PvAt(t), 3) << "," << FormatFixed(after ? log.mvAfter : log.mvBefore, 1) << "\n";
        }
        // The stream is closed when the function returns, so the file is complete before the
        // program opens it.
        return path;
    }
    std::string dir;
};

// A logged step response is identified; the JSON carries the model and the
// files are written with the prefix.
TEST_F(IdentifyCommand, IdentifiesAndWritesProjectFiles) {
    FopdtLog log;
    log.timeConstant = 100.0;
    const std::string path = WriteLog(log, "step.csv");
    const CliRun run = Identify(path + " --sampling-width 1 --na 2 --nb 2 --json --out " + dir + " --prefix T");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\"result\":true"), std::string::npos);
    EXPECT_NE(run.out.find("\"codes\":[\"\",\"\",\"\",\"\",\"\"]"), std::string::npos) << run.out;
    EXPECT_NEAR(JsonNumber(run.out, "gain"), 200.0, 4.0);
    EXPECT_EQ(JsonNumber(run.out, "delta_t"), 1.0);
    // The step time counts from the first record, not from the clock: 100, not 36100.
    EXPECT_EQ(JsonNumber(run.out, "tsp"), 100.0);
    EXPECT_GT(JsonNumber(run.out, "data2_count"), 500.0);
    // Only the start of the range is fixed; the text stops at the comma because the end is chosen
    // by the run.
    EXPECT_NE(run.out.find("\"model_range\":[0,"), std::string::npos);
    for (const char* f : {"Model.csv", "Data1.csv", "Data2.csv", "Data3.csv"}) EXPECT_TRUE(Exists(dir + "/T_" + f)) << f;
}

// A run that fails still prints its codes, exits 1 and writes the codes.
TEST_F(IdentifyCommand, FailedRunPrintsCodesAndExitsOne) {
    FopdtLog flat;
    flat.spAfter = flat.spBefore;
    // MV has to stay level as well as SP, since an MV rising from 0 also counts as a step.
    flat.mvAfter = flat.mvBefore;
    const std::string path = WriteLog(flat, "flat.csv");
    const CliRun run = Identify(path + " --json --out " + dir + " --prefix F");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\"codes\":[\"EMSoft\""), std::string::npos) << run.out;
    EXPECT_TRUE(Exists(dir + "/F_Model.csv"));
    EXPECT_FALSE(Exists(dir + "/F_Data2.csv"));   // no Data2 after a failed run
}

// A failed run says why, in the JSON and in the text, and prints no model:
// no coefficients or figures that could be taken for one (they were zeros).
TEST_F(IdentifyCommand, FailedRunSaysWhyAndPrintsNoModel) {
    FopdtLog flat;
    flat.spAfter = flat.spBefore;
    flat.mvAfter = flat.mvBefore = 10.0;
    FopdtLog oneRow;
    oneRow.rows = 1;
    const struct {
        const char* file;
        const FopdtLog& log;
        const char* code;
        const char* text;
    } cases[] = {
        {"flat.csv", flat, "no_step", "no step found"},
        {"one.csv", oneRow, "too_few_rows", "too few rows"},
    };
    for (const auto& c : cases) {
        const std::string path = WriteLog(c.log, c.file);
        const CliRun json = Identify(path + " --json");
        EXPECT_EQ(json.status, 1) << c.file;
        // There is no closing quote after the text, so the reason may continue beyond these words;
        // the reason code below must match in full.
        EXPECT_NE(json.out.find("\"result\":false,\"reason\":\"" + std::string(c.text)), std::string::npos)
            << json.out;
        EXPECT_NE(json.out.find("\"reason_code\":\"" + std::string(c.code) + "\""), std::string::npos) << json.out;
        for (const char* key : {"delta_t", "a", "b", "c", "dead_time", "gain", "time_constant", "model_offset",
                                "err_average"})
            EXPECT_NE(json.out.find("\"" + std::string(key) + "\":null"), std::string::npos) << key << json.out;

        const CliRun text = Identify(path);
        EXPECT_EQ(text.status, 1) << c.file;
        EXPECT_NE(text.out.find("result        failed: " + std::string(c.text)), std::string::npos) << text.out;
        // The newline ties each label to the start of a line, and the trailing space keeps "a"
        // from matching a longer label.
        for (const char* line : {"\na ", "\ngain ", "\ntime constant ", "\ndead time "})
            EXPECT_EQ(text.out.find(line), std::string::npos) << line << text.out;
    }
    // A model carries no reason.
    FopdtLog good;
    const CliRun run = Identify(WriteLog(good, "good.csv") + " --json");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\"result\":true,\"reason\":null,\"reason_code\":\"none\""), std::string::npos)
        << run.out;
}

// Bad options are refused before anything runs; a prefix cannot leave DIR.
TEST_F(IdentifyCommand, RefusesBadOptions) {
    FopdtLog log;
    const std::string path = WriteLog(log, "step.csv");
    // The plain literals are wrapped in std::string because all elements of the list must have one
    // type. The last entry gives a directory without a prefix, which is refused too.
    for (const std::string& bad : {std::string("--na 6"), std::string("--sampling-width 101"),
                                   std::string("--range 10 99999"), std::string("--offset x"),
                                   "--out " + dir + " --prefix ../escape", "--out " + dir}) {
        // Exit code 2 marks refused options, as distinct from 1 for a failed run or an unreadable
        // log.
        EXPECT_EQ(Identify(path + " " + bad).status, 2) << bad;
    }
    // This is where the model file would land if the "../" in the prefix were followed.
    EXPECT_FALSE(Exists(dir + "/../escape_Model.csv"));
    EXPECT_EQ(Identify(dir + "/missing.csv").status, 1);
}

}  // namespace
