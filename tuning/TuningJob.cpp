#include "tuning/TuningJob.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <thread>

#include "tuning/SimulationProject.h"
#include "comm/ComService.h"
#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "files/project/ProjectPaths.h"
#include "files/project/ProjectSession.h"
#include "files/project/WorkFolder.h"
#include "identification/CreateModel.h"
#include "identification/ModelJudge.h"
#include "identification/SeriesPrep.h"
#include "simulation/Figures.h"
#include "simulation/PIDController.h"
#include "simulation/PIDSimulation.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"
#include "store/ValueTable.h"
#include "tuning/SettingsCheck.h"
#include "tuning/SvgChart.h"
#include "tuning/TuningChart.h"

namespace varnex::tuning {

namespace {

// Messages of the simulation page.
constexpr int kMsgSimulationStopped = 27000;
constexpr int kMsgAtFailed = 27001;
// Message of a failed file save.
constexpr int kMsgSaveFailed = 3005;
// Messages of the model page.
constexpr int kMsgModelWarning = 23000;
constexpr int kMsgModelError = 23001;

// Hands the logging run's notifications to the job's observer.
class CLoggingRelay : public ILoggingObserver {
public:
    explicit CLoggingRelay(ITuningObserver* observer) : m_Observer(observer) {}
    void OnLoggingPhase(int phase) override {
        if (m_Observer) m_Observer->OnLoggingPhase(phase);
    }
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
    int AskYesNoCancel(int, const std::string&) override { return project::kAnswerNo; }
    void ShowError(int stringId, const std::string&) override { errors.push_back(stringId); }
    int AskSaveAsPath(const std::string&, const std::string&, std::string&) override { return project::kAnswerCancel; }
    bool AskOpenPath(const std::string&, std::string&) override { return false; }
    std::vector<int> errors;
};

std::string Number(double v, int decimals) { return FormatFixed(v, decimals); }

// Whether a set point can be carried on the line: whole units, or tenths for
// an input type with one decimal.
bool CarriesDecimals(double value, bool decimal) {
    const double scaled = decimal ? value * 10.0 : value;
    return std::fabs(scaled - std::round(scaled)) < 1e-6;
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

std::string WriteRefusalFor(const RunOutcome& current) {
    if (!current.ran || !current.ok) return "the proposed PID has no simulation that ran to its end";
    if (!current.Settled()) return "the proposed PID does not settle in the simulation";
    return "";
}

int MessageForComResult(int code) {
    if (code == -11 || code == -13) return 13006;
    if (code == -12) return 18001;
    return 13000;
}

std::string ProjectArchivePath(const std::string& dir, const std::string& prefix) {
    return (std::filesystem::path(dir) / (prefix + ".tcs")).string();
}

std::string ChartPathOf(const std::string& dir, const std::string& prefix) {
    return (std::filesystem::path(dir) / (prefix + "_chart.svg")).string();
}

CTuningJob::CTuningJob(TuningOptions options, TuningLine line, ITuningObserver* observer)
    : m_Options(std::move(options)), m_Line(std::move(line)), m_Observer(observer) {
    // Both store objects exist before any other thread may reach them.
    GetSettingData();
    GetProjectData();
}

void CTuningJob::RequestStop() {
    m_Stop.store(true);
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        if (m_Session != nullptr) m_Session->RequestStop();
    }
    CProjectData& pd = *GetProjectData();
    pd.SetModelRunFlg(false);
    pd.SetSimRunFlg(false);
    pd.SetATRunFlg(false);
}

bool CTuningJob::Fail(TuningOutcome& out, const std::string& error, int messageId) {
    DebugTrace("[ERROR]tuning job, %s: %s", StepName(out.lastStep), error.c_str());
    if (out.end != TuningOutcome::kFailed || out.error.empty()) out.error = error;
    out.end = TuningOutcome::kFailed;
    if (messageId != 0) Message(out, messageId);
    return false;
}

bool CTuningJob::Stopped(TuningOutcome& out) {
    if (out.end == TuningOutcome::kCompleted) out.end = TuningOutcome::kStopped;
    return false;
}

bool CTuningJob::Begin(TuningOutcome& out, TuningStep step) {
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
    CSettingData& s = *GetSettingData();
    // The controller is identified afresh, as the settings page does.
    s.SetTC_Type("");
    SettingsRecord record;
    {
        const std::unique_ptr<CComService> service = m_Line.makeService();
        if (const int rc = service->LoadSettings(record))
            return Fail(out,
                        "reading the controller's settings failed: result " + std::to_string(rc) + " (" +
                            ComResultText(rc) + ")",
                        MessageForComResult(rc));
    }
    out.controllerModel = s.GetTC_Type();
    if (!IsUsableControllerSetup(record))
        return Fail(out,
                    "the controller is set up in a way this tool cannot tune (analog input, ON/OFF control, "
                    "heating and cooling, ST on, direct action or an event input assigned); nothing was changed",
                    kMsgUnusableSettings);
    std::string refused;
    if (!StoreControllerSettings(record, refused))
        return Fail(out, "the controller's " + refused + " lies outside what this tool handles");

    // The experiment's set points in the controller's input range and resolution.
    const int type = s.GetSensor_Type();
    const int unit = s.GetTemp_Unit();
    const bool decimal = IsDecimalType(type);
    const int decimals = decimal ? 1 : 0;
    const std::optional<SetPointLimits> limits = GetSetPointLimits(type, unit);
    if (!limits) return Fail(out, "input type " + std::to_string(type) + " has no set-point range");
    const char* unitName = unit == 1 ? "degF" : "degC";
    struct Named {
        const char* name;
        double value;
        bool used;
    };
    for (const Named& sp : {Named{"AT set point", m_Options.spAt, m_Options.withAt},
                            Named{"start set point", m_Options.spStart, true},
                            Named{"rising set point", m_Options.spRising, true}}) {
        if (!sp.used) continue;
        if (!IsSetPointInRange(type, unit, sp.value))
            return Fail(out, std::string("the ") + sp.name + " " + Number(sp.value, decimals) + " lies outside " +
                                 Number(limits->low, decimals) + ".." + Number(limits->high, decimals) + " " +
                                 unitName + " of the controller's input type " + std::to_string(type));
        if (!CarriesDecimals(sp.value, decimal))
            return Fail(out, std::string("the ") + sp.name + " must be " +
                                 (decimal ? "given to at most one decimal place" : "a whole number") +
                                 " for the controller's input type " + std::to_string(type));
    }

    // Settings complete.
    if (!CSet().SaveData(m_Options.dir, m_Options.prefix))
        return Fail(out, "cannot write " + MakeProjectFilePath(m_Options.dir, m_Options.prefix, CSet::kFileName),
                    kMsgSaveFailed);
    CompleteSettings();
    out.lastPage = 0;
    return true;
}

// ------------------------------------------------------------------- logging

bool CTuningJob::Logging(TuningOutcome& out) {
    if (!Begin(out, TuningStep::kLogging)) return false;
    CSettingData& s = *GetSettingData();
    s.SetATDataFlg(m_Options.withAt);
    s.SetSP_AT(m_Options.withAt ? m_Options.spAt : 0.0);
    s.SetSP_Start(m_Options.spStart);
    s.SetSP_Rising(m_Options.spRising);
    s.SetStopControl(true);   // the job leaves the controller stopped
    out.lastPage = 1;

    CLoggingRelay relay(m_Observer);
    std::unique_ptr<CLoggingSession> session =
        m_Line.stepped != nullptr ? std::make_unique<CLoggingSession>(*m_Line.stepped, m_Line.makeService, &relay)
                                  : std::make_unique<CLoggingSession>(*m_Line.clock, m_Line.makeService, &relay);
    session->SetTimeLimitMs(m_Options.loggingTimeLimitMs);
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        m_Session = session.get();
        // A stop asked for just now ends the run as soon as it has started.
        if (m_Stop.load()) m_Session->RequestStop();
    }
    LoggingRunResult r = session->Run();
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        m_Session = nullptr;
    }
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
            if (std::find(r.messages.begin(), r.messages.end(), kMsgCannotStopController) != r.messages.end())
                return Fail(out, "THE CONTROLLER COULD NOT BE SWITCHED TO STOP: switch the heater power off");
            if (r.timeLimitHit && !m_Stop.load()) return Fail(out, "the logging run reached its time limit");
            return Stopped(out);
        case LoggingRunResult::kCompleted:
            break;
    }
    if (std::find(r.messages.begin(), r.messages.end(), kMsgCannotStopController) != r.messages.end())
        return Fail(out, "THE CONTROLLER COULD NOT BE SWITCHED TO STOP: switch the heater power off");
    if (r.writeFailures > 0 || r.fileOpenFailed) {
        std::string where;
        for (const LogWriteFacts* facts : {&r.atLog, &r.dataLog}) {
            const std::string text = UnwrittenRecordsText(*facts);
            if (!text.empty()) where += "; " + text;
        }
        return Fail(out, std::to_string(r.writeFailures) + " record(s) could not be written to the log files" + where);
    }
    if (r.dataLogPath.empty() || r.dataRecords < 1) return Fail(out, "the logging run wrote no data log");
    return true;
}

