// The whole tuning job against the virtual controller with its default
// bench oven, in virtual time: the logging run is stepped on a manual clock
// over the in-process line, so a job of an hour of controller time takes
// well under a second and repeats exactly.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "comm/ComService.h"
#include "comm/line/ControllerLine.h"
#include "files/project/FileOps.h"
#include "files/project/ProjectArchive.h"
#include "files/project/ProjectLoad.h"
#include "tests/store/StoreFixture.h"
#include "tuning/SimulationStep.h"
#include "tuning/TuningJob.h"

using namespace varnex;
using namespace varnex::tuning;
namespace fs = std::filesystem;

namespace {

// 2024-05-01 09:00:00 UTC.
constexpr std::int64_t kStartMs = 1714554000000;

// Calls the test's hooks on the job's notifications.
class CHooks : public ITuningObserver {
public:
    std::function<void(TuningStep)> onStep;
    std::function<void(const LoggingSample&)> onSample;
    std::function<void(int)> onProgress;
    std::vector<TuningStep> steps;
    std::vector<int> messages;

    void OnStep(TuningStep step) override {
        steps.push_back(step);
        if (onStep) onStep(step);
    }
    void OnLoggingSample(const LoggingSample& s) override {
        if (onSample) onSample(s);
    }
    void OnProgress(TuningStep, int percent) override {
        if (onProgress) onProgress(percent);
    }
    void OnMessage(int id) override { messages.push_back(id); }
};

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

long DataLines(const std::string& path) {
    std::ifstream in(path);
    long lines = 0;
    std::string line;
    while (std::getline(in, line)) ++lines;
    return lines > 0 ? lines - 1 : 0;   // without the header
}

class TuningJobTest : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        char name[] = "/tmp/varnex-tune-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root = name;
        dir = root + "/job";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
        FreshStore::TearDown();
    }

    TuningOptions Options(bool write = false) {
        TuningOptions o;
        o.dir = dir;
        o.prefix = "Oven";
        o.withAt = true;
        o.spAt = 150.0;
        o.spStart = 150.0;
        o.spRising = 200.0;
        o.write = write;
        return o;
    }
    TuningOutcome RunJob(const TuningOptions& options, CHooks* hooks = nullptr) {
        CTuningJob job(options, *m_Line, hooks);
        m_Job = &job;
        TuningOutcome out = job.Run();
        m_Job = nullptr;
        m_HighestPage = job.Gate().HighestPage();
        return out;
    }
    // The controller as the job must leave it: stopped, no AT, write enable as found, port closed.
    void ExpectControllerSafe(bool writeEnableFound) {
        const emu::ControllerSnapshot s = controller.Snapshot();
        EXPECT_FALSE(s.running);
        EXPECT_FALSE(s.atRunning);
        EXPECT_EQ(s.writeEnabled, writeEnableFound);
        EXPECT_EQ(line.openPorts, 0);
    }
    double ControllerValue(const q7r::Variable& v, double scale) {
        const std::optional<std::int32_t> raw = controller.Variable(v);
        return raw ? *raw / scale : -1.0;
    }
    // Opens the saved archive the way the project's Open does, in a fresh
    // work folder and a fresh store; the highest page it allows.
    int Reopen(const std::string& archive) {
        const std::string work = root + "/reopen";
        fs::create_directories(work);
        DeleteProjectData();
        DeleteSettingData();
        if (!project::CopyFileReplacing(archive, project::ArchivePathOf(work, "Oven"))) return -1;
        int highest = -1;
        if (!project::LoadProject(work, "Oven", nullptr, highest)) return -1;
        return highest;
    }
    std::string Path(const char* name) const { return dir + "/Oven_" + name; }

    std::string root;
    std::string dir;
    // The virtual controller in-process, in virtual time: the logging run is stepped.
    static std::unique_ptr<CControllerLine> VirtualLine() {
        LineOptions options;
        options.kind = LineOptions::Kind::kVirtualController;
        options.virtualTimeStartMs = kStartMs;
        return CControllerLine::Open(options);
    }
    std::unique_ptr<CControllerLine> m_Line = VirtualLine();
    emu::CVirtualController& controller = *m_Line->Virtual();
    emu::InProcessLine& line = *m_Line->InProcess();
    CTuningJob* m_Job = nullptr;
    int m_HighestPage = -1;   // the job's page gate after the run
};

