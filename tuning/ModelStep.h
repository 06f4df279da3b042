#pragma once
// The model-creation page's work without a window: the log on arrival, the
// model range, the model run, what follows it (judgement texts, a discarded
// soft-error model, chart ranges, the data files) and the moving on to the
// simulation page. Works on the process-wide store; files go to the store's
// work folder under its project prefix.
//
// How the model page uses it (everything on the UI thread unless noted):
//   created with the page:      CModelStep step;        // allocates the work area
//   activate(mode):             ModelRunResult a = step.Activate(mode);
//       a.view.newLog: clear the message area and post the log-loading
//       message to the page itself; a.ran (modes 1 and 3 with a stored model,
//       shown as after a run): append a.messages to the message area and
//       show a.saveMessageId. Show a.view.rangeStart/End, errAverage,
//       errLimit; enable by a.view.canMoveOn and a.view.rangeEditable.
//   log loading (posted):       ModelView v = step.LoadLog();   redraw.
//   a range edit loses focus:   IsRangeStartAcceptable / IsRangeEndAcceptable
//                               decide whether the text is taken.
//   RESET:                      ModelView v = step.Reset();
//   create:
//       std::string why;
//       if (!step.StartRun(start, end, &why)) { ... nothing runs ... }
//       std::thread worker([&] { step.Compute(); });      // CreateModel
//       const int shown = RunProgressWindow(kProgressModelRun, step, this,
//                                           [&] { step.Abort(); });   // ui/controls/ProgressRun.h
//       worker.join();
//       ModelRunResult r = step.FinishRun(shown == kProgressCancel);
//       r.messages go to the message area (23001, 23000), r.saveMessageId
//       (3005) into a message box; enable by r.view.canMoveOn.
//   go to the simulation:       MoveOnResult m = step.MoveOn();
//       m.moved: post the page request 2 -> 3 (the gate is open up to 3);
//       else show m.messageId.
//   painting:                   ModelChartView c = step.Chart();
//
// The tuning job calls the same steps on its own thread.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "identification/ModelFailure.h"
#include "identification/ModelJudge.h"
#include "identification/ModelWork.h"
#include "store/Series.h"
#include "tuning/PageGate.h"
#include "tuning/Progress.h"
#include "tuning/StepMessages.h"

namespace varnex::tuning {

// What the page's controls show (texts as the page formats them).
struct ModelView {
    bool newLog = false;          // a new log arrives: message area cleared, log loading posted
    bool logLoaded = false;       // the log chart can be drawn
    bool modelShown = false;      // the comparison charts are drawn (the page's model flag)
    bool canMoveOn = false;       // "go to the simulation" enabled
    bool rangeEditable = false;   // range edits and RESET enabled
    std::string rangeStart;       // edit 1022, no decimals
    std::string rangeEnd;         // edit 1023
    std::string errAverage;       // edit 1028, one decimal
    std::string errLimit;         // edit 1033, one decimal
};

struct ModelRunResult {
    bool ran = false;             // a run (or the display of a stored model) took place
    bool aborted = false;         // the user aborted: nothing after the run was done
    ModelVerdict verdict;         // of the result codes E
    std::vector<int> messages;    // lines for the message area, in order (23001, 23000)
    bool dataSaved = false;       // Data1..Data3.csv written
    int saveMessageId = 0;        // 3005 when they could not be written
    bool ok = false;              // no error code and no "WMError"
    ModelView view;
};

struct MoveOnResult {
    bool moved = false;           // Model.csv written and the gate open up to page 3
    int messageId = 0;            // 3005 when Model.csv could not be written
};

// What the charts of the page draw.
struct ModelChartView {
    bool comparison = false;      // three comparison charts; else the log chart alone
    double timeMin = 0.0;         // fixed X range of every chart
    double timeMax = 0.0;
    double pvMin = 0.0;           // fixed Y range of the PV chart
    double pvMax = 0.0;
    double shadeFrom = 0.0;       // comparison: the model range stands out (white)
    double shadeTo = 0.0;
    long rows = 0;                // log chart: Data1 rows; comparison: Data2 rows
};

// The PV axis of a new log: the reference maximum times 1.5, at most 9999,
// and 1.0 when that is 0 or less.
double PvAxisMaximum(double referenceMaximum);

// The range edits' checks: a start 0 <= start < end; an end start < end <=
// max(Model_Create_Max, Model_Create_End).
bool IsRangeStartAcceptable(double start, double end);
bool IsRangeEndAcceptable(double start, double end, int createMax, int createEnd);

// What the page does with an "EMSoft" run: the derived model is cleared, the
// result codes are kept. Nothing happens for other runs.
void DiscardSoftErrorModel();

// Facts of one identification that the store does not keep (for reports).
struct ModelRunFacts {
    bool result = false;          // CreateModel stored and judged a model
    int layout = 0;               // layout of the imported log file
    std::optional<double> tsp;    // step time, s (none when it was not found)
};

// Everything a report of one identification shows, read from the store and
// the work area once the run has ended.
struct ModelFacts {
    bool result = false;
    ModelFailure failure = ModelFailure::kNone;   // why there is no usable model
    int layout = 0;
    double deltaT = 0.0;
    std::array<double, 5> a{};
    std::array<double, 5> b{};
    double c = 0.0;
    double deadTime = 0.0;
    double gain = 0.0;
    double timeConstant = 0.0;
    double modelOffset = 0.0;
    double errAverage = 0.0;
    double errAverageLimit = 0.0;
    std::array<std::string, 5> codes;
    int rangeStart = 0;
    int rangeEnd = 0;
    std::optional<double> tsp;
    double riseTime = 0.0;
    double stepHeight = 0.0;
    double lmax = 0.0;
    double gridPeriod = 0.0;
    long data1Count = 0;
    long data2Count = 0;
    int inputNum = 0;
    int outputNum = 0;
    double samplingWidth = 0.0;
};
ModelFacts CollectModelFacts(const ModelRunFacts& run, const CModelWork& work);

class CModelStep : public IProgress {
public:
    explicit CModelStep(CPageGate& gate = GetPageGate());
    CModelStep(const CModelStep&) = delete;
    CModelStep& operator=(const CModelStep&) = delete;

