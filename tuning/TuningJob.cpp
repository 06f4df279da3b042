/*
 * Runs one tuning job without a window, from the controller's settings to the saved project. Run()
 * chains the steps, each returning false to end the chain, and gathers results, messages and
 * errors in one TuningOutcome. The steps share the store objects behind GetSettingData() and
 * GetProjectData(), so each builds on those before it. RequestStop() may come from another thread;
 * it sets m_Stop, which the steps test around their long computations. Once the settings step is
 * done, whatever was reached is still saved.
 */
#include "tuning/TuningJob.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "comm/ComService.h"
#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "files/project/ProjectPaths.h"
#include "files/project/ProjectSession.h"
#include "files/project/TabDlg.h"
#include "files/project/WorkFolder.h"
#include "identification/ModelFailure.h"
#include "store/DebugTrace.h"
#include "store/Store.h"
#include "tuning/SettingsStep.h"
#include "tuning/StepMessages.h"
#include "tuning/SvgChart.h"
#include "tuning/TuningChart.h"

namespace varnex::tuning {

namespace {

// Hands the logging run's notifications to the job's observer.
class CLoggingRelay : public ILoggingObserver {
public:
    explicit CLoggingRelay(ITuningObserver* observer) : m_Observer(observer) {}
    void OnLoggingPhase(int phase) override {
        if (m_Observer) m_Observer->OnLoggingPhase(phase);
    }
    // Logging() takes the error code from the run's result instead.
    void OnLoggingError(int) override {}
    void OnLoggingMessage(int) override {}   // collected in the run's result
    void OnLoggingSample(const LoggingSample& sample) override {
        if (m_Observer) m_Observer->OnLoggingSample(sample);
    }
    void OnLoggingWriteEvent(const LogWriteEvent&) override {}   // the run's result carries the facts

private:
    ITuningObserver* m_Observer;
};

// The project commands' questions and messages without a window: no
// question is asked (the job saves only its own files), errors are kept.
class CCollectedUi : public project::IProjectUi {
public:
    // Fixed answers keep a save from waiting for a user. Save() turns the collected ids into
    // messages of the outcome.
    int AskYesNoCancel(int, const std::string&) override { return project::kAnswerNo; }
    void ShowError(int stringId, const std::string&) override { errors.push_back(stringId); }
    int AskSaveAsPath(const std::string&, const std::string&, std::string&) override { return project::kAnswerCancel; }
    bool AskOpenPath(const std::string&, std::string&) override { return false; }
    std::vector<int> errors;
};

// The job's choices where they differ from the simulation page's.
SimulationOptions JobSimulationOptions() {
    SimulationOptions o;
    o.keepAtD = true;
    o.refuseUnsettledWrite = true;
    o.freshCurrentRun = true;
    return o;
}

}  // namespace

const char* StepName(TuningStep step) {
    switch (step) {
        case TuningStep::kNone: return "start";
        case TuningStep::kSettings: return "settings";
        case TuningStep::kLogging: return "logging";
        case TuningStep::kModel: return "model";
        case TuningStep::kBaseRun: return "base run";
        case TuningStep::kAutoTune: return "auto-tuning";
        case TuningStep::kCurrentRun: return "current run";
        case TuningStep::kWrite: return "write";
        case TuningStep::kSave: return "save";
    }
    return "?";
}

std::string ProjectArchivePath(const std::string& dir, const std::string& prefix) {
    return (std::filesystem::path(dir) / (prefix + ".tcs")).string();
}

// Used both by the check for existing files in Run() and by Chart(), so the two agree on the name.
std::string ChartPathOf(const std::string& dir, const std::string& prefix) {
    return (std::filesystem::path(dir) / (prefix + "_chart.svg")).string();
}

CTuningJob::CTuningJob(TuningOptions options, CControllerLine& line, ITuningObserver* observer)
    : m_Options(std::move(options)), m_Line(line), m_Observer(observer) {
    // Both store objects exist before any other thread may reach them.
    GetSettingData();
    GetProjectData();
}

CTuningJob::~CTuningJob() = default;

void CTuningJob::RequestStop() {
    // The flag is set before the lock is taken, while Logging() publishes its session under that
    // lock before it tests the flag. A stop therefore either finds the session here or is seen
    // there; reversing either order would let one slip through.
    m_Stop.store(true);
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        if (m_Session != nullptr) m_Session->RequestStop();
    }
    // The session pointer covers only the logging run. The model, simulation and auto-tuning runs
    // get the stop through these flags in the store.
    CProjectData& pd = *GetProjectData();
    pd.SetModelRunFlg(false);
    pd.SetSimRunFlg(false);
    pd.SetATRunFlg(false);
}