// Guards against the job ending without a usable model, with a PID outside the controller's
// ranges, with a proposal that does not settle, with a project that does not reopen with the
// same figures, or with the controller left running or write-enabled.
TEST_F(TuningJobTest, CompletedJobWritesSettlingPidAndSavesReopenableProject) {
    CHooks hooks;
    const TuningOutcome out = RunJob(Options(true), &hooks);
    ASSERT_EQ(out.end, TuningOutcome::kCompleted) << out.error;
    EXPECT_EQ(out.controllerModel, emu::kDefaultModel);
    EXPECT_EQ(hooks.steps, (std::vector<TuningStep>{TuningStep::kSettings, TuningStep::kLogging, TuningStep::kModel,
                                                    TuningStep::kBaseRun, TuningStep::kAutoTune,
                                                    TuningStep::kCurrentRun, TuningStep::kWrite,
                                                    TuningStep::kSave}));

    // A usable model: stored, no error code, close to the oven (K 300, T 1800 s, L 30 s).
    EXPECT_TRUE(out.modelUsable);
    for (const std::string& code : P().GetE()) EXPECT_NE(code.rfind('E', 0), 0u) << code;
    ASSERT_TRUE(out.model.has_value());
    EXPECT_TRUE(out.model->result);
    EXPECT_NEAR(P().GetG(), 300.0, 60.0);
    EXPECT_NEAR(P().GetF(), 1800.0, 400.0);

    // The proposal lies within the controller's ranges, in whole seconds (ID_TIME_UNIT 0).
    ASSERT_TRUE(out.at.Ok);
    EXPECT_GE(out.at.P, 0.1);
    EXPECT_LE(out.at.P, 999.9);
    for (double v : {out.at.I, out.at.D}) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 9999.0);
        EXPECT_EQ(v, std::round(v));
    }
    EXPECT_GT(out.at.I, 0.0);

    // Base run with the logged PID, current run with the proposal; the current one settles.
    ASSERT_TRUE(out.base.ran && out.base.ok);
    EXPECT_DOUBLE_EQ(out.base.result.SimP, S().GetLogP());
    EXPECT_EQ(out.base.result.SP1, 200.0);   // the target SP from the log
    ASSERT_TRUE(out.current.Settled());
    EXPECT_EQ(out.current.result.SimP, out.at.P);
    EXPECT_EQ(out.current.result.SimD, out.at.D);

    // Written as the simulation page writes, and the controller left safe.
    EXPECT_TRUE(out.written) << out.writeRefusal;
    EXPECT_DOUBLE_EQ(ControllerValue(q7r::kP, 10.0), out.at.P);
    EXPECT_DOUBLE_EQ(ControllerValue(q7r::kI, 1.0), out.at.I);
    EXPECT_DOUBLE_EQ(ControllerValue(q7r::kD, 1.0), out.at.D);
    ExpectControllerSafe(false);

    // Project and chart.
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(out.projectPath, dir + "/Oven.tcs");
    EXPECT_EQ(out.chartPath, dir + "/Oven_chart.svg");
    std::ifstream chart(out.chartPath);
    const std::string svg((std::istreambuf_iterator<char>(chart)), std::istreambuf_iterator<char>());
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("PV current"), std::string::npos);
    std::vector<project::ArchiveMember> members;
    ASSERT_TRUE(project::InspectArchive(out.projectPath, "Oven", members));
    EXPECT_EQ(members.size(), 11u);   // every file of the project set

    ASSERT_EQ(Reopen(out.projectPath), 3);
    const SimResult now = GetProjectData()->NowRun().GetResult();
    const SimResult bas = GetSettingData()->BasRun().GetResult();
    for (const auto& [saved, read] : {std::pair{out.current.result, now}, std::pair{out.base.result, bas}}) {
        EXPECT_EQ(FigureText(read.AdjustTime, kNoAdjustTime), FigureText(saved.AdjustTime, kNoAdjustTime));
        EXPECT_EQ(FigureText(read.MVTotalVal, kNoMVTotalVal), FigureText(saved.MVTotalVal, kNoMVTotalVal));
        EXPECT_EQ(FigureText(read.OverShoot, kNoOverShoot), FigureText(saved.OverShoot, kNoOverShoot));
        EXPECT_DOUBLE_EQ(read.SimP, saved.SimP);
        EXPECT_DOUBLE_EQ(read.SimI, saved.SimI);
    }
    EXPECT_GT(GetProjectData()->NowRun().GetCount(), 10);
    EXPECT_EQ(m_HighestPage, 3);   // the simulation page is open, as after the pages' steps
}

// Guards against the write switching write enable off when the controller had it on, or
// leaving the controller running.
TEST_F(TuningJobTest, WriteEnableFoundOnIsLeftOn) {
    controller.SetWriteEnable(true);
    const TuningOutcome out = RunJob(Options(true));
    ASSERT_EQ(out.end, TuningOutcome::kCompleted) << out.error;
    EXPECT_TRUE(out.written);
    ExpectControllerSafe(true);
}