    // False when the work area could not be allocated: no run may start.
    bool HasWorkArea() const { return m_Work != nullptr; }

    // Activation modes of project::ActivationMode.
    ModelRunResult Activate(int mode);

    // Reads the project's Log_data.csv into the log series and resamples it
    // into Data1; sets the PV axis (from the highest logged SP) and the time
    // axis. Nothing is shown when it fails (LastLoad() says why).
    ModelView LoadLog();
    struct LoadFacts {
        bool read = false;        // Log_data.csv was read
        bool resampled = false;   // and put on a uniform time grid
        int layout = 0;
        std::string error;        // why the file could not be read
    };
    const LoadFacts& LastLoad() const { return m_Load; }

    // RESET: back to the automatic range (through the validated setters).
    ModelView Reset();

    // Starts a run for the range of the edits (seconds; 0 and 0 = the
    // automatic range). False, with the reason, when no work area exists or
    // the edits' checks refuse the range.
    bool StartRun(int start, int end, std::string* why = nullptr);
    // The worker's part: CreateModel on the work area. Its result.
    bool Compute();
    // The progress query: ModelProgress (100 when the run has ended).
    int GetProgress() override;
    // Clears the run flag: the run ends with "EMSoft" at its next check.
    void Abort();
    // The steps after the run, once the worker has ended.
    ModelRunResult FinishRun(bool aborted);

    MoveOnResult MoveOn();

    ModelChartView Chart() const;
    // The model's response (Data3 for the rows of Data2) as the charts draw it.
    const std::vector<SeriesRow>& ModelResponse() const { return m_Response; }

    // Facts of the last run for a report.
    ModelRunFacts RunFacts() const { return m_Facts; }
    const CModelWork& Work() const { return *m_Work; }

private:
    ModelRunResult AfterRun(bool fullRun);
    ModelView View() const;

    CPageGate& m_Gate;
    std::unique_ptr<CModelWork> m_Work;
    bool m_ModelShown = false;    // the page's model flag
    bool m_Reported = false;      // the result codes of the last run were reported
    bool m_LogLoaded = false;
    bool m_CanMoveOn = false;
    bool m_RangeEditable = false;
    LoadFacts m_Load;
    ModelRunFacts m_Facts;
    std::vector<SeriesRow> m_Response;
};

}  // namespace varnex::tuning
