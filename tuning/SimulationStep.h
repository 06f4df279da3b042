#pragma once
// The simulation page's work without a window: the arrival from the model
// page, a run request and its record, recording a run, the AT simulation and
// how its proposal is applied, the condition and graph dialogs' effects, and
// writing the chosen values to the controller. Works on the process-wide
// store; files go to the store's work folder under its project prefix.
//
// How the simulation page uses it (UI thread unless noted):
//   created with the page:        CSimulationStep step;   // controller object, AT context
//   activate(mode):               ArrivalResult a = step.Activate(mode);
//       a.runBase: run (below), then step.AdoptBaseRun();
//       then ColumnsView v = step.Refresh(); show v (columns, sliders, labels).
//   deferred start (posted once): ArrivalResult a = step.DeferredStart();
//       a.runBase as above; a.messages (27002) into the message area;
//       a.writeEnabled enables the write button.
//   a run (every change; one at a time):
//       if (!step.BeginRun()) return;          // a run is in progress
//       std::thread worker([&] { step.Compute(); });
//       const int shown = RunProgressWindow(kProgressSimulationRun, step, this,
//                                           [&] { step.Abort(); });   // ui/controls/ProgressRun.h
//       worker.join();
//       RunRecord r = step.FinishRun(shown == kProgressCancel);
//       apply r.messages to the message area, show r.saveMessageId (3005),
//       show r.columns. (With deferRunFiles: show r.columns first, then
//       step.SaveRunFiles() gives the 3005.)
//   an edit of the current column loses the focus with a changed text:
//                                 EditResult e = step.EditCurrent(field, value);
//                                 e.accepted: show e.text, run; else the last text returns.
//   a range edit (0..99):         step.SetRangeDigits(slider, digits); run.
//   record:                       RecordResult r = step.Record();
//   graph dialog OK:              bool changed = step.ApplyGraphDialog(entered, timeMaxAtOpening);
//                                 changed: run.
//   condition dialog OK:          ConditionChange c = step.ApplyConditionDialog(entered, atOpening);
//                                 ConditionsOutcome o = step.AfterConditions(c);
//                                 o.runNeeded: run; o.messages; o.writeEnabled.
//   AT:
//       step.BeginAt();  std::thread worker([&] { step.ComputeAt(); });
//       shown = RunProgressWindow(kProgressAtSimulation, step, this, [&] { step.AbortAt(); });
//       worker.join();
//       AtOutcome o = step.FinishAt(shown == kProgressCancel);
//       o.applied: show o.p, o.i, o.d and o.sliders, run.
//   write (after question 13001 was answered OK):
//       step.BeginWrite(line);
//       RunProgressWindow(kProgressWriteSimSettings, step, this);   // the query writes
//       WriteOutcome w = step.LastWrite(); show w.messageId (13006, 18001,
//       13000; 27002 when refused).
//
// The tuning job takes the same steps on its own thread, with its choices
// given as SimulationOptions.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "comm/line/ControllerLine.h"
#include "simulation/ATSimulation.h"
#include "simulation/PIDController.h"
#include "store/SimRun.h"
#include "tuning/PageGate.h"
#include "tuning/Progress.h"
#include "tuning/StepMessages.h"