// --------------------------------------------------------------------- model

bool CTuningJob::Model(TuningOutcome& out) {
    if (!Begin(out, TuningStep::kModel)) return false;
    CSettingData& s = *GetSettingData();
    CProjectData& pd = *GetProjectData();
    const std::string& dir = m_Options.dir;
    const std::string& prefix = m_Options.prefix;

    // Arrival from the logging page: the model data start afresh.
    pd.ResetModelData();
    pd.SetErr_Average(0.0);
    pd.SetModel_Create_Start(0);
    pd.SetModel_Create_End(0);
    pd.SetModel_Create_Max(0);
    pd.SetModel_Range_Start(0);
    pd.SetModel_Range_End(0);
    pd.SetModelProgress(0);
    s.ResetModelGraph();

    // Log loading.
    LogImportResult info;
    if (!CLog_Data().LoadData(dir, prefix, &info))
        return Fail(out, "cannot read " + MakeProjectFilePath(dir, prefix, CLog_Data::kFileName) +
                             (info.error.empty() ? "" : ": " + info.error));
    auto work = std::make_unique<CModelWork>();
    out.modelRan = true;
    out.modelFacts.layout = info.layout;
    if (!ReSample1(*work)) {
        for (int i = 0; i < 5; ++i) pd.SetE(i, work->ResultCode()[static_cast<size_t>(i)]);
        out.modelJson = ModelJson(out.modelFacts, *work);
        return Fail(out, std::string("the log cannot be put on a uniform time grid: ") +
                             ModelFailureText(work->Failure()),
                    kMsgModelError);
    }
    // The PV axis follows the highest logged SP (our choice of the two maxima).
    double spMax = 0.0;
    const CLogSeries& log = pd.LogData();
    for (long i = 0; i < log.GetCount(); ++i) spMax = std::max(spMax, log.Records()[i].SP);
    double axisMax = spMax * 1.5;
    if (axisMax > 9999.0) axisMax = 9999.0;
    if (axisMax <= 0.0) axisMax = 1.0;
    s.SetPV_Range_Max(static_cast<float>(axisMax));
    s.SetPV_Range_Min(0.0f);
    const CSeriesTable& data1 = pd.Data1();
    s.SetTime_Range_Max(static_cast<float>(data1.Rows()[data1.GetCount() - 1].Time));
    s.SetTime_Range_Min(static_cast<float>(data1.Rows()[0].Time));

    double tsp = 0.0;
    int32_t tspIndex = 0;
    if (GetTsp(*work, tsp, tspIndex)) out.modelFacts.tsp = tsp;   // CreateModel finds it again

    // Create: the range edits show the automatic range (0 and 0 after a new log).
    pd.SetModel_Range_Start(pd.GetModel_Create_Start());
    pd.SetModel_Range_End(pd.GetModel_Create_End());
    pd.SetModelProgress(0);
    pd.SetModelRunFlg(true);
    if (m_Stop.load()) return Stopped(out);

    std::atomic<bool> done{false};
    bool result = false;
    std::thread worker([&] {
        result = CreateModel(*work);
        done.store(true);
    });
    int shown = -1;
    while (!done.load()) {
        const int progress = pd.GetModelProgress();
        if (progress != shown && m_Observer) m_Observer->OnProgress(TuningStep::kModel, progress);
        shown = progress;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    worker.join();
    if (m_Observer) m_Observer->OnProgress(TuningStep::kModel, 100);
    out.modelFacts.result = result;
    if (m_Stop.load()) return Stopped(out);   // cancelled: the run ended with "EMSoft"

    // Judgement as the model page reports it.
    const ModelVerdict verdict = JudgeResultCodes(pd.GetE());
    DiscardSoftErrorModel();
    if (verdict.error) Message(out, kMsgModelError);
    if (verdict.warning) Message(out, kMsgModelWarning);
    // Mean error to one decimal (half away from zero), at most 999.9.
    pd.SetErr_Average(std::min(std::round(pd.GetErr_Average() * 10.0) / 10.0, 999.9));

    // The simulation page's chart settings, each where its check passes.
    if (s.GetGraphPVMin() + 1.0f <= s.GetPV_Range_Max() && s.GetPV_Range_Max() <= 9999.0f)
        s.SetGraphPVMax(s.GetPV_Range_Max());
    if (0.0f <= s.GetGraphPVMax() - 1.0f) s.SetGraphPVMin(0.0f);
    if (s.GetGraphMVMin() + 1.0f <= 100.0f) s.SetGraphMVMax(100.0f);
    if (0.0f <= s.GetGraphMVMax() - 1.0f) s.SetGraphMVMin(0.0f);
    const int rangeEnd = pd.GetModel_Range_End();
    if (rangeEnd >= 1 && rangeEnd <= 100000) s.SetGraphTimeMax(static_cast<float>(rangeEnd));
    if (0.0f <= s.GetGraphTimeMax() - 1.0f) s.SetGraphTimeMin(0.0f);
    // The charts show the model range.
    s.SetTime_Range_Min(static_cast<float>(pd.GetModel_Range_Start()));
    s.SetTime_Range_Max(static_cast<float>(pd.GetModel_Range_End()));
    s.SetModified(true);

    out.modelJson = ModelJson(out.modelFacts, *work);
    out.modelUsable = result && !verdict.error;
    if (!CData1().SaveData(dir, prefix) || !CData2().SaveData(dir, prefix) || !CData3().SaveData(dir, prefix))
        return Fail(out, "cannot write the Data1..Data3 files in " + dir, kMsgSaveFailed);
    out.lastPage = 2;
    if (!out.modelUsable) {
        std::string codes;
        for (const std::string& c : pd.GetE())
            if (!c.empty()) codes += (codes.empty() ? "" : " ") + c;
        return Fail(out, "the model cannot be used (" + (codes.empty() ? std::string("no model") : codes) +
                             (work->Failure() == ModelFailure::kNone ? "" : std::string(": ") +
                                                                               ModelFailureText(work->Failure())) +
                             "): take the data again");
    }
    // On to the simulation.
    if (!CModel().SaveData(dir, prefix))
        return Fail(out, "cannot write " + MakeProjectFilePath(dir, prefix, CModel::kFileName), kMsgSaveFailed);
    return true;
}

// ---------------------------------------------------------------- simulation

bool CTuningJob::Simulate(TuningOutcome& out, RunOutcome& run, TuningStep step) {
    if (!Begin(out, step)) return false;
    CSettingData& s = *GetSettingData();
    CProjectData& pd = *GetProjectData();
    CSimRun& now = pd.NowRun();

    if (step == TuningStep::kBaseRun) {
        // Arrival from the model page: the logged PID, the controller's
        // limits and ramps, SP0 from the model data and the target SP from
        // the log (see tuning/SimulationProject.h).
        PrepareCurrentRun();
        // The chart ranges follow the model page's chart.
        const float pvMin = s.GetPV_Range_Min();
        if (pvMin >= -999.0f && pvMin <= s.GetGraphPVMax() - 1.0f) s.SetGraphPVMin(pvMin);
        const float pvMax = s.GetPV_Range_Max();
        if (pvMax >= s.GetGraphPVMin() + 1.0f && pvMax <= 9999.0f) s.SetGraphPVMax(pvMax);
        const float timeMax = s.GetTime_Range_Max();
        if (timeMax >= 1.0f && timeMax <= 100000.0f) s.SetGraphTimeMax(timeMax);
        s.SetGraphMVMin(0.0f);
        s.SetGraphMVMax(100.0f);
    }

    // The run spans the chart's time axis.
    double endTime = s.GetGraphTimeMax();
    if (endTime < 1.0) endTime = DefaultEndTime();
    pd.SetSimProgress(0);
    pd.SetSimRunFlg(true);
    if (m_Stop.load()) return Stopped(out);
    CPIDController controller;
    const bool ok = RunPIDSimulation(pd, controller, endTime);
    if (!ok && m_Stop.load()) {
        Message(out, kMsgSimulationStopped);
        return Stopped(out);
    }
    if (ok) {
        CalcFixTime(now, pd.GetDelta_t());
    } else {
        SimResult r = now.GetResult();
        r.AdjustTime = kNoAdjustTime;
        now.SetResult(r);
    }
    run.ran = true;
    run.ok = ok;
    run.result = now.GetResult();
    s.SetModified(true);
    if (step == TuningStep::kBaseRun) {
        // The base run: figures, series and conditions of this first run.
        s.BasRun().CopyFrom(now);
        out.lastPage = 3;
    }
    if (!ok) return Fail(out, std::string("the ") + StepName(step) + " simulation failed");
    if (!CSim_data().SaveData(m_Options.dir, m_Options.prefix) ||
        !CSim_condition().SaveData(m_Options.dir, m_Options.prefix))
        return Fail(out, "cannot write the simulation files in " + m_Options.dir, kMsgSaveFailed);
    return true;
}

bool CTuningJob::AutoTune(TuningOutcome& out) {
    if (!Begin(out, TuningStep::kAutoTune)) return false;
    CSettingData& s = *GetSettingData();
    CProjectData& pd = *GetProjectData();
    pd.SetATRunFlg(true);
    if (m_Stop.load()) return Stopped(out);
    auto context = std::make_unique<CATContext>();
    out.atRan = true;
    out.at = ATSimulation(pd, *context, s.GetID_TIME_UNIT());
    if (!out.at.Ok) {
        Message(out, kMsgAtFailed);
        if (m_Stop.load()) return Stopped(out);
        return Fail(out, "the auto-tuning simulation found no PID values");
    }
    SimResult r = pd.NowRun().GetResult();
    r.SimP = out.at.P;
    r.SimI = out.at.I;
    r.SimD = out.at.D;
    if (!pd.NowRun().SetResult(r)) return Fail(out, "the proposed PID lies outside the controller's ranges");
    // The AT's own D is kept (the page's D box ticked), not D = I / 6: our choice.
    s.SetIsDispD(true);
    s.SetModified(true);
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
    out.writeRefusal = WriteRefusalFor(out.current);
    if (!out.writeRefusal.empty()) return;
    const std::unique_ptr<CComService> service = m_Line.makeService();
    out.writeCode = service->SaveSimSettings();
    if (out.writeCode != 0) {
        out.writeRefusal = "writing failed: result " + std::to_string(out.writeCode) + " (" +
                           ComResultText(out.writeCode) + ")";
        Fail(out, "writing the proposed values to the controller failed: " + out.writeRefusal,
             MessageForComResult(out.writeCode));
        return;
    }
    out.written = true;
    GetSettingData()->SetModified(true);
}

// ---------------------------------------------------------------------- save

void CTuningJob::Chart(TuningOutcome& out) {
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
    if (!m_Line.makeService || (m_Line.clock == nullptr && m_Line.stepped == nullptr)) {
        Fail(out, "no controller line");
        return out;
    }
    std::error_code ec;
    if (dir.empty() || (std::filesystem::create_directories(dir, ec), !std::filesystem::is_directory(dir, ec))) {
        Fail(out, "cannot create the folder " + dir);
        return out;
    }
    if (project::AnyProjectFileExists(dir, prefix) || std::filesystem::exists(ChartPathOf(dir, prefix), ec)) {
        Fail(out, "the folder " + dir + " already holds files of the project " + prefix +
                      "; choose another folder or prefix");
        return out;
    }
    CSettingData& s = *GetSettingData();
    s.SetWorkFolder(dir);
    s.SetProjectPrefix(prefix);

    const bool reached = Settings(out) && Logging(out) && Model(out) &&
                         Simulate(out, out.base, TuningStep::kBaseRun) && AutoTune(out) &&
                         Simulate(out, out.current, TuningStep::kCurrentRun);
    if (reached) Write(out);
    if (out.lastPage >= 0) {
        Chart(out);
        Save(out);
    }
    if (m_Stop.load() && out.end == TuningOutcome::kCompleted && !reached) out.end = TuningOutcome::kStopped;
    return out;
}

}  // namespace varnex::tuning
