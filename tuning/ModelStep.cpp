/*
 * Drives model creation without a window: it loads and resamples a log, checks the range, runs the
 * identification and prepares what the page shows afterwards. Activate or LoadLog comes first,
 * then StartRun, Compute on a worker thread, and FinishRun once that worker has ended; MoveOn then
 * opens the next page. Ranges, series and result codes live in the process-wide store, while the
 * step keeps the page flags, the run facts and the response copy. A finished run and the redisplay
 * of a stored model share one private routine, so both are judged and saved alike.
 */
#include "tuning/ModelStep.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "files/SeriesFiles.h"
#include "files/project/TabDlg.h"
#include "identification/CreateModel.h"
#include "identification/SeriesPrep.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"

namespace varnex::tuning {

namespace {

std::string Whole(double v) { return FormatFixed(v, 0); }
std::string OneDecimal(double v) { return FormatFixed(v, 1); }

// Turns a failed allocation into a null pointer so that the constructor still completes. LoadLog,
// StartRun and Compute each test for it before using the work area.
std::unique_ptr<CModelWork> AllocateWork() {
    try {
        return std::make_unique<CModelWork>();
    } catch (const std::bad_alloc&) {
        DebugTrace("[ERROR]モデル作業領域を確保できない");
        return nullptr;
    }
}

}  // namespace

// A maximum of 80 gives 120; 7000 gives 10500, which is cut to 9999; 0 gives 1.0, so the axis
// never has zero height.
double PvAxisMaximum(double referenceMaximum) {
    double axis = referenceMaximum * 1.5;
    if (axis > 9999.0) axis = 9999.0;
    if (axis <= 0.0) axis = 1.0;
    return axis;
}

bool IsRangeStartAcceptable(double start, double end) { return start >= 0.0 && start < end; }

// The larger of the two limits counts: with createMax 300 and createEnd 280, the range 10 to 300
// passes, 10 to 301 fails, and 50 to 50 fails because the range must not be empty.
bool IsRangeEndAcceptable(double start, double end, int createMax, int createEnd) {
    return start < end && end <= static_cast<double>(std::max(createMax, createEnd));
}

void DiscardSoftErrorModel() {
    CProjectData& pd = *GetProjectData();
    const std::array<std::string, 5> codes = pd.GetE();   // a copy: the reset empties E
    if (!JudgeResultCodes(codes).softError) return;
    pd.ResetDerivedModel();
    for (int i = 0; i < 5; ++i) pd.SetE(i, codes[static_cast<size_t>(i)]);
}

// Copies the figures whether or not the run succeeded, unlike ModelJson, which prints null.
// Readers have to look at result and failure before they trust gain, time constant or offset.
ModelFacts CollectModelFacts(const ModelRunFacts& run, const CModelWork& work) {
    const CProjectData& pd = *GetProjectData();
    const ModelCoefficients m = pd.GetModelCoefficients();
    const ModelScope& scope = work.Scope();
    ModelFacts f;
    f.result = run.result;
    f.failure = work.Failure();
    f.layout = run.layout;
    f.deltaT = pd.GetDelta_t();
    f.a = m.A;
    f.b = m.B;
    f.c = m.C;
    f.deadTime = pd.GetD();
    f.gain = pd.GetG();
    f.timeConstant = pd.GetF();
    f.modelOffset = pd.GetModelOffset();
    f.errAverage = pd.GetErr_Average();
    f.errAverageLimit = pd.GetErr_Average_Limit();
    f.codes = pd.GetE();
    f.rangeStart = pd.GetModel_Range_Start();
    f.rangeEnd = pd.GetModel_Range_End();
    f.tsp = run.tsp;
    f.riseTime = scope.RiseTime;
    f.stepHeight = scope.StepHeight;
    f.lmax = scope.Lmax;
    f.gridPeriod = static_cast<double>(scope.DeltaT);
    f.data1Count = pd.Data1().GetCount();
    f.data2Count = pd.Data2().GetCount();
    f.inputNum = pd.GetInput_Num();
    f.outputNum = pd.GetOutput_Num();
    f.samplingWidth = pd.GetSampling_Width();
    return f;
}

// The gate is held by reference and has to outlive this object.
CModelStep::CModelStep(CPageGate& gate) : m_Gate(gate), m_Work(AllocateWork()) {}

// Leaves rangeStart and rangeEnd empty, because callers differ in which range they show: the
// automatic one after loading, the model range after a run.
ModelView CModelStep::View() const {
    const CProjectData& pd = *GetProjectData();
    ModelView v;
    v.logLoaded = m_LogLoaded;
    v.modelShown = m_ModelShown;
    v.canMoveOn = m_CanMoveOn;
    v.rangeEditable = m_RangeEditable;
    v.errAverage = OneDecimal(pd.GetErr_Average());
    v.errLimit = OneDecimal(pd.GetErr_Average_Limit());
    return v;
}

ModelRunResult CModelStep::Activate(int mode) {
    CSettingData& s = *GetSettingData();
    CProjectData& pd = *GetProjectData();
    if (mode == project::kActivatePageRequest) {
        // A new log arrives from the logging page: the model data start afresh.
        pd.ResetModelData();
        pd.SetErr_Average(0.0);
        pd.SetModel_Create_Start(0);
        pd.SetModel_Create_End(0);
        pd.SetModel_Create_Max(0);
        pd.SetModel_Range_StartDirect(0);
        pd.SetModel_Range_End(0);
        pd.SetModelProgress(0);
        s.ResetModelGraph();
        m_ModelShown = false;
        m_CanMoveOn = false;
        m_RangeEditable = false;
        m_LogLoaded = false;
        m_Response.clear();
        m_Facts = ModelRunFacts{};
        m_Load = LoadFacts{};
        ModelRunResult r;
        r.view = View();
        r.view.newLog = true;
        return r;
    }
    // Taken from the store again, since its contents may have changed without LoadLog having run
    // on this object.
    m_LogLoaded = pd.Data1().GetCount() > 0;
    if ((mode == project::kActivateOpened || mode == project::kActivateTabClicked) && pd.Data2().GetCount() > 0) {
        // A stored model: shown as after a run, without running.
        m_ModelShown = true;
        return AfterRun(false);
    }
    ModelRunResult r;
    r.view = View();
    // In other modes the range texts stay empty.
    if (mode == project::kActivateOpened || mode == project::kActivateTabClicked) {
        r.view.rangeStart = Whole(pd.GetModel_Create_Start());
        r.view.rangeEnd = Whole(pd.GetModel_Create_End());
    }
    return r;
}

ModelView CModelStep::LoadLog() {
    CSettingData& s = *GetSettingData();
    CProjectData& pd = *GetProjectData();
    // Cleared first so that LastLoad describes this attempt at every early return: read false
    // means the file failed, read true with resampled false means the time grid failed.
    m_Load = LoadFacts{};
    m_LogLoaded = false;
    LogImportResult info;
    if (!CLog_Data().LoadData(s.GetWorkFolder(), s.GetProjectPrefix(), &info)) {
        DebugTrace("END S_FALSE");
        m_Load.error = info.error;
        return View();
    }
    DebugTrace("success load log data.");
    m_Load.read = true;
    m_Load.layout = info.layout;
    m_Facts.layout = info.layout;
    // The null test comes first because the work area is dereferenced for ReSample1. The row count
    // test guarantees the first and last rows that the time axis is read from below.
    if (!m_Work || !ReSample1(*m_Work) || pd.Data1().GetCount() < 1) {
        DebugTrace("END S_FALSE");
        return View();
    }
    DebugTrace("success resumple1");
    m_Load.resampled = true;
    m_LogLoaded = true;

    // The PV axis follows the highest logged SP (our choice of the two
    // maxima the page works out: the set point is what the run aimed at).
    double spMax = 0.0;
    const CLogSeries& log = pd.LogData();
    // Starting from 0 means a log without a positive SP gives 0 here and an axis maximum of 1.0.
    for (long i = 0; i < log.GetCount(); ++i) spMax = std::max(spMax, log.Records()[i].SP);
    s.SetPV_Range_Max(static_cast<float>(PvAxisMaximum(spMax)));
    s.SetPV_Range_Min(0.0f);
    const CSeriesTable& data1 = pd.Data1();
    s.SetTime_Range_Max(static_cast<float>(data1.Rows()[data1.GetCount() - 1].Time));
    s.SetTime_Range_Min(static_cast<float>(data1.Rows()[0].Time));

    // The step time for reports (the run finds it again).
    double tsp = 0.0;
    int32_t tspIndex = 0;
    if (GetTsp(*m_Work, tsp, tspIndex)) m_Facts.tsp = tsp;
    DebugTrace("END S_OK");

    ModelView v = View();
    v.rangeStart = Whole(pd.GetModel_Create_Start());
    v.rangeEnd = Whole(pd.GetModel_Create_End());
    return v;
}

ModelView CModelStep::Reset() {
    CProjectData& pd = *GetProjectData();
    // The two setters are tried independently: a refusal is traced and the other still runs. No
    // model is recomputed, so the one on display stays until the next run.
    if (!pd.SetModel_Range_Start(pd.GetModel_Create_Start())) DebugTrace("[ERROR]RESET: Model_Range_Start");
    if (!pd.SetModel_Range_End(pd.GetModel_Create_End())) DebugTrace("[ERROR]RESET: Model_Range_End");
    GetSettingData()->SetModified(true);
    ModelView v = View();
    v.rangeStart = Whole(pd.GetModel_Create_Start());
    v.rangeEnd = Whole(pd.GetModel_Create_End());
    return v;
}

// Every refusal returns before the first write, so the stored range, the progress and the run flag
// stay as they were.
bool CModelStep::StartRun(int start, int end, std::string* why) {
    CProjectData& pd = *GetProjectData();
    auto refuse = [why](const std::string& reason) {
        if (why != nullptr) *why = reason;
        return false;
    };
    if (!m_Work) return refuse("no work area for the model run");
    if (pd.Data1().GetCount() < 1) return refuse("no log on the time grid");
    // The pair 0 and 0 has to bypass the checks, which would refuse it because start is not below
    // end.
    const bool automatic = start == 0 && end == 0;
    if (!automatic && (!IsRangeStartAcceptable(start, end) ||
                       !IsRangeEndAcceptable(start, end, pd.GetModel_Create_Max(), pd.GetModel_Create_End())))
        return refuse("the model range " + std::to_string(start) + ".." + std::to_string(end) +
                      " s is not 0 <= start < end <= " +
                      std::to_string(std::max(pd.GetModel_Create_Max(), pd.GetModel_Create_End())));
    pd.SetModel_Range_StartDirect(start);
    if (!pd.SetModel_Range_End(end)) DebugTrace("[ERROR]Value=%ld", static_cast<long>(end));
    // Cleared before the worker starts, so that the first progress query does not see the 100 left
    // by an earlier run.
    pd.SetModelProgress(0);
    // Set here, before the worker exists, so that an abort in the first
    // moments of the run is not undone by the worker.
    pd.SetModelRunFlg(true);
    // Stays false unless Compute succeeds, so a report cannot carry over the result of an earlier
    // run.
    m_Facts.result = false;
    return true;
}

// Writes m_Facts on the worker thread, so RunFacts should be read only after that thread has been
// joined.
bool CModelStep::Compute() {
    if (!m_Work) return false;
    const bool result = CreateModel(*m_Work);
    m_Facts.result = result;
    return result;
}

int CModelStep::GetProgress() { return GetProjectData()->GetModelProgress(); }

// Only asks the run to stop and returns at once; the caller still has to join the worker and then
// call FinishRun.
void CModelStep::Abort() { GetProjectData()->SetModelRunFlg(false); }

ModelRunResult CModelStep::FinishRun(bool aborted) {
    if (aborted) {
        // The run ended with "EMSoft"; nothing of what follows a run is done.
        // The run cleared the stored model as it started, so a model shown
        // before is gone: the charts fall back to the log and the way on
        // closes until a run completes.
        m_ModelShown = false;
        m_CanMoveOn = false;
        m_Response.clear();
        ModelRunResult r;
        r.ran = true;
        r.aborted = true;
        r.view = View();
        return r;
    }
    // Set before AfterRun, which may take it back for a soft error or when the response cannot be
    // copied.
    m_ModelShown = true;
    // Lets AfterRun report this run's codes once; a later Activate that shows the same model again
    // adds no messages.
    m_Reported = false;
    return AfterRun(true);
}

// Serves both a finished run and a stored model. Without fullRun the simulation chart settings and
// the modified flag are left alone, but the error is still rounded and the data files are still
// written.
ModelRunResult CModelStep::AfterRun(bool fullRun) {
    CSettingData& s = *GetSettingData();
    CProjectData& pd = *GetProjectData();
    ModelRunResult r;
    r.ran = true;

    // Judgement, reported once per run.
    r.verdict = JudgeResultCodes(pd.GetE());
    if (!m_Reported) {
        if (r.verdict.error) {
            r.messages.push_back(kMsgModelError);
            // The discard comes before the rows are counted and the files saved, so both work on
            // the store as the reset leaves it.
            if (r.verdict.softError) {
                m_ModelShown = false;
                DiscardSoftErrorModel();
            }
        }
        if (r.verdict.warning) r.messages.push_back(kMsgModelWarning);
        m_Reported = true;
    }

    // Mean error to one decimal (half away from zero), at most 999.9.
    pd.SetErr_Average(std::min(std::round(pd.GetErr_Average() * 10.0) / 10.0, 999.9));

    // The model's response for the comparison charts.
    const long rows = pd.Data2().GetCount();
    // CopyTo writes into this buffer, so it needs its full size first. If the copy fails, the page
    // falls back to the log chart.
    m_Response.assign(static_cast<size_t>(rows), SeriesRow{});
    if (rows > 0 && !pd.Data3().CopyTo(0, rows, m_Response.data())) {
        m_ModelShown = false;
        m_Response.clear();
    }

    if (fullRun) {
        // The simulation page's chart settings, each where its check passes,
        // against the values as they stand after the one before.
        if (s.GetGraphPVMin() + 1.0f <= s.GetPV_Range_Max() && s.GetPV_Range_Max() <= 9999.0f)
            s.SetGraphPVMax(s.GetPV_Range_Max());
        else
            DebugTrace("[ERROR]Value=%.1f", s.GetPV_Range_Max());
        // Tested against the maximum just set: 120 allows a minimum of 0, whereas a maximum of 0.5
        // would leave less than one unit of span and keeps the old minimum.
        if (0.0f <= s.GetGraphPVMax() - 1.0f) s.SetGraphPVMin(0.0f);
        if (s.GetGraphMVMin() + 1.0f <= 100.0f) s.SetGraphMVMax(100.0f);
        if (0.0f <= s.GetGraphMVMax() - 1.0f) s.SetGraphMVMin(0.0f);
        const int rangeEnd = pd.GetModel_Range_End();
        // An end outside 1 to 100000 is traced and leaves the graph's time maximum unchanged.
        if (rangeEnd >= 1 && rangeEnd <= 100000)
            s.SetGraphTimeMax(static_cast<float>(rangeEnd));
        else
            DebugTrace("[ERROR]Value=%.1f", static_cast<double>(rangeEnd));
        if (0.0f <= s.GetGraphTimeMax() - 1.0f) s.SetGraphTimeMin(0.0f);
    }
    // The charts show the model range.
    s.SetTime_Range_Min(static_cast<float>(pd.GetModel_Range_Start()));
    s.SetTime_Range_Max(static_cast<float>(pd.GetModel_Range_End()));
    if (fullRun) s.SetModified(true);

    const std::string& dir = s.GetWorkFolder();
    const std::string& prefix = s.GetProjectPrefix();
    // Stops at the first failure: if Data1 cannot be written, Data2 and Data3 are not attempted.
    r.dataSaved = CData1().SaveData(dir, prefix) && CData2().SaveData(dir, prefix) && CData3().SaveData(dir, prefix);
    if (!r.dataSaved) r.saveMessageId = kMsgSaveFailed;

    // Only an error closes the way on. A warning leaves it open although r.ok is false, and a
    // failed save changes neither.
    m_CanMoveOn = !r.verdict.error;
    m_RangeEditable = true;
    r.ok = !r.verdict.error && !r.verdict.warning;
    r.view = View();
    r.view.rangeStart = Whole(pd.GetModel_Range_Start());
    r.view.rangeEnd = Whole(pd.GetModel_Range_End());
    return r;
}

MoveOnResult CModelStep::MoveOn() {
    MoveOnResult m;
    // Returns moved false with messageId 0, which tells this case apart from a failed save.
    if (!m_CanMoveOn) return m;   // no usable model
    const CSettingData& s = *GetSettingData();
    // The file is written before the gate is raised, so a failed save leaves the gate as it was
    // and MoveOn can be called again.
    if (!CModel().SaveData(s.GetWorkFolder(), s.GetProjectPrefix())) {
        m.messageId = kMsgSaveFailed;
        return m;
    }
    m_Gate.RaiseHighestPage(project::kPageSimulation);
    m.moved = true;
    return m;
}

ModelChartView CModelStep::Chart() const {
    const CSettingData& s = *GetSettingData();
    const CProjectData& pd = *GetProjectData();
    ModelChartView c;
    c.comparison = m_ModelShown;
    c.timeMin = s.GetTime_Range_Min();
    c.timeMax = s.GetTime_Range_Max();
    c.pvMin = s.GetPV_Range_Min();
    c.pvMax = s.GetPV_Range_Max();
    // Clips the model range to the visible time axis. After a run over 50 to 400 both agree; if
    // Reset then stores 0 to 600, the shading still spans 50 to 400.
    c.shadeFrom = std::max(pd.GetModel_Range_Start(), static_cast<int>(s.GetTime_Range_Min()));
    c.shadeTo = std::min(pd.GetModel_Range_End(), static_cast<int>(s.GetTime_Range_Max()));
    // Without a model or a loaded log the count is 0, even if the store still holds rows.
    c.rows = m_ModelShown ? pd.Data2().GetCount() : (m_LogLoaded ? pd.Data1().GetCount() : 0);
    return c;
}

}  // namespace varnex::tuning