bool CTuningJob::Fail(TuningOutcome& out, const std::string& error, int messageId) {
    DebugTrace("[ERROR]tuning job, %s: %s", StepName(out.lastStep), error.c_str());
    // The first error wins: if the model fails and the chart then cannot be written, error keeps
    // the model's text and the later one goes only to the trace. A failure after a stop does
    // replace the stopped state.
    if (out.end != TuningOutcome::kFailed || out.error.empty()) out.error = error;
    out.end = TuningOutcome::kFailed;
    if (messageId != 0) Message(out, messageId);
    return false;
}

bool CTuningJob::Stopped(TuningOutcome& out) {
    // A failure already recorded is not turned into a stop.
    if (out.end == TuningOutcome::kCompleted) out.end = TuningOutcome::kStopped;
    return false;
}

bool CTuningJob::Begin(TuningOutcome& out, TuningStep step) {
    // Tested before lastStep changes, so a stopped job still names the last step it really began.
    if (m_Stop.load()) return Stopped(out);
    out.lastStep = step;
    if (m_Observer) m_Observer->OnStep(step);
    return true;
}

void CTuningJob::Message(TuningOutcome& out, int id) {
    out.messages.push_back(id);
    if (m_Observer) m_Observer->OnMessage(id);
}

// ------------------------------------------------------------------ settings

bool CTuningJob::Settings(TuningOutcome& out) {
    if (!Begin(out, TuningStep::kSettings)) return false;
    const SettingsActionResult read = ReadControllerSettings(m_Line);
    out.controllerModel = read.model;
    // Tested ahead of messageId, because a refused setup can carry a message of its own and would
    // otherwise be reported as a failed read.
    if (read.refusedSetup)
        return Fail(out,
                    "the controller is set up in a way this tool cannot tune (analog input, ON/OFF control, "
                    "heating and cooling, ST on, direct action or an event input assigned); nothing was changed",
                    read.messageId);
    if (read.messageId != 0)
        return Fail(out,
                    "reading the controller's settings failed: result " + std::to_string(read.code) + " (" +
                        ComResultText(read.code) + ")",
                    read.messageId);
    if (!read.refused.empty())
        return Fail(out, "the controller's " + read.refused + " lies outside what this tool handles");

    // The experiment's set points in the controller's input range and resolution.
    const CSettingData& s = *GetSettingData();
    struct Named {
        const char* name;
        double value;
        bool used;
    };
    // SetPointRefusal answers with an empty text when the value fits. It needs the sensor type and
    // unit from the store, so this check has to follow the read.
    for (const Named& sp : {Named{"the AT set point", m_Options.spAt, m_Options.withAt},
                            Named{"the start set point", m_Options.spStart, true},
                            Named{"the rising set point", m_Options.spRising, true}}) {
        if (!sp.used) continue;
        const std::string why = SetPointRefusal(sp.name, sp.value, s.GetSensor_Type(), s.GetTemp_Unit());
        if (!why.empty()) return Fail(out, why);
    }

    const SettingsCompleteResult complete = CompleteSettingsStep(m_Gate);
    if (!complete.saved)
        return Fail(out, "cannot write " + MakeProjectFilePath(m_Options.dir, m_Options.prefix, CSet::kFileName),
                    complete.messageId);
    // Run() saves a project once lastPage is 0 or more, so this waits until the settings file has
    // been written.
    out.lastPage = 0;
    return true;
}

// ------------------------------------------------------------------- logging

