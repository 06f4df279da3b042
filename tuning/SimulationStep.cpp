/*
 * Drives the simulation page without a window, working on three runs in the store: the current run
 * in the project data, and the base and recorded runs in the settings data. Activate and then
 * DeferredStart prepare the current run. A simulation goes through BeginRun, Compute and
 * FinishRun, and auto-tuning through BeginAt, ComputeAt and FinishAt, where the finishing call
 * judges the result and updates the store. Edits and dialogs change the current run and report
 * whether it must be simulated again. One progress mode decides what GetProgress answers, or
 * whether it performs the write to the controller itself.
 */
#include "tuning/SimulationStep.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "files/project/TabDlg.h"
#include "simulation/Figures.h"
#include "simulation/PIDSimulation.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"
#include "store/ValueTable.h"

namespace varnex::tuning {

namespace {

// Messages that a new outcome makes stale: they are put up for removal each time, and one is
// appended again only when it applies anew.
const std::vector<int> kRunMessages = {kMsgSimulationStopped, kMsgAtFailed};

CSettingData& S() { return *GetSettingData(); }
CProjectData& P() { return *GetProjectData(); }

// Stops at the first file that fails, so the conditions are not attempted after a failed data
// file.
bool SaveSimulationFiles(bool withConditions) {
    const std::string& dir = S().GetWorkFolder();
    const std::string& prefix = S().GetProjectPrefix();
    if (!CSim_data().SaveData(dir, prefix)) return false;
    return !withConditions || CSim_condition().SaveData(dir, prefix);
}

// The run's span: the simulation graph's time axis; before it is set, the
// model page's time axis, else the span of the model data.
double RunEndTime() {
    // An axis below 1 counts as not set. With a graph axis of 0 and a model axis of 600 the run
    // lasts 600.
    const double axis = S().GetGraphTimeMax();
    if (axis >= 1.0) return axis;
    const double modelAxis = S().GetTime_Range_Max();
    if (modelAxis >= 1.0 && modelAxis <= 100000.0) return modelAxis;
    const CSeriesTable& data2 = P().Data2();
    return data2.GetCount() > 0 ? data2.Rows()[data2.GetCount() - 1].Time : 0.0;
}

// The controller's MV limits and SP ramp into a run's conditions.
void TakeControllerLimits(CSimRun& run) {
    const CSettingData& s = S();
    const float upper = s.GetMV_Higher_Limit();
    // An upper limit or ramp unit outside its range is skipped, so the run keeps the value it had.
    if (upper >= 0.1f && upper <= 100.0f) run.SetMVUpperLimit(upper);
    run.SetMVLowerLimit(s.GetMV_Lower_Limit());
    const float unit = s.GetSP_Ramp_Unit();
    if (unit >= 0.0f && unit <= 2.0f) run.SetSPRampTmUnit(static_cast<int>(unit));
    run.SetSPRampUpVal(s.GetSP_Ramp_Set());
    run.SetSPRampDownVal(s.GetSP_Ramp_Fall());
}

// The model page's chart ranges into the simulation's graph.
void CopyGraphRanges() {
    CSettingData& s = S();
    const float pvMin = s.GetPV_Range_Min();
    // Each end is checked against the other end as it stands in the graph at that moment, which
    // keeps them at least 1 apart. With a graph of 0..100, a minimum of 50 is taken; a maximum of
    // 50.5 is then refused because it would have to reach 51.
    if (pvMin >= -999.0f && pvMin <= s.GetGraphPVMax() - 1.0f) s.SetGraphPVMin(pvMin);
    const float pvMax = s.GetPV_Range_Max();
    if (pvMax >= s.GetGraphPVMin() + 1.0f && pvMax <= 9999.0f) s.SetGraphPVMax(pvMax);
    const float timeMax = s.GetTime_Range_Max();
    if (timeMax >= 1.0f && timeMax <= 100000.0f) s.SetGraphTimeMax(timeMax);
    s.SetGraphMVMin(0.0f);
    s.SetGraphMVMax(100.0f);
}

// Removing before appending keeps the message from standing twice. The factor is compared with
// exactly 1.0, as in Write, so the enabled state and the write agree.
MessageChange HeaterMessage(bool& writeEnabled) {
    MessageChange m;
    m.remove.push_back(kMsgHeaterChanged);
    writeEnabled = P().NowRun().GetConditions().HeatVolumeChg == 1.0f;
    if (!writeEnabled) m.append.push_back(kMsgHeaterChanged);
    return m;
}

}  // namespace

// ------------------------------------------------------------------ texts

std::string FigureText(float value, float absent) {
    // An exact comparison, so `absent` must be the very constant the figure is marked with.
    if (value == absent) return "-";
    std::string text = FormatFixed(value, 1);
    // A small negative such as -0.04 rounds to "-0.0"; the sign is dropped for display.
    if (text == "-0.0") text = "0.0";
    return text;
}

RunColumn ColumnOf(const SimResult& r, int idTimeUnit) {
    const int id = idTimeUnit == 1 ? 1 : 0;
    RunColumn c;
    c.settling = FigureText(r.AdjustTime, kNoAdjustTime);
    c.mvTotal = FigureText(r.MVTotalVal, kNoMVTotalVal);
    c.overshoot = FigureText(r.OverShoot, kNoOverShoot);
    c.sp0 = FormatFixed(r.SP0, 1);
    c.sp1 = FormatFixed(r.SP1, 1);
    c.chgSpTime = FormatFixed(r.ChgSPTime, 0);
    c.p = FormatFixed(r.SimP, 1);
    c.i = FormatFixed(r.SimI, id);
    c.d = FormatFixed(r.SimD, id);
    c.alpha = FormatFixed(r.Alpha, 2);
    return c;
}

// ---------------------------------------------------------------- sliders

int SliderDigitsOf(float stored) {
    // Written as a negation so that NaN also gives 0 and never reaches the integer conversion.
    if (!(stored >= 0.0f)) return 0;
    if (stored > 99.0f) return 99;
    return static_cast<int>(stored);
}

// Picks the digits that put the slider's maximum at about twice the value. P 25.0 is 250
// positions: 500 / 100 gives 5, (500 - 1) / 100 is cut to 4, and the maximum becomes 49.9. Zero
// positions give 0 digits.
int RangeDigitsFor(double positions) {
    const double d = std::trunc((100.0 * std::ceil(2.0 * positions / 100.0) - 1.0) / 100.0);
    if (d < 0.0) return 0;
    return d > 99.0 ? 99 : static_cast<int>(d);
}

// The digits are the leading part and the slider fills the rest with nines: 4 gives 49.9 in
// tenths, 3 gives 399 in whole units.
double SliderMaximum(Slider slider, int digits, int idTimeUnit) {
    if (slider == Slider::kP || idTimeUnit == 1) return 10.0 * digits + 9.9;
    return 100.0 * digits + 99.0;
}

// One position is a tenth for P and for time unit 1, otherwise a whole unit. This must match the
// steps in SliderMaximum, or the computed digits would not cover the value.
double SliderPositions(Slider slider, double value, int idTimeUnit) {
    if (slider == Slider::kP || idTimeUnit == 1) return value * 10.0;
    return value;
}

// -------------------------------------------------------------- fresh run

void PrepareFreshCurrentRun() {
    CProjectData& pd = P();
    const CSettingData& set = S();
    CSimRun& run = pd.NowRun();
    run.ResetConditions();
    run.SetMVUpperLimit(set.GetMV_Higher_Limit());
    run.SetMVLowerLimit(set.GetMV_Lower_Limit());
    run.SetSPRampTmUnit(static_cast<int>(set.GetSP_Ramp_Unit()));
    run.SetSPRampUpVal(set.GetSP_Ramp_Set());
    run.SetSPRampDownVal(set.GetSP_Ramp_Fall());

    // The controller's PID goes in first as the fallback for the logged PID that is tried next.
    run.ResetResult(set.GetP(), set.GetI(), set.GetD(), set.GetAlpha());
    SimResult r = run.GetResult();
    r.SimP = set.GetLogP();
    r.SimI = set.GetLogI();
    r.SimD = set.GetLogD();
    run.SetResult(r);   // refused (and the controller's PID kept) when nothing was logged

    const CSeriesTable& data2 = pd.Data2();
    if (data2.GetCount() > 0) {
        // Read again rather than reused: after a refusal `r` still holds the logged PID, and
        // carrying it along would get the set points refused as well.
        r = run.GetResult();
        r.SP0 = data2.Rows()[0].SP;
        r.SP1 = data2.Rows()[data2.GetCount() - 1].SP;
        r.ChgSPTime = 0.0;
        run.SetResult(r);
    }
    SetTargetSPFromLog(pd, set);
}

// A cancelled run has ok false and so gets the first text. An empty answer permits the write.
std::string WriteRefusalFor(const RunRecord& run) {
    if (!run.ran || !run.ok) return "the proposed PID has no simulation that ran to its end";
    if (!run.Settled()) return "the proposed PID does not settle in the simulation";
    return "";
}

// ---------------------------------------------------------------- arrival

CSimulationStep::CSimulationStep(SimulationOptions options)
    : m_Options(options), m_AtContext(std::make_unique<CATContext>()) {}

// The four values go in as one result, so a refusal leaves the current run's PID as it was and is
// only traced.
void CSimulationStep::TakeLoggedPid() {
    const CSettingData& s = S();
    CSimRun& now = P().NowRun();
    SimResult r = now.GetResult();
    r.SimP = s.GetLogP();
    r.SimI = s.GetLogI();
    r.SimD = s.GetLogD();
    r.Alpha = s.GetAlpha();
    if (!now.SetResult(r)) DebugTrace("[ERROR]ロギング時のPIDを設定できない");
}

// Modes other than a page request are just remembered; DeferredStart and Refresh act on them
// later. On a first arrival m_Ready is not yet set, and the logged PID and the base run are left
// to DeferredStart.
ArrivalResult CSimulationStep::Activate(int mode) {
    m_Mode = mode;
    m_FreshBase = false;
    ArrivalResult a;
    if (mode != project::kActivatePageRequest) return a;
    CSettingData& s = S();
    CProjectData& pd = P();
    if (m_Options.freshCurrentRun) PrepareFreshCurrentRun();
    SetTargetSPFromLog(pd, s);
    TakeControllerLimits(pd.NowRun());
    TakeControllerLimits(s.BasRun());
    CopyGraphRanges();
    if (m_Ready) {
        // A new model while the page exists: back to the logged PID.
        s.SetIsDispD(false);
        s.SetIsDispAlpha(false);
        TakeLoggedPid();
        a.runBase = true;
    }
    return a;
}

ArrivalResult CSimulationStep::DeferredStart() {
    ArrivalResult a;
    // A project that was just opened keeps the current run it was loaded with; other arrivals
    // start from the logged PID and ask for a base run.
    if (m_Mode != project::kActivateOpened) {
        SetTargetSPFromLog(P(), S());
        TakeLoggedPid();
        a.runBase = true;
    }
    m_Ready = true;
    a.messages = HeaterMessage(a.writeEnabled);
    return a;
}

// Copies the curve only. The summary follows in Refresh for as long as m_FreshBase stays set;
// Activate clears it.
void CSimulationStep::AdoptBaseRun() {
    CSimRun& bas = S().BasRun();
    const CSimRun& now = P().NowRun();
    const long n = now.GetCount();
    bas.SetCount(n);
    std::copy(now.Rows(), now.Rows() + n, bas.Rows());
    m_FreshBase = true;
}

void CSimulationStep::RecomputeSliderDigits() {
    CSettingData& s = S();
    const int unit = s.GetID_TIME_UNIT();
    const SimResult& r = P().NowRun().GetResult();
    s.SetUpperP(static_cast<float>(RangeDigitsFor(SliderPositions(Slider::kP, r.SimP, unit))));
    const int iDigits = RangeDigitsFor(SliderPositions(Slider::kI, r.SimI, unit));
    s.SetUpperI(static_cast<float>(iDigits));
    s.SetUpperD(static_cast<float>(s.GetIsDispD() ? RangeDigitsFor(SliderPositions(Slider::kD, r.SimD, unit))
                                                  : iDigits));
}

SliderState CSimulationStep::Sliders() const {
    const CSettingData& s = S();
    const int unit = s.GetID_TIME_UNIT();
    SliderState st;
    st.pDigits = SliderDigitsOf(s.GetUpperP());
    st.iDigits = SliderDigitsOf(s.GetUpperI());
    st.dLinked = !s.GetIsDispD();
    // A stored D range has no effect while D is linked, but it is kept for when D is shown again.
    st.dDigits = st.dLinked ? st.iDigits : SliderDigitsOf(s.GetUpperD());
    st.pMax = SliderMaximum(Slider::kP, st.pDigits, unit);
    st.iMax = SliderMaximum(Slider::kI, st.iDigits, unit);
    st.dMax = SliderMaximum(Slider::kD, st.dDigits, unit);
    st.alphaEnabled = s.GetIsDispAlpha();
    return st;
}

ColumnsView CSimulationStep::Columns() const {
    const CSettingData& s = S();
    const int unit = s.GetID_TIME_UNIT();
    ColumnsView v;
    v.current = ColumnOf(P().NowRun().GetResult(), unit);
    v.base = ColumnOf(s.BasRun().GetResult(), unit);
    // An empty recorded run leaves its column at the defaults instead of formatting meaningless
    // figures.
    v.recordedShown = s.MemRun().GetCount() > 0;
    if (v.recordedShown) v.recorded = ColumnOf(s.MemRun().GetResult(), unit);
    v.sliders = Sliders();
    v.energy = P().NowRun().GetConditions().ElectricPower != 0;
    return v;
}

ColumnsView CSimulationStep::Refresh() {
    // While the base run is fresh, it takes the current run's summary.
    if (m_FreshBase) S().BasRun().SetResultDirect(P().NowRun().GetResult());
    // After opening a project or a click on the tab, the stored slider ranges stay; otherwise they
    // are fitted to the current PID. This precedes Columns, which reads them.
    if (m_Mode != project::kActivateOpened && m_Mode != project::kActivateTabClicked) RecomputeSliderDigits();
    return Columns();
}

// -------------------------------------------------------------------- run

bool CSimulationStep::BeginRun() {
    // Only one run at a time: a second call returns false and changes nothing. FinishRun alone
    // releases m_Busy here, so each successful BeginRun needs one, even after Abort or a failed
    // Compute.
    bool idle = false;
    if (!m_Busy.compare_exchange_strong(idle, true)) return false;
    m_ProgressMode.store(kModeSimulation);
    m_EndTime = RunEndTime();
    // Cleared so that a run which never reaches Compute cannot inherit the success of the one
    // before.
    m_ComputedOk.store(false);
    P().SetSimProgress(0);
    P().SetSimRunFlg(true);
    return true;
}

// Uses the end time fixed by BeginRun and leaves its verdict in an atomic for FinishRun, which may
// run on another thread.
bool CSimulationStep::Compute() {
    const bool ok = RunPIDSimulation(P(), m_Controller, m_EndTime);
    m_ComputedOk.store(ok);
    return ok;
}

// Lowers the run flag and nothing more; FinishRun(true) still has to follow.
void CSimulationStep::Abort() { P().SetSimRunFlg(false); }

RunRecord CSimulationStep::FinishRun(bool cancelled) {
    CProjectData& pd = P();
    CSimRun& now = pd.NowRun();
    RunRecord record;
    record.ran = true;
    record.cancelled = cancelled;
    record.messages.remove = kRunMessages;
    // Both conditions count: a computation that got to its end is still discarded when the user
    // cancelled.
    record.ok = !cancelled && m_ComputedOk.load();
    if (cancelled) record.messages.append.push_back(kMsgSimulationStopped);
    // Drops files still pending from an earlier run, since the current run they would be written
    // from has changed.
    m_RunFilesPending = false;
    if (record.ok) {
        CalcFixTime(now, pd.GetDelta_t());
        if (m_Options.deferRunFiles) {
            m_RunFilesPending = true;
        } else {
            record.filesSaved = SaveSimulationFiles(true);
            if (!record.filesSaved) record.saveMessageId = kMsgSaveFailed;
        }
    } else {
        // No settling time for a run that did not end: a figure of an
        // earlier run must not stand beside this one's "-".
        SimResult r = now.GetResult();
        r.AdjustTime = kNoAdjustTime;
        now.SetResultDirect(r);
    }
    // Taken after the settling time was settled above, so the record and the columns show the same
    // figure.
    record.result = now.GetResult();
    record.columns = Columns();
    m_LastRun = record;
    // Released last, once m_LastRun is complete: Write judges the proposed PID by that record.
    m_Busy.store(false);
    return record;
}

int CSimulationStep::SaveRunFiles() {
    if (!m_RunFilesPending) return 0;
    // Cleared before saving, so a failed save is reported once and a second call returns 0.
    m_RunFilesPending = false;
    return SaveSimulationFiles(true) ? 0 : kMsgSaveFailed;
}

RecordResult CSimulationStep::Record() {
    CSettingData& s = S();
    s.MemRun().CopyFrom(P().NowRun());
    RecordResult r;
    r.recorded = ColumnOf(s.MemRun().GetResult(), s.GetID_TIME_UNIT());
    r.saved = SaveSimulationFiles(false);
    if (!r.saved) r.saveMessageId = kMsgSaveFailed;
    // Marked even when the file failed, because the recorded run in the store has changed.
    s.SetModified(true);
    return r;
}

// ------------------------------------------------------------------ edits

EditResult CSimulationStep::EditCurrent(CurrentField field, double value) {
    // Each case picks a range, the decimals and a target inside the local copy `r`. The store
    // changes only through SetResult near the end, so every early return leaves the current run
    // untouched.
    CSettingData& s = S();
    CSimRun& now = P().NowRun();
    const int unit = s.GetID_TIME_UNIT();
    const int idDecimals = unit == 1 ? 1 : 0;
    const SliderState sliders = Sliders();
    SimResult r = now.GetResult();
    double low = 0.0;
    double high = 0.0;
    int decimals = 1;
    double* target = nullptr;
    switch (field) {
        case CurrentField::kSP0:
        case CurrentField::kSP1: {
            const std::optional<SetPointLimits> limits = GetSetPointLimits(s.GetSensor_Type(), s.GetTemp_Unit());
            // Without a known range for the input type no set point can be judged, so the edit is
            // refused.
            if (!limits) return {};
            low = limits->low;
            high = limits->high;
            target = field == CurrentField::kSP0 ? &r.SP0 : &r.SP1;
            break;
        }
        case CurrentField::kChgSPTime:
            high = 60000.0;
            decimals = 0;
            target = &r.ChgSPTime;
            break;
        case CurrentField::kP:
            low = 0.1;
            high = sliders.pMax;
            target = &r.SimP;
            break;
        case CurrentField::kI:
            high = sliders.iMax;
            decimals = idDecimals;
            target = &r.SimI;
            break;
        case CurrentField::kD:
            if (sliders.dLinked) return {};   // the D edit is disabled while D follows I
            high = sliders.dMax;
            decimals = idDecimals;
            target = &r.SimD;
            break;
        case CurrentField::kAlpha:
            high = 1.0;
            decimals = 2;
            target = &r.Alpha;
            break;
    }
    if (!std::isfinite(value) || value < low || value > high) return {};
    // Cut, not rounded, to the edit's decimals.
    const double scale = std::pow(10.0, decimals);
    // The small offset guards against products that fall just short: 0.29 * 100 comes out slightly
    // below 29 and would be cut to 0.28. A true extra digit is still cut, so 12.39 at one decimal
    // becomes 12.3.
    const double taken = std::trunc(value * scale + (value >= 0.0 ? 1e-9 : -1e-9)) / scale;
    *target = taken;
    if (field == CurrentField::kI && sliders.dLinked) r.SimD = std::min(taken / 6.0, sliders.dMax);
    if (!now.SetResult(r)) return {};
    s.SetModified(true);
    EditResult e;
    e.accepted = true;
    e.text = FormatFixed(taken, decimals);
    e.runNeeded = true;
    return e;
}

bool CSimulationStep::SetRangeDigits(Slider slider, int digits) {
    if (digits < 0 || digits > 99) return false;
    CSettingData& s = S();
    const float stored = static_cast<float>(digits);
    if (slider == Slider::kP) s.SetUpperP(stored);
    if (slider == Slider::kI) s.SetUpperI(stored);
    if (slider == Slider::kD) s.SetUpperD(stored);
    // Read after the new digits are stored, because the limits below must be the new ones.
    const SliderState st = Sliders();
    SimResult r = P().NowRun().GetResult();
    // Has to be noted before SimI is cut, since the comparison would be false afterwards.
    const bool iLowered = r.SimI > st.iMax;
    r.SimP = std::min(r.SimP, st.pMax);
    r.SimI = std::min(r.SimI, st.iMax);
    r.SimD = st.dLinked && iLowered ? std::min(r.SimI / 6.0, st.dMax) : std::min(r.SimD, st.dMax);
    if (!P().NowRun().SetResult(r)) DebugTrace("[ERROR]範囲変更後の値を設定できない");
    s.SetModified(true);
    return true;
}

// ---------------------------------------------------------------- dialogs

bool CSimulationStep::ApplyGraphDialog(const GraphRanges& g, float timeMaxAtOpening) {
    CSettingData& s = S();
    // Each pair is taken as a whole or not at all, so one bad entry neither leaves a crossed range
    // nor blocks the other pairs.
    if (g.pvMin >= -999.0f && g.pvMin < g.pvMax && g.pvMax <= 9999.0f) {
        s.SetGraphPVMin(g.pvMin);
        s.SetGraphPVMax(g.pvMax);
    }
    if (g.mvMin >= 0.0f && g.mvMin < g.mvMax && g.mvMax <= 100.0f) {
        s.SetGraphMVMin(g.mvMin);
        s.SetGraphMVMax(g.mvMax);
    }
    if (g.timeMax >= 1.0f && g.timeMax <= 60000.0f && g.timeMin >= 0.0f && g.timeMin < g.timeMax) {
        s.SetGraphTimeMin(g.timeMin);
        s.SetGraphTimeMax(g.timeMax);
    }
    s.SetModified(true);
    // The dialog shows the time maximum without decimals; a changed text
    // means a new span, so a new run.
    return FormatFixed(s.GetGraphTimeMax(), 0) != FormatFixed(timeMaxAtOpening, 0);
}

ConditionChange CSimulationStep::ApplyConditionDialog(const SimConditions& e, const SimConditions& atOpening) {
    CSettingData& s = S();
    CSimRun& now = P().NowRun();
    // The upper limit first: the lower one is checked against it.
    now.SetMVUpperLimit(e.MVUpperLimit);
    // Keeps the lower limit at least 0.1 below the upper limit actually held: with 80 in force, up
    // to 79.9 is taken.
    if (e.MVLowerLimit <= std::min(99.9f, now.GetConditions().MVUpperLimit - 0.1f)) now.SetMVLowerLimit(e.MVLowerLimit);
    now.SetSPRampTmUnit(e.SPRampTmUnit);
    now.SetSPRampUpVal(e.SPRampUpVal);
    now.SetSPRampDownVal(e.SPRampDownVal);
    now.SetStepVal(e.StepVal);
    // Start and end go in together, so a reversed pair leaves the earlier step times.
    if (e.StepStartTime <= e.StepEndTime) {
        now.SetStepStartTime(e.StepStartTime);
        now.SetStepEndTime(e.StepEndTime);
    }
    now.SetStableRange(e.StableRange);
    now.SetElectricPower(e.ElectricPower);
    now.SetHeatVolumeChg(e.HeatVolumeChg);
    now.SetEasySim(e.EasySim);

    // The comparison uses what the run holds now, not what was entered, so a refused entry does
    // not count as a change.
    const SimConditions& c = now.GetConditions();
    ConditionChange change;
    change.conditions = c.MVUpperLimit != atOpening.MVUpperLimit || c.MVLowerLimit != atOpening.MVLowerLimit ||
                        c.SPRampUpVal != atOpening.SPRampUpVal || c.SPRampDownVal != atOpening.SPRampDownVal ||
                        c.StepVal != atOpening.StepVal || c.StepStartTime != atOpening.StepStartTime ||
                        c.StepEndTime != atOpening.StepEndTime || c.ElectricPower != atOpening.ElectricPower ||
                        c.HeatVolumeChg != atOpening.HeatVolumeChg || c.SPRampTmUnit != atOpening.SPRampTmUnit ||
                        c.EasySim != atOpening.EasySim;
    // Kept apart because a new band only changes how existing curves are judged; AfterConditions
    // recalculates the settling times without asking for a run.
    change.stableRange = c.StableRange != atOpening.StableRange;
    // All three runs are judged with the same settling band.
    s.MemRun().SetStableRange(c.StableRange);
    s.BasRun().SetStableRange(c.StableRange);
    s.SetModified(true);
    return change;
}

ConditionsOutcome CSimulationStep::AfterConditions(const ConditionChange& change) {
    CSettingData& s = S();
    CProjectData& pd = P();
    ConditionsOutcome o;
    if (change.stableRange) {
        const double dt = pd.GetDelta_t();
        // When no settling time can be found, the old figure is replaced by the absent mark, shown
        // as "-".
        if (!CalcFixTime(pd.NowRun(), dt)) {
            SimResult r = pd.NowRun().GetResult();
            r.AdjustTime = kNoAdjustTime;
            pd.NowRun().SetResultDirect(r);
        }
        if (s.MemRun().GetCount() > 0) CalcFixTime(s.MemRun(), dt);
        CalcFixTime(s.BasRun(), dt);
    }
    o.messages = HeaterMessage(o.writeEnabled);
    if (change.conditions) {
        s.SetModified(true);
        o.runNeeded = true;
    }
    o.columns = Columns();
    return o;
}

// --------------------------------------------------------------------- AT

MessageChange CSimulationStep::BeginAt() {
    // The unit is fixed here so that ComputeAt works in the one valid at the start.
    m_AtUnit = S().GetID_TIME_UNIT();
    m_At = ATResult{};
    // Raised before the mode changes: in AT mode a lowered flag reads as finished, so the other
    // order could report 100 at once.
    P().SetATRunFlg(true);
    m_ProgressMode.store(kModeAt);
    MessageChange m;
    m.remove = kRunMessages;
    return m;
}

ATResult CSimulationStep::ComputeAt() {
    // The result is stored before the flag drops, because GetProgress answers 100 from that
    // moment.
    m_At = ATSimulation(P(), *m_AtContext, m_AtUnit);
    P().SetATRunFlg(false);
    return m_At;
}

// Progress reads 100 after this just as after a normal end, so FinishAt has to be told about the
// cancel.
void CSimulationStep::AbortAt() { P().SetATRunFlg(false); }

AtOutcome CSimulationStep::FinishAt(bool cancelled) {
    CSettingData& s = S();
    CProjectData& pd = P();
    m_ProgressMode.store(kModeSimulation);
    AtOutcome o;
    o.ran = true;
    o.cancelled = cancelled;
    o.at = m_At;
    o.ok = !cancelled && m_At.Ok;
    o.messages.remove = kRunMessages;
    // A cancelled and a failed AT end alike: the same message, with the PID and slider ranges
    // unchanged.
    if (!o.ok) {
        o.messages.append.push_back(kMsgAtFailed);
        o.sliders = Sliders();
        return o;
    }
    const int unit = s.GetID_TIME_UNIT();
    // Comes before the D handling below: with D shown it is no longer linked, and the D found by
    // AT is used instead of I / 6.
    if (m_Options.keepAtD) s.SetIsDispD(true);

    // Slider ranges: P extended when it lies above its maximum; I and D
    // together (the larger of their digits) when I does.
    if (m_At.P > SliderMaximum(Slider::kP, SliderDigitsOf(s.GetUpperP()), unit))
        s.SetUpperP(static_cast<float>(RangeDigitsFor(SliderPositions(Slider::kP, m_At.P, unit))));
    if (m_At.I > SliderMaximum(Slider::kI, SliderDigitsOf(s.GetUpperI()), unit)) {
        const int digits = std::max(RangeDigitsFor(SliderPositions(Slider::kI, m_At.I, unit)),
                                    RangeDigitsFor(SliderPositions(Slider::kD, m_At.D, unit)));
        s.SetUpperI(static_cast<float>(digits));
        s.SetUpperD(static_cast<float>(digits));
    }
    double d = m_At.D;
    if (!s.GetIsDispD()) {
        // The D box is clear: D follows I.
        const double dMax = SliderMaximum(Slider::kD, SliderDigitsOf(s.GetUpperI()), unit);
        d = std::min(m_At.I / 6.0, dMax);
    }
    SimResult r = pd.NowRun().GetResult();
    r.SimP = m_At.P;
    r.SimI = m_At.I;
    r.SimD = d;
    // If the run refuses the values, applied stays false and no new run is requested.
    o.applied = pd.NowRun().SetResult(r);
    if (o.applied) {
        o.p = r.SimP;
        o.i = r.SimI;
        o.d = r.SimD;
        o.runNeeded = true;
        s.SetModified(true);
    }
    o.sliders = Sliders();
    return o;
}

// ------------------------------------------------------------------ write

WriteOutcome CSimulationStep::Write(CControllerLine& line) {
    WriteOutcome w;
    if (P().NowRun().GetConditions().HeatVolumeChg != 1.0f) {
        // The simulation assumes another heater: its PID is not for this oven.
        w.messageId = kMsgHeaterChanged;
        w.refusal = "the heater capacity factor is not 1.0";
        return w;
    }
    if (m_Options.refuseUnsettledWrite) {
        // Judges the last finished run. Like the heater check, it returns before ran is set, so a
        // refusal is distinguishable from a failed transfer.
        w.refusal = WriteRefusalFor(m_LastRun);
        if (!w.refusal.empty()) return w;
    }
    w.ran = true;
    try {
        if (const int rc = line.SelectPort()) {
            w.code = rc;
            w.messageId = kMsgComError;
            return w;
        }
        const std::unique_ptr<CComService> service = line.MakeService();
        w.code = service->SaveSimSettings();
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        w.code = -9999;
    }
    // An exception also arrives here, with its code set above, so both kinds of failure get their
    // message in one place.
    w.messageId = MessageForComResult(w.code);
    w.written = w.code == 0;
    S().SetModified(true);
    return w;
}

void CSimulationStep::BeginWrite(CControllerLine& line) {
    // The line and the emptied outcome are in place before the mode is published to the progress
    // thread.
    m_WriteLine = &line;
    m_LastWrite = WriteOutcome{};
    m_ProgressMode.store(kModeWrite);
}

// For a simulation or AT this only polls. In write mode the call itself does the whole transfer
// and returns when it is over.
int CSimulationStep::GetProgress() {
    switch (m_ProgressMode.load()) {
        case kModeAt:
            return P().GetATRunFlg() ? 0 : kProgressDone;
        case kModeWrite:
            if (m_WriteLine != nullptr) m_LastWrite = Write(*m_WriteLine);
            // Forgetting the line and leaving write mode make the transfer happen once; a further
            // query reports simulation progress again.
            m_WriteLine = nullptr;
            m_ProgressMode.store(kModeSimulation);
            return kProgressDone;
        default:
            return P().GetSimProgress();
    }
}

}  // namespace varnex::tuning
