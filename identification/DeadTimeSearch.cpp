/*
 * Finds the dead time by repeated local search. SrchUselessTm copies Data2 into the work series
 * and Data3 and keeps the original MV in an interpolation table. Each round fits candidates above
 * the best dead time so far and, from the second round on, below it; the winner becomes the next
 * starting point until it no longer moves. A candidate's delay is split in two: its fraction is
 * written into the MV columns, its whole samples go to ARMAProcess as a shift. The MV columns are
 * therefore scratch during the search, and the table stays the source of each delay.
 */
#include "identification/DeadTimeSearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "identification/ModelFit.h"
#include "identification/NumericDetail.h"
#include "store/DebugTrace.h"

using ident_detail::TruncInt;

namespace {

// Failures nest: a cancelled BackSrch reports kCancelled and its caller then reports kInternal.
// This depends on the work area keeping the first reason recorded.
bool Fail(CModelWork& work, ModelFailure reason) {
    work.SetSoftError(reason);
    return false;
}

// SearchCoef^k rounded to a whole count of sub-steps (kept as a double: a
// huge power must not overflow an integer).
double StepMultiple(double coef, int k) { return std::trunc(std::pow(coef, k) + 0.5); }

// Delays the MV column of the series and of Data3 to the sub-step `fraction`.
void ApplyFraction(CModelWork& work, const CMvInterpolation& table, int fraction) {
    // Only the fraction is applied here. Values come from the table and not from the current
    // column, so interpolation does not pile up from one candidate to the next.
    SeriesRow* series = work.Series();
    SeriesRow* data3 = GetProjectData()->Data3().Rows();
    const long n = std::min<long>(work.SeriesCount(), table.Rows());
    for (long i = 0; i < n; ++i) {
        const double mv = table.Entry(i, fraction);
        series[i].MV = mv;
        data3[i].MV = mv;
    }
}

// Fits one candidate at dead time `deadTime` into the next record of the table.
bool FitCandidate(CModelWork& work, const CMvInterpolation& table, CCandidateTable& candidates,
                  double deadTime, int32_t shift) {
    // The record is filled first and committed last, so a failed ARMAProcess call leaves it
    // uncommitted.
    CandidateRecord* rec = candidates.Next();
    if (rec == nullptr) return true;   // the caller stops at a full table
    rec->UpdateL = deadTime;
    DebugTrace("[%d] UpdateL[%f]", candidates.Count(), deadTime);
    ModelCoefficients coef;   // zero: a singular fit leaves the record's model zero
    long written = 0;
    const int32_t rows = work.SeriesCount();
    // A singular fit still returns true, with an error of DBL_MAX and no output rows, so it stays
    // in the table as a candidate that loses to a smaller error. Entry(0, 0) is the first
    // undelayed MV, used for the time before the first row.
    if (!ARMAProcess(rows, shift, false, rec->AveErrVal, candidates.NextOutput(), GetProjectData()->GetDelta_t(),
                     table.Entry(0, 0), coef, work, written)) {
        DebugTrace("[ERROR] ARMAProcess() Err");
        return false;
    }
    rec->a = coef.A;
    rec->b = coef.B;
    rec->c = coef.C;
    candidates.Commit(written, rows);
    return true;
}

// Prepares the series for a candidate at `deadTime`; returns its shift.
int32_t PrepareCandidate(CModelWork& work, const CMvInterpolation& table, double deadTime) {
    const CProjectData& pd = *GetProjectData();
    // The caller must pass the returned shift on to the fit, since the columns hold only the
    // fractional part of the delay.
    const DeadTimeShift ds = ComputeShift(deadTime, pd.GetDelta_t(), pd.GetTmDivNum());
    ApplyFraction(work, table, ds.fraction);
    DebugTrace("MVデータ配列の配列係数[%d]", ds.fraction);
    DebugTrace("むだ時間[%f]", deadTime);
    DebugTrace("探索開始点[%d]", ds.shift);
    return ds.shift;
}

}  // namespace