bool CTuningJob::Logging(TuningOutcome& out) {
    if (!Begin(out, TuningStep::kLogging)) return false;
    CSettingData& s = *GetSettingData();
    // The session's constructor takes no set points; the experiment is described through the
    // store, so these values must be in place before the session runs.
    s.SetATDataFlg(m_Options.withAt);
    s.SetSP_AT(m_Options.withAt ? m_Options.spAt : 0.0);
    s.SetSP_Start(m_Options.spStart);
    s.SetSP_Rising(m_Options.spRising);
    s.SetStopControl(true);   // the job leaves the controller stopped
    // Set before the run, so a log that fails or is stopped is still saved with the project.
    out.lastPage = 1;

    // Declared before the session that points to it, so it is destroyed after it.
    CLoggingRelay relay(m_Observer);
    std::unique_ptr<CLoggingSession> session =
        m_Line.SteppedClock() != nullptr
            ? std::make_unique<CLoggingSession>(*m_Line.SteppedClock(), m_Line.ServiceFactory(), &relay)
            : std::make_unique<CLoggingSession>(m_Line.Clock(), m_Line.ServiceFactory(), &relay);
    session->SetTimeLimitMs(m_Options.loggingTimeLimitMs);
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        m_Session = session.get();
        // A stop asked for just now ends the run as soon as it has started.
        if (m_Stop.load()) m_Session->RequestStop();
    }
    LoggingRunResult r = session->Run();
    {
        // Cleared under the lock so that RequestStop() cannot reach the session once it is about
        // to be destroyed.
        std::lock_guard<std::mutex> lock(m_StopLock);
        m_Session = nullptr;
    }
    // Stored before the end of the run is judged, so a failed or stopped run still reports its
    // facts.
    out.logged = true;
    out.logging = r;
    s.SetModified(true);
    for (int id : r.messages) Message(out, id);

    switch (r.end) {
        case LoggingRunResult::kNotStarted:
            return Fail(out,
                        std::string(r.preFailed ? "preparing" : "starting") + " the logging run failed: result " +
                            std::to_string(r.code) + " (" + ComResultText(r.code) + ")",
                        MessageForComResult(r.code));
        case LoggingRunResult::kError:
            return Fail(out, "the logging run ended by an error: result " + std::to_string(r.errorCode) + " (" +
                                 ComResultText(r.errorCode) + ")");
        case LoggingRunResult::kStopped:
            // A controller that would not stop outranks the stop itself: the heater may still be
            // on, so the job ends as failed. The time limit also ends a run as stopped, which is a
            // failure unless a stop was requested.
            if (std::find(r.messages.begin(), r.messages.end(), kMsgCannotStopController) != r.messages.end())
                return Fail(out, "THE CONTROLLER COULD NOT BE SWITCHED TO STOP: switch the heater power off");
            if (r.timeLimitHit && !m_Stop.load()) return Fail(out, "the logging run reached its time limit");
            return Stopped(out);
        case LoggingRunResult::kCompleted:
            break;
    }
    if (std::find(r.messages.begin(), r.messages.end(), kMsgCannotStopController) != r.messages.end())
        return Fail(out, "THE CONTROLLER COULD NOT BE SWITCHED TO STOP: switch the heater power off");
    // A log with gaps is refused here, before a model is computed from it. Each log with unwritten
    // records adds its own text.
    if (r.writeFailures > 0 || r.fileOpenFailed) {
        std::string where;
        for (const LogWriteFacts* facts : {&r.atLog, &r.dataLog}) {
            const std::string text = UnwrittenRecordsText(*facts);
            if (!text.empty()) where += "; " + text;
        }
        return Fail(out, std::to_string(r.writeFailures) + " record(s) could not be written to the log files" + where);
    }
    if (r.dataLogPath.empty() || r.dataRecords < 1) return Fail(out, "the logging run wrote no data log");
    m_Gate.RaiseHighestPage(project::kPageModel);
    return true;
}

// --------------------------------------------------------------------- model