// Guards against values reaching the controller without --write.
TEST_F(TuningJobTest, WithoutWriteTheControllerKeepsTheLoggedPid) {
    const TuningOutcome out = RunJob(Options(false));
    ASSERT_EQ(out.end, TuningOutcome::kCompleted) << out.error;
    EXPECT_FALSE(out.written);
    EXPECT_FALSE(out.writeAsked);
    ASSERT_TRUE(out.at.Ok);
    EXPECT_DOUBLE_EQ(ControllerValue(q7r::kP, 10.0), S().GetLogP());   // the controller's own AT result
    EXPECT_DOUBLE_EQ(ControllerValue(q7r::kI, 1.0), S().GetLogI());
    ExpectControllerSafe(false);
}

struct StopCase {
    const char* name;
    int phase;   // logging phase in which the stop comes
    bool dataLog;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class TuningJobStop : public TuningJobTest, public testing::WithParamInterface<StopCase> {};

// Guards against Ctrl-C during logging leaving the oven heating or the AT running, losing
// what was logged, or not saving it as a project.
TEST_P(TuningJobStop, DuringLoggingEndsSafelyAndKeepsTheLog) {
    const StopCase& c = GetParam();
    CHooks hooks;
    int seen = 0;
    hooks.onSample = [&](const LoggingSample& s) {
        if (s.phase == c.phase && ++seen == 30 && m_Job) m_Job->RequestStop();
    };
    const TuningOutcome out = RunJob(Options(true), &hooks);
    EXPECT_EQ(out.end, TuningOutcome::kStopped) << out.error;
    EXPECT_EQ(out.lastStep, TuningStep::kLogging);
    EXPECT_FALSE(out.written);
    ExpectControllerSafe(false);
    EXPECT_GE(DataLines(Path("Log_AT.csv")), 30);
    EXPECT_EQ(fs::exists(Path("Log_data.csv")), c.dataLog);
    if (c.dataLog) {
        EXPECT_GE(DataLines(Path("Log_data.csv")), 30);
    }
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(out.lastPage, 1);
    EXPECT_TRUE(out.chartPath.empty());
    std::vector<project::ArchiveMember> members;
    ASSERT_TRUE(project::InspectArchive(out.projectPath, "Oven", members));
    bool atLog = false;
    for (const auto& m : members) atLog = atLog || m.setName == std::string("Log_AT.csv");
    EXPECT_TRUE(atLog);
    EXPECT_EQ(Reopen(out.projectPath), 1);
    EXPECT_EQ(m_HighestPage, 1);   // the model page stays closed
}

INSTANTIATE_TEST_SUITE_P(Phases, TuningJobStop,
                         testing::Values(StopCase{"DuringAt", LOGGING_PHASE_AT, false},
                                         StopCase{"DuringSettling", LOGGING_PHASE_START, false},
                                         StopCase{"DuringStepResponse", LOGGING_PHASE_RISING, true}),
                         [](const testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// Guards against a cancelled model run being used or saved as a model.
TEST_F(TuningJobTest, StopDuringModelKeepsTheLogsWithoutAModel) {
    CHooks hooks;
    hooks.onProgress = [this](int) {
        if (m_Job) m_Job->RequestStop();
    };
    const TuningOutcome out = RunJob(Options(), &hooks);
    EXPECT_EQ(out.end, TuningOutcome::kStopped);
    EXPECT_EQ(out.lastStep, TuningStep::kModel);
    EXPECT_FALSE(out.base.ran);
    EXPECT_FALSE(fs::exists(Path("Model.csv")));
    EXPECT_TRUE(fs::exists(Path("Log_data.csv")));
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(Reopen(out.projectPath), 1);
}

// Guards against a stop before the AT simulation still proposing (or writing) values.
TEST_F(TuningJobTest, StopBeforeAutoTuningKeepsTheBaseRun) {
    CHooks hooks;
    hooks.onStep = [this](TuningStep step) {
        if (step == TuningStep::kAutoTune && m_Job) m_Job->RequestStop();
    };
    const TuningOutcome out = RunJob(Options(true), &hooks);
    EXPECT_EQ(out.end, TuningOutcome::kStopped);
    EXPECT_TRUE(out.base.ok);
    EXPECT_FALSE(out.at.Ok);
    EXPECT_FALSE(out.current.ran);
    EXPECT_FALSE(out.written);
    EXPECT_FALSE(out.chartPath.empty());   // the base run is drawn
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(Reopen(out.projectPath), 3);
    ExpectControllerSafe(false);
}

// Guards against a stop during the write cutting it short (write enable or the hold setting
// left changed) or being reported as a stopped job after the write was made.
TEST_F(TuningJobTest, StopDuringTheWriteFinishesIt) {
    CHooks hooks;
    bool stopAsked = false;
    hooks.onStep = [&](TuningStep step) {
        if (step != TuningStep::kWrite || !m_Job) return;
        m_Job->RequestStop();
        stopAsked = m_Job->StopRequested();
    };
    const TuningOutcome out = RunJob(Options(true), &hooks);
    ASSERT_TRUE(stopAsked);
    EXPECT_EQ(out.end, TuningOutcome::kCompleted) << out.error;
    EXPECT_TRUE(out.written) << out.writeRefusal;
    EXPECT_DOUBLE_EQ(ControllerValue(q7r::kP, 10.0), out.at.P);
    EXPECT_TRUE(out.saved);
    ExpectControllerSafe(false);
}

struct RefusalCase {
    const char* name;
    std::function<void(emu::CVirtualController&)> setUp;
    int message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class TuningJobRefusal : public TuningJobTest, public testing::WithParamInterface<RefusalCase> {};

// Guards against a controller the settings page refuses being driven anyway, or files
// being left behind by the refusal.
TEST_P(TuningJobRefusal, NothingIsChangedOrWritten) {
    GetParam().setUp(controller);
    const std::optional<std::int32_t> spBefore = controller.Variable(q7r::kSP);
    CHooks hooks;
    const TuningOutcome out = RunJob(Options(true), &hooks);
    EXPECT_EQ(out.end, TuningOutcome::kFailed);
    EXPECT_EQ(out.lastStep, TuningStep::kSettings);
    EXPECT_EQ(out.messages, std::vector<int>{GetParam().message});
    EXPECT_EQ(hooks.messages, out.messages);
    EXPECT_FALSE(out.error.empty());
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(FilesIn(dir).empty());
    EXPECT_EQ(controller.Variable(q7r::kSP), spBefore);
    ExpectControllerSafe(false);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TuningJobRefusal,
    testing::Values(
        RefusalCase{"OnOffControl", [](emu::CVirtualController& c) { c.SetVariable(q7r::kPIDOnOff, 0); }, 13005},
        RefusalCase{"HeatingAndCooling",
                    [](emu::CVirtualController& c) { c.SetVariable(q7r::kStandardHeatCool, 1); }, 13005},
        RefusalCase{"DirectAction", [](emu::CVirtualController& c) { c.SetVariable(q7r::kDirectReverse, 1); },
                    13005},
        RefusalCase{"SelfTuningOn", [](emu::CVirtualController& c) { c.SetVariable(q7r::kST, 1); }, 13005},
        RefusalCase{"EventInputAssigned",
                    [](emu::CVirtualController& c) {
                        c.SetOption(c.Option() | 1);
                        c.SetVariable(q7r::kEV1, 1);
                    },
                    13005},
        RefusalCase{"AnalogInput", [](emu::CVirtualController& c) { c.SetVariable(q7r::kSensorType, 25); }, 13005},
        RefusalCase{"UnsupportedModel", [](emu::CVirtualController& c) { c.SetModel(emu::kUnsupportedModel); },
                    13006}),
    [](const testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// Guards against a job replacing or mixing with the files of an earlier project in the folder.
TEST_F(TuningJobTest, FolderHoldingTheProjectIsRefused) {
    fs::create_directories(dir);
    {
        std::ofstream(Path("Log_data.csv")) << "earlier\n";
    }
    const TuningOutcome out = RunJob(Options());
    EXPECT_EQ(out.end, TuningOutcome::kFailed);
    EXPECT_NE(out.error.find("already holds"), std::string::npos);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"Oven_Log_data.csv"});
    EXPECT_EQ(DataLines(Path("Log_data.csv")), 0);
    EXPECT_EQ(line.connects, 0);
}

// Guards against a set point outside the input range reaching the controller.
TEST_F(TuningJobTest, SetPointOutsideTheInputRangeIsRefusedBeforeLogging) {
    TuningOptions o = Options();
    o.spRising = 1500.0;   // input type 5: -200..1300 degC
    const TuningOutcome out = RunJob(o);
    EXPECT_EQ(out.end, TuningOutcome::kFailed);
    EXPECT_EQ(out.lastStep, TuningStep::kSettings);
    EXPECT_NE(out.error.find("-200..1300"), std::string::npos) << out.error;
    EXPECT_TRUE(FilesIn(dir).empty());
    ExpectControllerSafe(false);
}

}  // namespace

namespace {

// Guards against --write sending a PID whose simulation failed or does not settle.
TEST(WriteRefusalTest, OnlySettledProposalsAreWritten) {
    RunOutcome run;
    EXPECT_FALSE(WriteRefusalFor(run).empty());   // never simulated
    run.ran = true;
    run.ok = true;
    run.result.AdjustTime = kNoAdjustTime;
    EXPECT_NE(WriteRefusalFor(run).find("does not settle"), std::string::npos);
    run.result.AdjustTime = 670.0f;
    EXPECT_EQ(WriteRefusalFor(run), "");
    run.ok = false;
    EXPECT_FALSE(WriteRefusalFor(run).empty());
}

}  // namespace