// The delay is rounded up to whole samples and the fraction then moves forward again. With a
// period of 1 and 4 divisions, a dead time of 2.25 first gives shift 2 and fraction 4 - 1 = 3,
// then shift 3: three samples back and three quarters forward is 2.25.
DeadTimeShift ComputeShift(double deadTime, double deltaT, int divisions) {
    DeadTimeShift r;
    r.shift = (deadTime == 0.0 || deltaT == 0.0) ? 0 : TruncInt(deadTime / deltaT);
    if (deltaT == 0.0 || divisions == 0) {
        r.fraction = 0;
    } else {
        r.fraction = divisions - TruncInt(std::fmod(deadTime, deltaT) / (deltaT / divisions));
        // A whole multiple leaves no remainder, so the fraction comes out as `divisions` and wraps
        // to 0. A dead time of 2 in the same example keeps shift 2.
        if (r.fraction == divisions) r.fraction = 0;
    }
    if (r.fraction != 0) ++r.shift;
    return r;
}

// Copies the MV values, so the table is unaffected when the series is rewritten. A negative count
// gives an empty table.
CMvInterpolation::CMvInterpolation(const SeriesRow* rows, long count, int divisions)
    : m_MV(static_cast<size_t>(std::max(count, 0L))), m_Divisions(divisions) {
    for (size_t i = 0; i < m_MV.size(); ++i) m_MV[i] = rows[i].MV;
}

double CMvInterpolation::Entry(long row, int fraction) const {
    // The row must lie within 0 to Rows() - 1. The last row has no successor to interpolate
    // towards and keeps its own value, as does each row when there are no divisions.
    const size_t i = static_cast<size_t>(row);
    if (i + 1 >= m_MV.size() || m_Divisions == 0) return m_MV[i];
    return m_MV[i] + (m_MV[i + 1] - m_MV[i]) * fraction / m_Divisions;
}

bool BackSrch(CModelWork& work, const CMvInterpolation& table, CCandidateTable& candidates, int32_t& count,
              double startDeadTime) {
    DebugTrace("後方探索開始");
    count = 0;
    candidates.Clear();
    // At least one row is needed because each fit reads entry 0 of row 0.
    if (startDeadTime < 0.0 || table.Rows() < 1) {
        DebugTrace("[ERROR] Input Errr! dUselessTmInit[%f]", startDeadTime);
        return Fail(work, ModelFailure::kInternal);
    }
    const CProjectData& pd = *GetProjectData();
    const double deltaT = pd.GetDelta_t();
    const int divisions = pd.GetTmDivNum();
    const double coef = pd.GetSearchCoef();
    const double lagHigh = pd.GetLag_High();
    const double lmax = work.Scope().Lmax;

    // The starting dead time is itself candidate 0, so after a successful call the table has an
    // entry that SrchUselessTm can read without checking the count.
    if (!FitCandidate(work, table, candidates, startDeadTime, PrepareCandidate(work, table, startDeadTime))) {
        return Fail(work, ModelFailure::kInternal);
    }
    int k = 0;
    double prev = startDeadTime;
    // A call ends after its 100th candidate, as if the upper limit had been reached.
    while (!candidates.Full()) {
        // Polled once per candidate, so a cancelled run ends after at most the fit in progress.
        if (!pd.GetModelRunFlg()) {
            DebugTrace("[ERROR] RunFlg OFF");
            return Fail(work, ModelFailure::kCancelled);
        }
        if (deltaT == 0.0 || divisions == 0) {
            DebugTrace("[ERROR] 0割り[d_deltat][nTmDivNum]");
            return Fail(work, deltaT == 0.0 ? ModelFailure::kSamplingPeriod : ModelFailure::kInternal);
        }
        const double step = deltaT / divisions;
        double next = 0.0;
        // With SearchCoef 2, a sub-step of 0.25 and a start of 1, the candidates are 1.25, 1.5, 2
        // and 3. A smaller coefficient such as 1.2 rounds to 1, 1, 1, 2, and the loop passes over
        // the repeats. The multiple grows only with a coefficient above 1.
        do {   // at least one sub-step beyond the previous candidate
            const double m = StepMultiple(coef, k);
            ++k;
            next = startDeadTime + m * step;
        } while (next < prev + step);
        // Both upper limits are exclusive, and reaching one ends the series normally with the
        // candidates found so far.
        if (next >= lagHigh || next >= lmax) break;
        prev = next;
        const DeadTimeShift ds = ComputeShift(next, deltaT, divisions);
        DebugTrace("lShiftCnt[%d]", ds.shift);
        ApplyFraction(work, table, ds.fraction);
        // With a shift this long each row would refer to MV before the first sample, leaving
        // nothing to fit against.
        if (ds.shift >= work.SeriesCount()) break;
        if (!FitCandidate(work, table, candidates, next, ds.shift)) return Fail(work, ModelFailure::kInternal);
    }
    count = candidates.Count();
    DebugTrace("後方探索終了");
    return true;
}

