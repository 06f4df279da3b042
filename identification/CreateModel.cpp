/*
 * Runs one identification as a fixed chain of steps that hand their results on through the work
 * area and the shared project data. The order matters: the scope must be complete before the step
 * time and range are found, the period must be stored before the final resampling, and Data2 must
 * be filled before the dead-time search reads it. The first failing step ends the chain.
 * CreateModel resets the old results before the chain and publishes the result codes after it,
 * whatever the outcome.
 */
#include "identification/CreateModel.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "identification/DeadTimeSearch.h"
#include "identification/ModelFit.h"
#include "identification/ModelJudge.h"
#include "identification/SeriesPrep.h"
#include "store/DebugTrace.h"

namespace {

// Grid period and span for a Data1 that did not come from ReSample1 (read
// from a project file).
bool ScopeDefaults(CModelWork& work) {
    const CSeriesTable& data1 = GetProjectData()->Data1();
    ModelScope& scope = work.Scope();
    // Zero means not set, so values already present are kept. Row times 0, 0.5, ..., 30 give a
    // period of 0.5 and a span of 30.
    if (scope.DeltaT == 0.0f) {
        SeriesRow row1;
        if (!data1.GetRow(1, row1)) {
            work.SetFailure(ModelFailure::kTooFewRows);
            return false;
        }
        scope.DeltaT = static_cast<float>(row1.Time);
    }
    if (scope.TotalTime == 0.0f) {
        const long last = data1.GetCount() - 1;
        SeriesRow first;
        SeriesRow end;
        if (last < 0 || last >= kSeriesCapacity || !data1.GetRow(0, first) || !data1.GetRow(last, end)) {
            DebugTrace("[ERROR] GetReSmp1Data_TBL: end");
            work.SetFailure(ModelFailure::kTooFewRows);
            return false;
        }
        scope.TotalTime = static_cast<float>(end.Time - first.Time);
    }
    return true;
}

bool RunSteps(CModelWork& work) {
    CProjectData& pd = *GetProjectData();
    if (!ScopeDefaults(work)) return false;

    double tsp = 0.0;
    int32_t tspIndex = 0;
    if (!GetTsp(work, tsp, tspIndex)) {
        DebugTrace("[ERROR]GetTsp()");
        return false;
    }
    // Only two zeros select the automatic range; 0 to 120 counts as a range that was set.
    const bool automatic = pd.GetModel_Range_Start() == 0 && pd.GetModel_Range_End() == 0;
    if (automatic && !SetAutoModelScope(tspIndex, work, tsp)) {
        DebugTrace("[ERROR]SetAutoModelScope()");
        return false;
    }
    if (!SelectModelRange(work, !automatic)) return false;
    if (!SetUselessMaxTime(tspIndex, tsp, work)) {
        DebugTrace("[ERROR]SetUselessMaxTime()");
        return false;
    }
    if (!SetMdlInterval(work)) {
        DebugTrace("[ERROR]SetMdlInterval()");
        return false;
    }

    // Final smoothing and resampling at the chosen period.
    const int32_t count = work.Scope().Count;
    // At least one row is allocated even for a count of 0. The nothrow form returns null, so this
    // failure gets its own trace text.
    std::unique_ptr<SeriesRow[]> buffer(new (std::nothrow) SeriesRow[static_cast<size_t>(std::max(count, 1))]());
    if (!buffer) {
        DebugTrace("[ERROR] malloc err!");
        work.SetFailure(ModelFailure::kOutOfMemory);
        return false;
    }
    // This is the period SetMdlInterval has just stored, either the configured width or the best
    // one tried.
    const float period = static_cast<float>(pd.GetDelta_t());
    if (!RunMoveAverage(work, period, buffer.get())) {
        DebugTrace("[ERROR] RunMoveAverage() Err");
        return false;
    }
    if (!ReSample2(period, count, buffer.get(), work)) {
        DebugTrace("[ERROR]ReSample2()");
        return false;
    }
    buffer.reset();

    // An oversized count is refused before the copy is tried. The copy must precede SrchUselessTm,
    // which clears the work series and refills it from Data2.
    if (work.SeriesCount() > kSeriesCapacity || !pd.Data2().CopyFrom(work.Series(), work.SeriesCount())) {
        DebugTrace("[ERROR] Set Data2");
        work.SetFailure(ModelFailure::kGridTooLarge);
        return false;
    }
    if (!SrchUselessTm(work)) {
        DebugTrace("[ERROR]SrchUselessTm()");
        return false;
    }
    if (!MdlCreateResJudge(work)) {
        DebugTrace("[ERROR]MdlCreateResJudge()");
        return false;
    }
    return true;
}

}  // namespace

bool CreateModel(CModelWork& work) {
    DebugTrace("CreateModel START");
    CProjectData& pd = *GetProjectData();
    pd.SetModelProgress(0);
    pd.ResetDerivedModel();
    // Codes left from an earlier run would otherwise be copied into E below.
    for (std::string& code : work.ResultCode()) code.clear();
    work.ClearFailure();

    bool ok = false;
    try {
        ok = RunSteps(work);
    } catch (const std::bad_alloc&) {
        DebugTrace("[ERROR]Exception occurs.");
        work.SetFailure(ModelFailure::kOutOfMemory);
        ok = false;
    } catch (const std::exception&) {
        DebugTrace("[ERROR]Exception occurs.");
        ok = false;
    }
    // A step that failed without naming its reason counts as an internal one.
    if (!ok) work.SetSoftError(ModelFailure::kInternal);

    // Copied after the failure handling, so a code set there reaches E as well.
    for (int slot = 0; slot < 5; ++slot) pd.SetE(slot, work.ResultCode()[static_cast<size_t>(slot)]);
    pd.SetModelProgress(100);
    DebugTrace("CreateModel END");
    return ok;
}