bool CTuningJob::Model(TuningOutcome& out) {
    if (!Begin(out, TuningStep::kModel)) return false;
    CProjectData& pd = *GetProjectData();
    const std::string& dir = m_Options.dir;
    const std::string& prefix = m_Options.prefix;

    // The worker below uses this object by reference, so a return after the thread has started
    // must come after join().
    CModelStep step(m_Gate);
    if (!step.HasWorkArea()) return Fail(out, "no memory for the model's work area");
    step.Activate(project::kActivatePageRequest);   // a new log
    step.LoadLog();
    const CModelStep::LoadFacts& load = step.LastLoad();
    if (!load.read)
        return Fail(out, "cannot read " + MakeProjectFilePath(dir, prefix, CLog_Data::kFileName) +
                             (load.error.empty() ? "" : ": " + load.error));
    out.modelRan = true;
    if (!load.resampled) {
        // Reported with the codes of the preparation (our choice: the page shows nothing).
        for (int i = 0; i < 5; ++i) pd.SetE(i, step.Work().ResultCode()[static_cast<size_t>(i)]);
        out.model = CollectModelFacts(step.RunFacts(), step.Work());
        return Fail(out, std::string("the log cannot be put on a uniform time grid: ") +
                             ModelFailureText(step.Work().Failure()),
                    kMsgModelError);
    }

    // The range edits show the automatic range (0 and 0 after a new log).
    std::string why;
    if (!step.StartRun(pd.GetModel_Create_Start(), pd.GetModel_Create_End(), &why)) return Fail(out, why);
    if (m_Stop.load()) return Stopped(out);

    // The model run on a worker, its progress polled as the progress window does.
    std::atomic<bool> done{false};
    // Compute() runs beside this thread so that progress can be reported from here meanwhile. done
    // is set last, so the loop ends only when the computation is over.
    std::thread worker([&] {
        step.Compute();
        done.store(true);
    });
    int shown = -1;
    // The loop does not test for a stop itself: RequestStop() clears the model run flag, and the
    // loop waits for Compute() to return so that the thread can be joined.
    while (!done.load()) {
        const int progress = step.GetProgress();
        if (progress != shown && m_Observer) m_Observer->OnProgress(TuningStep::kModel, progress);
        shown = progress;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    worker.join();
    if (m_Observer) m_Observer->OnProgress(TuningStep::kModel, kProgressDone);
    if (m_Stop.load()) {
        step.FinishRun(true);   // cancelled: the run ended with "EMSoft"
        return Stopped(out);
    }

    const ModelRunResult run = step.FinishRun(false);
    for (int id : run.messages) Message(out, id);
    out.model = CollectModelFacts(step.RunFacts(), step.Work());
    out.modelUsable = step.RunFacts().result && run.view.canMoveOn;
    if (!run.dataSaved) return Fail(out, "cannot write the Data1..Data3 files in " + dir, run.saveMessageId);
    // Set before the usability test, so that with an unusable model the project is still saved up
    // to the model page.
    out.lastPage = 2;
    if (!out.modelUsable) {
        std::string codes;
        for (const std::string& c : pd.GetE())
            if (!c.empty()) codes += (codes.empty() ? "" : " ") + c;
        return Fail(out, "the model cannot be used (" + (codes.empty() ? std::string("no model") : codes) +
                             (step.Work().Failure() == ModelFailure::kNone ? "" : std::string(": ") +
                                                                               ModelFailureText(step.Work().Failure())) +
                             "): take the data again");
    }
    // On to the simulation.
    const MoveOnResult moved = step.MoveOn();
    if (!moved.moved)
        return Fail(out, "cannot write " + MakeProjectFilePath(dir, prefix, CModel::kFileName), moved.messageId);
    return true;
}

// ---------------------------------------------------------------- simulation

bool CTuningJob::Simulate(TuningOutcome& out, RunOutcome& run, TuningStep step) {
    // Shared by the base run and the current run; m_Simulation must have been created by
    // BaseRun().
    if (m_Stop.load()) return Stopped(out);
    CSimulationStep& sim = *m_Simulation;
    if (!sim.BeginRun()) return Fail(out, "a simulation is already running");
    // A stop may have arrived between the test above and BeginRun(), which would leave the new run
    // without the signal, so it is repeated.
    if (m_Stop.load()) sim.Abort();
    const bool ok = sim.Compute();
    // A run that finished in spite of a stop counts as done, and the next Begin() acts on the
    // stop. FinishRun() is called either way.
    const bool cancelled = !ok && m_Stop.load();
    run = sim.FinishRun(cancelled);
    GetSettingData()->SetModified(true);
    if (cancelled) {
        Message(out, kMsgSimulationStopped);
        return Stopped(out);
    }
    // Done ahead of the ok test, so a failed base run also sets lastPage to 3 and the project is
    // saved up to that page.
    if (step == TuningStep::kBaseRun) {
        // The base run: the series and (at the refresh) the figures of this first run.
        sim.AdoptBaseRun();
        sim.Refresh();
        out.lastPage = 3;
    }
    if (!run.ok) return Fail(out, std::string("the ") + StepName(step) + " simulation failed");
    if (!run.filesSaved)
        return Fail(out, "cannot write the simulation files in " + m_Options.dir, run.saveMessageId);
    return true;
}

bool CTuningJob::BaseRun(TuningOutcome& out) {
    if (!Begin(out, TuningStep::kBaseRun)) return false;
    // Arrival from the model page: the logged PID, the controller's limits
    // and ramps, SP0 from the model data and the target SP from the log; the
    // chart ranges follow the model page's chart.
    m_Simulation = std::make_unique<CSimulationStep>(JobSimulationOptions());
    m_Simulation->Activate(project::kActivatePageRequest);
    const ArrivalResult arrival = m_Simulation->DeferredStart();
    if (!arrival.runBase) return Fail(out, "no base run to make");
    return Simulate(out, out.base, TuningStep::kBaseRun);
}

bool CTuningJob::AutoTune(TuningOutcome& out) {
    if (!Begin(out, TuningStep::kAutoTune)) return false;
    // Needs the simulation step created by BaseRun(), and must come before the current run, which
    // simulates the PID proposed here.
    CSimulationStep& sim = *m_Simulation;
    sim.BeginAt();
    if (m_Stop.load()) sim.AbortAt();
    out.atRan = true;
    out.at = sim.ComputeAt();
    // FinishAt() is told of a cancel only when no values were found; a stop that came too late
    // leaves the result valid.
    const AtOutcome at = sim.FinishAt(!out.at.Ok && m_Stop.load());
    if (!at.ok) {
        Message(out, kMsgAtFailed);
        if (m_Stop.load()) return Stopped(out);
        return Fail(out, "the auto-tuning simulation found no PID values");
    }
    if (!at.applied) return Fail(out, "the proposed PID lies outside the controller's ranges");
    GetSettingData()->SetModified(true);
    return true;
}

// --------------------------------------------------------------------- write

void CTuningJob::Write(TuningOutcome& out) {
    if (!m_Options.write) return;
    out.writeAsked = true;
    if (!Begin(out, TuningStep::kWrite)) {
        out.writeRefusal = "the job was stopped before the write";
        return;
    }
    const WriteOutcome w = m_Simulation->Write(m_Line);
    // A write refused before it ran is only noted in writeRefusal and leaves the job completed;
    // one that was tried and failed goes through Fail() and ends it as failed.
    if (!w.ran) {
        out.writeRefusal = w.refusal;
        if (w.messageId != 0) Message(out, w.messageId);
        return;
    }
    out.writeCode = w.code;
    if (!w.written) {
        out.writeRefusal = "writing failed: result " + std::to_string(w.code) + " (" + ComResultText(w.code) + ")";
        Fail(out, "writing the proposed values to the controller failed: " + out.writeRefusal, w.messageId);
        return;
    }
    out.written = true;
}

// ---------------------------------------------------------------------- save

void CTuningJob::Chart(TuningOutcome& out) {
    // Without a good base run no chart is written; a missing or failed current run is left out by
    // a null pointer.
    if (!out.base.ran || !out.base.ok) return;
    const CSettingData& s = *GetSettingData();
    const CSimRun* current = out.current.ran && out.current.ok ? &GetProjectData()->NowRun() : nullptr;
    const std::string svg = RunChartSvg(m_Options.prefix, s.BasRun(), current, s.GetTemp_Unit(),
                                        s.GetID_TIME_UNIT());
    const std::string path = ChartPathOf(m_Options.dir, m_Options.prefix);
    std::string error;
    if (!WriteTextFile(path, svg, &error)) {
        Fail(out, error);
        return;
    }
    out.chartPath = path;
}

void CTuningJob::Save(TuningOutcome& out) {
    // Begin() is not used here, because it would refuse after a stop and the data gathered so far
    // would go unsaved. lastStep is switched so that Fail() names the save in the trace, and put
    // back if the job ended early.
    const TuningStep before = out.lastStep;
    out.lastStep = TuningStep::kSave;
    if (m_Observer) m_Observer->OnStep(TuningStep::kSave);
    CCollectedUi ui;
    project::CProjectSession session(ui);
    session.UseStorePages(out.lastPage);
    const std::string path = ProjectArchivePath(m_Options.dir, m_Options.prefix);
    session.SetProject(path, m_Options.prefix + ".tcs", m_Options.prefix);
    // The job's own files, saved in place: no question to confirm.
    const int answer = session.SaveProject(path, true);
    for (int id : ui.errors) Message(out, id);
    if (answer != project::kAnswerYes) {
        Fail(out, "saving the project " + path + " failed");
        out.lastStep = before;
        return;
    }
    out.saved = true;
    out.projectPath = path;
    // A job that ended early names the step it ended in.
    if (out.end != TuningOutcome::kCompleted) out.lastStep = before;
}

// ----------------------------------------------------------------------- run

TuningOutcome CTuningJob::Run() {
    TuningOutcome out;
    out.end = TuningOutcome::kCompleted;
    const std::string& dir = m_Options.dir;
    const std::string& prefix = m_Options.prefix;
    std::string why;
    if (!project::IsUsableProjectPrefix(prefix, &why)) {
        Fail(out, "the project prefix " + why);
        return out;
    }
    if (m_Options.spRising == 0.0) {
        Fail(out, "the rising set point must not be 0");
        return out;
    }
    std::error_code ec;
    // create_directories() returns false for a folder that already exists, so the comma operator
    // drops its result and is_directory() decides.
    if (dir.empty() || (std::filesystem::create_directories(dir, ec), !std::filesystem::is_directory(dir, ec))) {
        Fail(out, "cannot create the folder " + dir);
        return out;
    }
    // Refusing here is what lets Chart() and Save() write later without asking, since no earlier
    // project is in the way.
    if (project::AnyProjectFileExists(dir, prefix) || std::filesystem::exists(ChartPathOf(dir, prefix), ec)) {
        Fail(out, "the folder " + dir + " already holds files of the project " + prefix +
                      "; choose another folder or prefix");
        return out;
    }
    CSettingData& s = *GetSettingData();
    s.SetWorkFolder(dir);
    s.SetProjectPrefix(prefix);
    m_Gate.Reset();

    // The first false ends the chain. The order is fixed: BaseRun() creates m_Simulation, which
    // the later steps use, and AutoTune() supplies the PID for the second Simulate().
    const bool reached = Settings(out) && Logging(out) && Model(out) && BaseRun(out) && AutoTune(out) &&
                         Begin(out, TuningStep::kCurrentRun) && Simulate(out, out.current, TuningStep::kCurrentRun);
    if (reached) Write(out);
    // Also done after a failure or a stop, so a long logging run is not lost when a later step
    // fails.
    if (out.lastPage >= 0) {
        Chart(out);
        Save(out);
    }
    // A stop that arrives after the whole chain was completed leaves the end as completed, unless
    // Begin() in Write() has already recorded it.
    if (m_Stop.load() && out.end == TuningOutcome::kCompleted && !reached) out.end = TuningOutcome::kStopped;
    return out;
}

}  // namespace varnex::tuning