bool FrontSrch(CModelWork& work, const CMvInterpolation& table, CCandidateTable& candidates, int32_t& count,
               double startDeadTime) {
    DebugTrace("前方探索開始");
    count = 0;
    candidates.Clear();
    if (startDeadTime < 0.0 || table.Rows() < 1) {
        DebugTrace("[ERROR] Input Errr! dUselessTmInit[%f]", startDeadTime);
        return Fail(work, ModelFailure::kInternal);
    }
    const CProjectData& pd = *GetProjectData();
    const double deltaT = pd.GetDelta_t();
    const int divisions = pd.GetTmDivNum();
    const double coef = pd.GetSearchCoef();
    const double lagLow = pd.GetLag_Low();

    if (!FitCandidate(work, table, candidates, startDeadTime, PrepareCandidate(work, table, startDeadTime))) {
        return Fail(work, ModelFailure::kInternal);
    }
    int k = 0;
    double prev = startDeadTime;
    while (!candidates.Full()) {
        if (!pd.GetModelRunFlg()) {
            DebugTrace("[ERROR] RunFlg OFF");
            return Fail(work, ModelFailure::kCancelled);
        }
        if (deltaT == 0.0 || divisions == 0) {
            DebugTrace("[ERROR] 0割り[d_deltat][nTmDivNum]");
            return Fail(work, deltaT == 0.0 ? ModelFailure::kSamplingPeriod : ModelFailure::kInternal);
        }
        const double step = deltaT / divisions;
        const double next = startDeadTime - StepMultiple(coef, k) * step;
        // The lower limit is exclusive, and this is also what ends the loop once the remaining
        // candidates are all being skipped.
        if (next <= lagLow) break;
        // Advanced before the skip, otherwise a skipped candidate would be computed again forever.
        // With a start of 3, a sub-step of 0.25, SearchCoef 2 and a limit of 0, the candidates are
        // 2.75 and 2.5; 2 and 1 are skipped, and -1 ends the loop.
        ++k;
        // Not the mirror of the upward search: a candidate more than one
        // sub-step below the previous one is skipped.
        if (next < prev - step) continue;
        prev = next;
        const DeadTimeShift ds = ComputeShift(next, deltaT, divisions);
        DebugTrace("lShiftCnt[%d]", ds.shift);
        ApplyFraction(work, table, ds.fraction);
        if (!FitCandidate(work, table, candidates, next, ds.shift)) return Fail(work, ModelFailure::kInternal);
    }
    count = candidates.Count();
    DebugTrace("前方探索終了");
    return true;
}