namespace varnex::tuning {

struct SimulationOptions {
    // The AT's own D is taken, and the D box ticked; the page links D to
    // I / 6 unless the box is ticked. (The tuning job's choice.)
    bool keepAtD = false;
    // Only a current run that ran to its end and settled is written to the
    // controller. (The tuning job's choice, for the equipment's sake; the
    // page writes whatever is set.)
    bool refuseUnsettledWrite = false;
    // The arrival from the model page starts the current run afresh: its
    // conditions back to their defaults, the controller's limits, ramps and
    // PID, SP0 the first SP of the model data and SP1 the last one (before
    // the SP from the log), the SP change at 0 s. (The tuning job's and the
    // command line's choice; the page keeps what the user set.)
    bool freshCurrentRun = false;
    // A run that ran to its end leaves its files (Sim_data.csv and
    // Sim_condition.csv) pending instead of writing them in FinishRun; the
    // caller writes them with SaveRunFiles once the figures are on screen,
    // so that a run of 60000 rows shows them without waiting for the files.
    // (The page's choice; the job writes at once.)
    bool deferRunFiles = false;
};

// Lines of the message area to remove (every line of these strings) and
// then to append, by string ID.
struct MessageChange {
    std::vector<int> remove;
    std::vector<int> append;
};

// One column of figures as the page shows it.
struct RunColumn {
    std::string settling;   // "-" when absent
    std::string mvTotal;    // "-" when absent
    std::string overshoot;  // "-" when absent; "-0.0" reads "0.0"
    std::string sp0;
    std::string sp1;
    std::string chgSpTime;
    std::string p;
    std::string i;
    std::string d;
    std::string alpha;
};

// A figure with one decimal, "-" for the run's "no value" mark; "-0.0" reads "0.0".
std::string FigureText(float value, float absent);
// The ten texts of a run's summary; I and D with one decimal when
// idTimeUnit is 1 (0.1 s steps), else none.
RunColumn ColumnOf(const SimResult& r, int idTimeUnit);

// ---- Sliders ----
// P positions are tenths of P; I and D positions whole seconds (I/D unit 0)
// or tenths of a second (unit 1). A slider's range is given by its range
// digits d (0..99): the maximum is d * 100 + 99 positions (P: 10 d + 9.9).
// The store's UpperP, UpperI and UpperD keep the digits; a stored value above
// 99 (the default 999.9) reads as 99.
enum class Slider { kP, kI, kD };
int SliderDigitsOf(float stored);
// The digits that put `positions` near the middle of the slider:
// trunc((100 ceil(2 x / 100) - 1) / 100), at most 99.
int RangeDigitsFor(double positions);
// The slider's maximum in value units (P: 10 d + 9.9; I, D: 100 d + 99, or
// 10 d + 9.9 with the I/D unit 1).
double SliderMaximum(Slider slider, int digits, int idTimeUnit);
// A value in slider positions.
double SliderPositions(Slider slider, double value, int idTimeUnit);

struct SliderState {
    int pDigits = 99;
    int iDigits = 99;
    int dDigits = 99;
    double pMax = 0.0;
    double iMax = 0.0;
    double dMax = 0.0;
    bool dLinked = true;        // the D box is clear: D follows I / 6
    bool alphaEnabled = false;  // the α box is ticked
};

// An edit of the current column.
enum class CurrentField { kSP0, kSP1, kChgSPTime, kP, kI, kD, kAlpha };

struct EditResult {
    bool accepted = false;        // stored; else the edit shows its last accepted text
    std::string text;             // the value as the edit shows it once accepted
    bool runNeeded = false;
};

struct ColumnsView {
    RunColumn current;
    bool recordedShown = false;   // the recorded run has rows
    RunColumn recorded;
    RunColumn base;
    SliderState sliders;
    bool energy = false;          // the MV row reads "energy Wh" (ElectricPower != 0)
};

struct ArrivalResult {
    bool runBase = false;         // run the current values, then AdoptBaseRun
    MessageChange messages;
    bool writeEnabled = true;     // the heater factor is 1.0
};

struct RunRecord {
    bool ran = false;
    bool cancelled = false;
    bool ok = false;              // the simulation ran to its end
    SimResult result;             // figures and PID; absent figures carry their marks
    bool filesSaved = false;      // Sim_data.csv and Sim_condition.csv
    int saveMessageId = 0;        // 3005
    MessageChange messages;
    ColumnsView columns;
    bool Settled() const { return ok && result.AdjustTime != kNoAdjustTime; }
};

// Why a run's values may not be written when only settled runs are ("" when
// they may).
std::string WriteRefusalFor(const RunRecord& run);

struct RecordResult {
    RunColumn recorded;
    bool saved = false;
    int saveMessageId = 0;        // 3005
};

// What the condition dialog's OK changed against the values at its opening.
struct ConditionChange {
    bool conditions = false;      // anything but the stable range: a new run
    bool stableRange = false;     // the settling times are recomputed
};

struct ConditionsOutcome {
    bool runNeeded = false;
    MessageChange messages;       // 27002 removed, and appended while the factor is not 1.0
    bool writeEnabled = true;
    ColumnsView columns;
};

// The graph dialog's six values.
struct GraphRanges {
    float pvMin = 0.0f, pvMax = 0.0f;
    float mvMin = 0.0f, mvMax = 100.0f;
    float timeMin = 0.0f, timeMax = 0.0f;
};

struct AtOutcome {
    bool ran = false;
    bool cancelled = false;
    bool ok = false;              // the AT simulation proposed values
    ATResult at;                  // as the AT simulation gave them
    bool applied = false;         // taken into the current run (P, I and D below)
    double p = 0.0, i = 0.0, d = 0.0;
    MessageChange messages;       // 27001 when cancelled or failed
    bool runNeeded = false;
    SliderState sliders;
};

struct WriteOutcome {
    bool ran = false;             // the write was attempted on the line
    int code = 0;                 // communication result
    int messageId = 0;            // 13006, 18001, 13000; 27002 while the heater factor is changed
    std::string refusal;          // why nothing was written ("" when written or failed on the line)
    bool written = false;
};

// The current run as the command line and the tuning job start it from a
// model: see SimulationOptions::freshCurrentRun.
void PrepareFreshCurrentRun();

class CSimulationStep : public IProgress {
public:
    explicit CSimulationStep(SimulationOptions options = {});
    CSimulationStep(const CSimulationStep&) = delete;
    CSimulationStep& operator=(const CSimulationStep&) = delete;

