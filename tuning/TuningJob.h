#pragma once
// One whole tuning job without a window, in the order of the workflow:
//   1. settings:   read the controller's settings, refuse what the settings
//                  page refuses (13005), store them, settings complete;
//   2. logging:    the logging experiment (AT, settling, SP step);
//   3. model:      import the log, identify and judge the model (23000/23001);
//   4. base run:   simulate with the PID in use during logging, target SP
//                  from the log;
//   5. auto-tune:  the AT simulation on the model proposes P, I and D;
//   6. current run: simulate with the proposed PID;
//   7. write:      only when asked, the proposed values to the controller
//                  (SaveSimSettings, as the simulation page's write);
//   8. save:       every file of the steps reached, packed as <prefix>.tcs;
//                  and the chart of the base and current runs as SVG.
//
// The folder DIR is the job's work folder: the project's CSV files live there
// as '<prefix>_<name>.csv', beside the archive '<prefix>.tcs' and the chart
// '<prefix>_chart.svg'. A folder that already holds files of the prefix is
// refused, so that nothing of an earlier job is replaced or mixed in.
//
// RequestStop (Ctrl-C) ends the job at the next safe point: a logging run
// stops as the logging page's STOP does (controller to STOP, AT cancelled,
// write enable as found, logs complete), the model, simulation and AT runs
// are cancelled through their run flags; the settings read and the write
// are never cut short. What was reached is saved as a project.
//
// Each step is the one the pages take (tuning/SettingsStep.h, ModelStep.h,
// SimulationStep.h); where the job chooses differently from a page, the
// choice is an option of the step (SimulationOptions: the AT's own D is
// kept, only a settled proposal is written, the current run starts afresh
// from the model). The job uses the process-wide store and the line it is
// given; one job runs at a time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "comm/line/ControllerLine.h"
#include "logging/LoggingSession.h"
#include "simulation/ATSimulation.h"
#include "store/SimRun.h"
#include "tuning/ModelStep.h"
#include "tuning/PageGate.h"
#include "tuning/SimulationStep.h"

namespace varnex::tuning {

enum class TuningStep : int {
    kNone = 0,
    kSettings,
    kLogging,
    kModel,
    kBaseRun,
    kAutoTune,
    kCurrentRun,
    kWrite,
    kSave,
};
constexpr int kTuningStepCount = 8;   // kSettings .. kSave
const char* StepName(TuningStep step);

struct TuningOptions {
    std::string dir;
    std::string prefix;
    bool withAt = true;
    double spAt = 0.0;       // in the controller's unit; unused without AT
    double spStart = 0.0;
    double spRising = 0.0;   // not 0
    bool write = false;
    std::int64_t loggingTimeLimitMs = 0;   // 0: the run goes to its end
};

// Notifications, all on the thread that runs the job.
class ITuningObserver {
public:
    virtual ~ITuningObserver() = default;
    virtual void OnStep(TuningStep step) { (void)step; }
    virtual void OnLoggingPhase(int phase) { (void)phase; }
    virtual void OnLoggingSample(const LoggingSample& sample) { (void)sample; }
    // Progress of the model identification, 0..100.
    virtual void OnProgress(TuningStep step, int percent) {
        (void)step;
        (void)percent;
    }
    // A message of the string table that the pages would show.
    virtual void OnMessage(int stringId) { (void)stringId; }
};

// One simulation of the job (base or current run).
using RunOutcome = RunRecord;

struct TuningOutcome {
    enum End { kCompleted, kStopped, kFailed };
    End end = kFailed;
    TuningStep lastStep = TuningStep::kNone;   // the step that ran last
    std::string error;                         // why it failed (English)
    std::vector<int> messages;                 // string ids shown, in order
    std::string controllerModel;               // TC_Type

    bool logged = false;
    LoggingRunResult logging;

    bool modelRan = false;
    bool modelUsable = false;            // no error code: the simulation may use it
    std::optional<ModelFacts> model;     // the identification, once it ran (not when stopped)

    RunOutcome base;
    bool atRan = false;
    ATResult at;
    RunOutcome current;

    bool writeAsked = false;
    bool written = false;
    int writeCode = 0;
    std::string writeRefusal;   // why the values were not written

    int lastPage = -1;          // highest page the saved project holds
    bool saved = false;
    std::string projectPath;    // '<dir>/<prefix>.tcs' once saved
    std::string chartPath;      // '<dir>/<prefix>_chart.svg' once written
};

class CTuningJob {
public:
    // `line` (the controller and the experiment's clock) must outlive the job.
    CTuningJob(TuningOptions options, CControllerLine& line, ITuningObserver* observer = nullptr);
    CTuningJob(const CTuningJob&) = delete;
    CTuningJob& operator=(const CTuningJob&) = delete;
    ~CTuningJob();

    TuningOutcome Run();

    // Ends the job at the next safe point. Any thread; takes a short lock,
    // so not from inside a signal handler (see CStopSignals).
    void RequestStop();
    bool StopRequested() const { return m_Stop.load(); }

    // The pages the job has opened, as the desktop's gate would stand.
    const CPageGate& Gate() const { return m_Gate; }

private:
    bool Settings(TuningOutcome& out);
    bool Logging(TuningOutcome& out);
    bool Model(TuningOutcome& out);
    bool BaseRun(TuningOutcome& out);
    bool Simulate(TuningOutcome& out, RunOutcome& run, TuningStep step);
    bool AutoTune(TuningOutcome& out);
    void Write(TuningOutcome& out);
    void Save(TuningOutcome& out);
    void Chart(TuningOutcome& out);

    bool Fail(TuningOutcome& out, const std::string& error, int messageId = 0);
    bool Stopped(TuningOutcome& out);
    // Starts a step; false (the job stopped) when a stop was asked for.
    bool Begin(TuningOutcome& out, TuningStep step);
    void Message(TuningOutcome& out, int id);

    TuningOptions m_Options;
    CControllerLine& m_Line;
    ITuningObserver* m_Observer;
    CPageGate m_Gate;
    std::unique_ptr<CSimulationStep> m_Simulation;
    std::atomic<bool> m_Stop{false};
    std::mutex m_StopLock;                  // guards m_Session
    CLoggingSession* m_Session = nullptr;   // the logging run while it runs
};

// '<dir>/<prefix>.tcs' and '<dir>/<prefix>_chart.svg'.
std::string ProjectArchivePath(const std::string& dir, const std::string& prefix);
std::string ChartPathOf(const std::string& dir, const std::string& prefix);

}  // namespace varnex::tuning