bool SrchUselessTm(CModelWork& work) {
    DebugTrace("SrchUselessTm START");
    CProjectData& pd = *GetProjectData();
    const CSeriesTable& data2 = pd.Data2();
    CSeriesTable& data3 = pd.Data3();
    const long n = data2.GetCount();
    if (n < 1 || n > kSeriesCapacity) {
        DebugTrace("SrchUselessTm [ERROR]Value=%ld", n);
        return Fail(work, ModelFailure::kTooFewRows);
    }
    const CMvInterpolation table(data2.Rows(), n, pd.GetTmDivNum());
    data3.Clear();
    work.ClearSeries();
    work.SetSeriesCount(static_cast<int32_t>(n));
    std::copy(data2.Rows(), data2.Rows() + n, data3.Rows());
    std::copy(data2.Rows(), data2.Rows() + n, work.Series());

    CCandidateTable& back = work.BackCandidates();
    CCandidateTable& front = work.FrontCandidates();
    front.Clear();
    // The search starts at the lower limit, where a downward series would stop at once, so the
    // first round only goes upward.
    const double startDeadTime = pd.GetLag_Low();
    double prevDeadTime = startDeadTime;
    int iteration = 0;
    bool first = true;
    double bestErr = 0.0;
    double bestL = 0.0;
    ModelCoefficients best;
    const double coef = pd.GetSearchCoef();
    // Rough progress scale. SearchCoef 2 gives 5, so each round adds 20 percent up to the cap of
    // 90; SearchCoef 1 gives 0, and the round number itself is used.
    const double progressDivisor = 5.0 * std::log(coef) / std::log(2.0);

    for (;;) {
        int32_t backCount = 0;
        int32_t frontCount = 0;
        if (!BackSrch(work, table, back, backCount, prevDeadTime)) {
            DebugTrace("[ERROR] BackSrch() Err!");
            return Fail(work, ModelFailure::kInternal);
        }
        if (first) {
            // Seeds the comparison with candidate 0. The "<=" below then takes that same
            // candidate, so the best dead time and coefficients are set in the first round too.
            bestErr = back[0].AveErrVal;
            first = false;
        } else if (!FrontSrch(work, table, front, frontCount, prevDeadTime)) {
            DebugTrace("[ERROR] FrontSrch() Err!");
            return Fail(work, ModelFailure::kInternal);
        }

        // Upward candidates win ties (the later one); downward ones must be strictly better.
        const CCandidateTable* takenFrom = nullptr;
        int takenIndex = -1;
        auto take = [&](const CCandidateTable& t, int i) {
            bestErr = t[i].AveErrVal;
            bestL = t[i].UpdateL;
            best.A = t[i].a;
            best.B = t[i].b;
            best.C = t[i].c;
            takenFrom = &t;
            takenIndex = i;
        };
        // In later rounds candidate 0 is the previous best fitted again. Its equal error lets it
        // be taken once more, so a round without improvement leaves the best dead time where it
        // was.
        for (int i = 0; i < backCount; ++i) {
            if (back[i].AveErrVal <= bestErr) take(back, i);
        }
        for (int i = 0; i < frontCount; ++i) {
            if (front[i].AveErrVal < bestErr) take(front, i);
        }
        // The output is copied now because the next round clears the candidate tables.
        if (takenFrom != nullptr) {
            const double* output = takenFrom->Output(takenIndex);
            if (output == nullptr) {   // cannot happen: the tables keep exactly the candidate taken here
                DebugTrace("SrchUselessTm [ERROR] no model output of candidate %d", takenIndex);
                return Fail(work, ModelFailure::kInternal);
            }
            SeriesRow* rows3 = data3.Rows();
            for (long i = 0; i < n; ++i) rows3[i].PV = output[i];
        }

        // DBL_MAX marks a singular fit, so no candidate so far has produced a smaller error.
        if (bestErr == DBL_MAX) {
            DebugTrace("[ERROR] 誤差がDBL_MAX");
            return Fail(work, ModelFailure::kNoFit);
        }
        // Exact comparison works here: the best dead time is a stored copy of the start value, not
        // a recomputed one.
        if (bestL == prevDeadTime) break;
        ++iteration;
        prevDeadTime = bestL;
        const int progress =
            progressDivisor == 0.0 ? iteration : TruncInt(100.0 * iteration / progressDivisor);
        pd.SetModelProgress(std::min(90, progress));
    }

    // Data3 still holds the fraction of the last candidate tried, not of the winner, so its MV is
    // rebuilt, this time with the whole-sample shift included.
    const DeadTimeShift ds = ComputeShift(bestL, pd.GetDelta_t(), pd.GetTmDivNum());
    SeriesRow* rows3 = data3.Rows();
    const double firstMV = data2.Rows()[0].MV;
    const bool trace = DebugTraceEnabled();
    for (long i = 0; i < n; ++i) {
        // With shift 3 and fraction 3 of 4, rows 0 to 2 get the first MV and row 3 gets the value
        // three quarters of the way from row 0 to row 1.
        rows3[i].MV = i < ds.shift ? firstMV : table.Entry(i - ds.shift, ds.fraction);
        if (trace) DebugTrace("UselessData[%ld] MV=[%f]", i, rows3[i].MV);
    }
    if (bestL < 0.0) {
        DebugTrace("[ERROR] Set MostUselessTime");
        return Fail(work, ModelFailure::kInternal);
    }
    // The dead time, coefficients and error are stored together after the last check, so a failed
    // search stores none of them.
    pd.SetD(bestL);
    DebugTrace("MostUselessTime[%f]", bestL);
    pd.SetModelCoefficients(best);
    pd.SetErr_Average(bestErr);
    DebugTrace("AveErrVal[%f]", bestErr);
    return true;
}