    // ---- Arrival ----
    ArrivalResult Activate(int mode);
    ArrivalResult DeferredStart();
    // After the run of an arrival: the current series becomes the base
    // run's, and the next Refresh copies the current summary into it.
    void AdoptBaseRun();
    ColumnsView Refresh();
    bool FreshBase() const { return m_FreshBase; }
    bool Ready() const { return m_Ready; }

    // ---- A run ----
    // False while a run is in progress. Reads the run's span (GraphTimeMax).
    bool BeginRun();
    bool Compute();                 // worker: RunPIDSimulation
    void Abort();                   // any thread: clears RunFlg
    RunRecord FinishRun(bool cancelled);
    const RunRecord& LastRun() const { return m_LastRun; }
    // With deferRunFiles: whether the last finished run's files are still to
    // be written, and writing them (0, or 3005 when they could not be saved;
    // 0 and nothing written when none are pending).
    bool RunFilesPending() const { return m_RunFilesPending; }
    int SaveRunFiles();
    // The pending files are not wanted any more (written otherwise, or the
    // project is going away).
    void DropRunFiles() { m_RunFilesPending = false; }
    double EndTime() const { return m_EndTime; }

    RecordResult Record();

    // ---- Edits of the current column ----
    // The value within its range (SP0, SP1: the set-point range of the input
    // type and unit; the SP change 0..60000 s; P 0.1 .. the P slider's
    // maximum; I, D 0 .. their sliders' maxima; alpha 0..1) is stored in the
    // current run; a changed I moves a linked D to I / 6 (at most the D
    // maximum). The project is marked modified.
    EditResult EditCurrent(CurrentField field, double value);
    // A slider's range digits 0..99 (false outside); a value above the new
    // maximum is lowered to it (a linked D follows I).
    bool SetRangeDigits(Slider slider, int digits);

    // ---- Dialogs ----
    bool ApplyGraphDialog(const GraphRanges& entered, float timeMaxAtOpening);
    ConditionChange ApplyConditionDialog(const SimConditions& entered, const SimConditions& atOpening);
    ConditionsOutcome AfterConditions(const ConditionChange& change);

    // ---- AT simulation ----
    MessageChange BeginAt();
    ATResult ComputeAt();           // worker: ATSimulation; clears the AT run flag at its end
    void AbortAt();                 // any thread
    AtOutcome FinishAt(bool cancelled);

    // ---- Write ----
    WriteOutcome Write(CControllerLine& line);
    void BeginWrite(CControllerLine& line);
    const WriteOutcome& LastWrite() const { return m_LastWrite; }

    // The progress query: SimProgress for a run; 0 while the AT runs, then
    // 100; a prepared write is performed here and gives 100.
    int GetProgress() override;

    SliderState Sliders() const;

private:
    enum Mode { kModeSimulation = 0, kModeAt = 1, kModeWrite = 2 };
    void TakeLoggedPid();
    void RecomputeSliderDigits();
    ColumnsView Columns() const;

    SimulationOptions m_Options;
    CPIDController m_Controller;
    std::unique_ptr<CATContext> m_AtContext;
    int m_Mode = -1;                // the last activation mode
    bool m_Ready = false;
    bool m_FreshBase = false;
    std::atomic<bool> m_Busy{false};
    std::atomic<bool> m_ComputedOk{false};
    std::atomic<int> m_ProgressMode{kModeSimulation};
    double m_EndTime = 0.0;
    int m_AtUnit = 0;
    ATResult m_At;
    RunRecord m_LastRun;
    bool m_RunFilesPending = false;
    CControllerLine* m_WriteLine = nullptr;
    WriteOutcome m_LastWrite;
};

}  // namespace varnex::tuning
