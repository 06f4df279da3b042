/*
 * Turns the logged trend into the evenly spaced series a model fit reads, and works out which part
 * of it to fit. ReSample1 puts the log on a regular grid in Data1 and sets the grid period used
 * afterwards; GetTsp then locates the step. SetAutoModelScope derives a range around the step, and
 * SelectModelRange turns the stored range into row indexes, which SetUselessMaxTime and
 * RunMoveAverage need. RunMoveAverage fills a caller's buffer with smoothed rows, the form
 * ReSample2 takes to build the work area's series at another period. Failures are left in the work
 * area as a soft error with a reason.
 */
#include "identification/SeriesPrep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "identification/NumericDetail.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"

using ident_detail::TruncInt;

namespace {

// Returns false so that a caller can record the reason and leave in one statement. When a failure
// passes through several functions, each may call this: the innermost reason was recorded first
// and stands.
bool Fail(CModelWork& work, ModelFailure reason) {
    work.SetSoftError(reason);
    return false;
}

// substr throws when the position lies beyond the end, so a time text that is too short yields an
// empty part here instead of an exception.
std::string_view Part(std::string_view text, size_t pos, size_t len) {
    return pos >= text.size() ? std::string_view() : text.substr(pos, len);
}

// Window sums of a column: out[j] = edge*x[j] + x[j+1] + ... + x[j+terms-2] + edge*x[j+terms-1],
// added in exactly that order. Eight windows are summed side by side in
// two-lane vectors (each lane an ordinary double addition, so every window
// keeps its own order of additions) while the processor overlaps the chains.
using Pair = double __attribute__((vector_size(16)));

// Copies through memcpy because a window may start at any double, while a direct vector load would
// require 16-byte alignment.
inline Pair LoadPair(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Reads count + terms - 1 values of x, so the column must reach that far past the last window's
// start. Needs terms >= 2, since the first and last terms are added separately. With x = 1, 2, 3,
// 4, terms 3 and edge 0.5, out is 0.5 + 2 + 1.5 = 4 and 1 + 3 + 2 = 6.
void WindowSums(const double* x, long count, int terms, double edge, double* out) {
    const Pair edge2 = {edge, edge};
    long j = 0;
    // a0 holds the windows starting at j and j+1, a1 those at j+2 and j+3, and so on. Moving the
    // load address by one value advances all eight windows by one term.
    for (; j + 8 <= count; j += 8) {
        const double* base = x + j;
        Pair a0 = {0.0, 0.0};
        Pair a1 = a0;
        Pair a2 = a0;
        Pair a3 = a0;
        a0 += edge2 * LoadPair(base);
        a1 += edge2 * LoadPair(base + 2);
        a2 += edge2 * LoadPair(base + 4);
        a3 += edge2 * LoadPair(base + 6);
        for (int t = 1; t < terms - 1; ++t) {
            const double* p = base + t;
            a0 += LoadPair(p);
            a1 += LoadPair(p + 2);
            a2 += LoadPair(p + 4);
            a3 += LoadPair(p + 6);
        }
        const double* last = base + terms - 1;
        a0 += edge2 * LoadPair(last);
        a1 += edge2 * LoadPair(last + 2);
        a2 += edge2 * LoadPair(last + 4);
        a3 += edge2 * LoadPair(last + 6);
        std::memcpy(out + j, &a0, sizeof a0);
        std::memcpy(out + j + 2, &a1, sizeof a1);
        std::memcpy(out + j + 4, &a2, sizeof a2);
        std::memcpy(out + j + 6, &a3, sizeof a3);
    }
    // The up to seven windows left over are summed singly in the same order of additions.
    for (; j < count; ++j) {
        const double* base = x + j;
        double acc = 0.0;
        acc += edge * base[0];
        for (int t = 1; t < terms - 1; ++t) acc += base[t];
        acc += edge * base[terms - 1];
        out[j] = acc;
    }
}

}  // namespace

// "01:02:03.50" gives (1*60 + 2)*60 + 3.5 = 3723.5. No date enters the result, so the time falls
// back when a log passes midnight, and ReSample1 rejects a log whose last time is not after its
// first.
double LogTimeSeconds(std::string_view text) {
    // Characters 1-2 hours, 4-5 minutes, 7-11 seconds with their fraction.
    const int hours = ParseInt(Part(text, 0, 2));
    const int minutes = ParseInt(Part(text, 3, 2));
    const double seconds = ParseDouble(Part(text, 6, 5));
    return (hours * 60 + minutes) * 60 + seconds;
}

// Rounds the mean interval down to one leading digit: 25.7 gives 20 and 2.37 gives 2. Rounding
// down makes the grid no coarser than the mean spacing of the log. The argument must be positive
// for the logarithm.
double GridPeriod(double meanInterval) {
    int exponent = TruncInt(std::log10(meanInterval));
    // Truncation goes toward zero, so below 1 s the exponent comes out one too high: log10(0.25)
    // is about -0.6 and truncates to 0, but the leading digit is in the tenths.
    if (meanInterval < 1.0) exponent -= 1;
    // The power of ten is built in single precision: one tenth comes out
    // slightly above 0.1, so an exact tenth below 1 s loses one tenth.
    float power = 1.0f;
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i) power *= 10.0f;
    } else {
        float divisor = 1.0f;
        for (int i = 0; i < -exponent; ++i) divisor *= 10.0f;
        power = 1.0f / divisor;
    }
    // For 0.3 the quotient by the slightly large tenth is just under 3, so the result is about
    // 0.2.
    return std::floor(meanInterval / power) * power;
}

// Walks the log once, with g as the next grid time relative to the first record, and emits every
// grid point up to the current record by linear interpolation. The work area's series serves as
// scratch space before the rows go to Data1, so whatever it held is lost. On success Data1 starts
// at time 0 and scope.DeltaT holds the spacing.
bool ReSample1(CModelWork& work) {
    DebugTrace("ReSample1 START");
    work.ClearFailure();   // a run of its own: the log is loaded afresh
    CProjectData& pd = *GetProjectData();
    const CLogSeries& log = pd.LogData();
    ModelScope& scope = work.Scope();
    const long n = log.GetCount();

    LogRecord first;
    LogRecord last;
    if (!log.GetRecord(0, first) || !log.GetRecord(n - 1, last)) {
        DebugTrace("ReSample1 [ERROR]GetTend");
        return Fail(work, ModelFailure::kTooFewRows);
    }
    const double t0 = LogTimeSeconds(first.TimeText());
    const double tEnd = LogTimeSeconds(last.TimeText());
    const double span = tEnd - t0;
    // A span that is not positive (times running backwards) would give a
    // negative or undefined grid period and a grid that never ends.
    if (!(span > 0.0) || n - 1 == 0) {
        DebugTrace("ReSample1 [ERROR]ﾘｻﾝﾌﾟﾘﾝｸﾞ間隔0");
        return Fail(work, n - 1 == 0 ? ModelFailure::kTooFewRows : ModelFailure::kTimesNotAdvancing);
    }
    const double dt = GridPeriod(span / static_cast<double>(n - 1));
    DebugTrace("DeltaT:%f", dt);
    if (!(dt > 0.0)) {   // a mean interval just below a power of ten can round down to 0
        DebugTrace("ReSample1 [ERROR]ﾘｻﾝﾌﾟﾘﾝｸﾞ間隔0");
        return Fail(work, ModelFailure::kTimesNotAdvancing);
    }
    scope.DeltaT = static_cast<float>(dt);
    scope.TotalTime = static_cast<float>(span);

    work.ClearSeries();
    SeriesRow* series = work.Series();
    series[0] = SeriesRow{0.0, first.PV, first.MV, first.SP};
    double tP = t0;
    double pvP = first.PV;
    double mvP = first.MV;
    long k = 1;
    double g = dt;
    bool tooManyRows = false;
    bool stop = false;
    for (long i = 1; i < n && !stop; ++i) {
        LogRecord rec;
        if (!log.GetRecord(i, rec)) {
            DebugTrace("ReSample1 [ERROR] Resampling...");
            return Fail(work, ModelFailure::kInternal);
        }
        const double ti = LogTimeSeconds(rec.TimeText());
        const double ri = ti - t0;
        bool produced = false;
        // One record can produce several grid rows after a gap in the log, or none when records
        // lie closer together than the grid.
        while (g <= ri) {
            if (k >= kSeriesCapacity) {   // the grid needs more rows than the table holds
                tooManyRows = true;
                stop = true;
                break;
            }
            SeriesRow& row = series[k];
            if (g == ri) {
                row.PV = rec.PV;
                row.MV = rec.MV;
            } else if (ti == tP) {
                row.PV = pvP;
                row.MV = mvP;
            } else {
                // Grid time k*dt is moved back to clock time to find its share of the interval.
                // With dt 2, records at 100 s (PV 10) and 105 s (PV 20), the point k = 1 has w =
                // 2/5 and PV 14.
                const double w = (static_cast<double>(k) * dt + t0 - tP) / (ti - tP);
                row.PV = pvP + (rec.PV - pvP) * w;
                row.MV = mvP + (rec.MV - mvP) * w;
            }
            row.Time = g;
            // SP is taken from the newer record without blending, so a set-point step stays a step
            // and GetTsp finds no intermediate values.
            row.SP = rec.SP;
            ++k;
            g += dt;
            produced = true;
            // Reaching the 60000 s limit ends the series normally with the rows made so far,
            // unlike running out of table rows, which fails.
            if (g > 60000.0) {
                stop = true;
                break;
            }
        }
        // A record that produced no grid row does not become the left end of the interpolation.
        // With dt 2 and records at 0, 1.5 and 2.5 s, the point at 2 s lies on the line from 0 to
        // 2.5.
        if (produced) {
            tP = ti;
            pvP = rec.PV;
            mvP = rec.MV;
        }
    }

    // The rows are copied before the outcome is checked, so Data1 is overwritten even when the
    // grid proves too large.
    CSeriesTable& data1 = pd.Data1();
    const long rows = std::min(k, kSeriesCapacity);
    std::copy(series, series + rows, data1.Rows());
    if (tooManyRows || !data1.SetCount(k)) {
        DebugTrace("ReSample1 [ERROR] Set ReSampCnt");
        return Fail(work, ModelFailure::kGridTooLarge);
    }
    DebugTrace("ReSample1 END");
    return true;
}

// Looks for a set-point change first and falls back to MV if there is none. An index of 0 can be
// returned with success, but GetRiseTime, SetAutoModelScope and SetUselessMaxTime then refuse it
// as a step at the start, because no row precedes the step.
bool GetTsp(CModelWork& work, double& tsp, int32_t& tspIndex) {
    DebugTrace("GetTsp START");
    tsp = 0.0;
    tspIndex = 0;
    CProjectData& pd = *GetProjectData();
    const CSeriesTable& data1 = pd.Data1();
    ModelScope& scope = work.Scope();
    const long n = data1.GetCount();
    if (n <= 0) {
        DebugTrace("GetTsp [ERROR]Value=%ld", n);
        return Fail(work, ModelFailure::kTooFewRows);
    }
    SeriesRow row0;
    if (!data1.GetRow(0, row0)) return Fail(work, ModelFailure::kInternal);
    // Compared in single precision, so a difference that vanishes in a float does not count as a
    // step.
    const float sp0 = static_cast<float>(row0.SP);
    for (long i = 1; i < n; ++i) {
        SeriesRow row;
        if (!data1.GetRow(i, row)) return Fail(work, ModelFailure::kInternal);
        if (static_cast<float>(row.SP) != sp0) {
            tsp = row.Time;
            tspIndex = static_cast<int32_t>(i);
            scope.StepHeight = row.SP - row0.SP;
            DebugTrace("GetTsp END tsp[%f] index[%d]", tsp, tspIndex);
            return true;
        }
    }
    // No set-point change: the step was made with MV, from 0 to a positive value.
    bool zeroSeen = false;
    for (long i = 0; i < n; ++i) {
        SeriesRow row;
        if (!data1.GetRow(i, row)) return Fail(work, ModelFailure::kInternal);
        if (!zeroSeen) {
            zeroSeen = row.MV == 0.0;
        } else if (row.MV > 0.0) {
            // The step is dated one grid period before the first positive MV row. With a period of
            // 2 s and that row at 10 s, tsp is 8 and the index is 8/2 + 0.5 truncated, that is 4;
            // the added half keeps a quotient just under 4 from becoming 3.
            tsp = row.Time - static_cast<double>(scope.DeltaT);
            tspIndex = (tsp != 0.0 && scope.DeltaT != 0.0f)
                           ? TruncInt(tsp / static_cast<double>(scope.DeltaT) + 0.5)
                           : 0;
            if (tspIndex < 0 || tspIndex >= kSeriesCapacity) {
                DebugTrace("GetTsp [ERROR]Value=%ld", static_cast<long>(tspIndex));
                return Fail(work, ModelFailure::kInternal);
            }
            // Taken at the first positive MV row, one grid period after tsp.
            scope.StepHeight = row.SP - row.PV;
            DebugTrace("GetTsp END tsp[%f] index[%d]", tsp, tspIndex);
            return true;
        }
    }
    DebugTrace("GetTsp [ERROR] no step");
    return Fail(work, ModelFailure::kNoStep);
}

// Measures the time PV takes between two levels inside its own range, over rows max(tspIndex,
// firstIndex) up to but not including endIndex. Crossing times are row times without
// interpolation, so a jump over both levels within one row gives 0. A PV that falls steadily has
// no upward crossing and ends in kNoRise.
bool GetRiseTime(int32_t tspIndex, int32_t firstIndex, int32_t endIndex, CModelWork& work, double& tr) {
    DebugTrace("GetRiseTime START");
    if (tspIndex < 1 || firstIndex < 0 || endIndex < 0) {
        DebugTrace("[ERROR] Input Err! lDataCnt[%d] lDataStartCnt[%d] lDataEndCnt[%d]", tspIndex, firstIndex,
                   endIndex);
        return Fail(work, tspIndex < 1 ? ModelFailure::kStepAtStart : ModelFailure::kInternal);
    }
    CProjectData& pd = *GetProjectData();
    const CSeriesTable& data1 = pd.Data1();
    const int32_t k = std::max(tspIndex, firstIndex);
    SeriesRow row;
    if (!data1.GetRow(k, row)) {
        DebugTrace("[ERROR] Get First Data");
        return Fail(work, ModelFailure::kInternal);
    }
    double pvMin = row.PV;
    double pvMax = row.PV;
    for (int32_t i = k + 1; i < endIndex; ++i) {
        if (!data1.GetRow(i, row)) {
            DebugTrace("[ERROR] Get Data[%d]", i);
            return Fail(work, ModelFailure::kInternal);
        }
        pvMin = std::min(pvMin, row.PV);
        pvMax = std::max(pvMax, row.PV);
    }
    const double range = pvMax - pvMin;
    // With Tr 0.1 and PV between 20 and 70, the levels are 25 and 65.
    const double level1 = pvMin + pd.GetTr() * range;
    const double level2 = pvMin + (1.0 - pd.GetTr()) * range;
    DebugTrace("Set Tmax[%f]", pvMax);

    SeriesRow prevRow;
    data1.GetRow(k, prevRow);
    double prev = prevRow.PV;
    double t1 = 0.0;   // a crossing time of exactly 0 counts as not found
    double t2 = 0.0;
    for (int32_t i = k + 1; i < endIndex; ++i) {
        if (!data1.GetRow(i, row)) {
            DebugTrace("[ERROR] Get Data[%d]", i);
            return Fail(work, ModelFailure::kInternal);
        }
        // Only upward crossings count.
        if (t1 == 0.0 && prev <= level1 && level1 <= row.PV) t1 = row.Time;
        if (t2 == 0.0 && prev <= level2 && level2 <= row.PV) t2 = row.Time;
        if (t1 != 0.0 && t2 != 0.0) {
            tr = std::fabs(t2 - t1);
            DebugTrace("END : tr[%f]", tr);
            return true;
        }
        prev = row.PV;
    }
    DebugTrace("[ERROR] No tr");
    return Fail(work, ModelFailure::kNoRise);
}

// Places the range from one rise time before the step to Ktend rise times after it, in whole
// seconds and within the log. With tsp 100, tr 40, Ktend 3 and a log of 500 s, the start is 60 and
// the end 220. The maximum adds half the range length: 220 + 80 = 300.
bool SetAutoModelScope(int32_t tspIndex, CModelWork& work, double tsp) {
    DebugTrace("SetAutoModelScope START");
    if (tsp < 0.0 || tspIndex < 1) {
        DebugTrace("[ERROR] Input Err! dtsp[%f] lDataCnt[%d]", tsp, tspIndex);
        return Fail(work, ModelFailure::kStepAtStart);
    }
    CProjectData& pd = *GetProjectData();
    const CSeriesTable& data1 = pd.Data1();
    const ModelScope& scope = work.Scope();
    const long n = data1.GetCount();
    double tr = 0.0;
    // The row count serves as the exclusive end index, so the rise is sought from the step to the
    // last row.
    if (!GetRiseTime(tspIndex, tspIndex, static_cast<int32_t>(n), work, tr)) {
        DebugTrace("[ERROR] Get tr");
        return Fail(work, ModelFailure::kNoRise);
    }
    const int32_t start = (tsp - tr <= 0.0) ? 0 : TruncInt(tsp - tr);
    DebugTrace("自動範囲開始時間[%d]", start);

    SeriesRow lastRow;
    if (!data1.GetRow(n - 1, lastRow)) {
        DebugTrace("[ERROR] Get Data");
        return Fail(work, ModelFailure::kInternal);
    }
    const int32_t end = TruncInt(std::min(lastRow.Time, tsp + pd.GetKtend() * tr));
    const int32_t createMax =
        TruncInt(std::min(static_cast<double>(scope.TotalTime), end + 0.5 * (end - start)));

    pd.SetModel_Create_Start(start);
    pd.SetModel_Create_End(end);
    pd.SetModel_Create_Max(createMax);
    // The range setters check against the automatic range, so that is stored first.
    if (!pd.SetModel_Range_Start(start) || !pd.SetModel_Range_End(pd.GetModel_Create_End())) {
        DebugTrace("[ERROR] Set tend");
        return Fail(work, ModelFailure::kRangeOutsideLog);
    }
    DebugTrace("自動範囲終了時間[%d]", end);
    return true;
}

// Turns the stored range in seconds into Data1 indexes, taking the first row at or after each
// limit. On a 2 s grid from 0, the range 5..9 gives rows 3 and 5 (6 s and 10 s) and a count of 3.
bool SelectModelRange(CModelWork& work, bool userRange) {
    DebugTrace("SelectModelRange START");
    CProjectData& pd = *GetProjectData();
    const CSeriesTable& data1 = pd.Data1();
    ModelScope& scope = work.Scope();
    const int32_t s = pd.GetModel_Range_Start();
    const int32_t e = pd.GetModel_Range_End();
    // The upper limit follows the range the user chose; otherwise the stored limit is left as it
    // is.
    if (userRange) {
        pd.SetModel_Create_Max(TruncInt(std::min(static_cast<double>(scope.TotalTime), e + 0.5 * (e - s))));
    }
    const long n = data1.GetCount();
    if (n < 1 || n > kSeriesCapacity) {
        DebugTrace("[ERROR]Value=%ld", n);
        return Fail(work, ModelFailure::kTooFewRows);
    }
    const SeriesRow* rows = data1.Rows();
    // An end beyond the last grid time (possible by up to one grid period)
    // is taken as the last grid time.
    const double endTime = std::min(static_cast<double>(e), rows[n - 1].Time);
    long startIndex = -1;
    for (long i = 0; i < n; ++i) {
        // The end is tested from the row after the start onward, so a range found here has at
        // least two rows. A start that falls on the last row therefore fails.
        if (startIndex < 0) {
            if (s <= rows[i].Time) startIndex = i;
        } else if (endTime <= rows[i].Time) {
            scope.StartIndex = static_cast<int32_t>(startIndex);
            scope.EndIndex = static_cast<int32_t>(i);
            scope.Count = static_cast<int32_t>(i - startIndex + 1);
            DebugTrace("SelectModelRange END start[%d] end[%d] count[%d]", scope.StartIndex, scope.EndIndex,
                       scope.Count);
            return true;
        }
    }
    // Keeping the previous run's indexes would model some other range.
    DebugTrace("[ERROR] Model range %d..%d not in Data1", s, e);
    return Fail(work, ModelFailure::kRangeOutsideLog);
}

// Sets the limits of the later searches. Call SelectModelRange first: its row indexes bound the
// rise time measured here, which can therefore differ from the one behind the automatic range.
bool SetUselessMaxTime(int32_t tspIndex, double tsp, CModelWork& work) {
    DebugTrace("SetUselessMaxTime START");
    if (tsp < 0.0 || tspIndex < 1) {
        DebugTrace("[ERROR] Input Err! dtsp[%f] lDataCnt[%d]", tsp, tspIndex);
        return Fail(work, ModelFailure::kStepAtStart);
    }
    CProjectData& pd = *GetProjectData();
    ModelScope& scope = work.Scope();
    SeriesRow endRow;
    if (!pd.Data1().GetRow(scope.EndIndex, endRow)) {
        DebugTrace("[ERROR] Get tend");
        return Fail(work, ModelFailure::kInternal);
    }
    const double lmax1 = (endRow.Time - tsp) * pd.GetLmax1();
    DebugTrace("Lmax1[%f]", lmax1);
    double tr = 0.0;
    if (!GetRiseTime(tspIndex, scope.StartIndex, scope.EndIndex, work, tr)) {
        DebugTrace("[ERROR] Get tr");
        return Fail(work, ModelFailure::kNoRise);
    }
    scope.RiseTime = tr;
    const double lmax2 = tr * pd.GetLmax2();
    DebugTrace("Lmax2[%f]", lmax2);
    // The tighter of two bounds wins. With 120 s from step to range end and Lmax1 0.5, the first
    // is 60 s; with tr 40 and Lmax2 2, the second is 80 s, so Lmax is 60.
    scope.Lmax = (lmax2 < lmax1) ? lmax2 : lmax1;
    DebugTrace("Lmax[%f]", scope.Lmax);
    scope.DeltaTMax = pd.GetKtmax() * tr;
    DebugTrace("END ⊿tmax[%f]", scope.DeltaTMax);
    return true;
}

// Smooths PV and MV over the model range with a centred window of 2*period + 1 seconds. The buffer
// must hold scope.Count rows, which SelectModelRange sets. Rows are copied whole first, so Time
// and SP stay as in Data1, and the averages read Data1 itself, so smoothed values do not feed into
// later windows.
bool RunMoveAverage(CModelWork& work, float period, SeriesRow* buffer) {
    if (period < 0.0f || buffer == nullptr) {
        DebugTrace("RunMoveAverage [ERROR] Input Err!");
        return Fail(work, ModelFailure::kInternal);
    }
    CProjectData& pd = *GetProjectData();
    const CSeriesTable& data1 = pd.Data1();
    const ModelScope& scope = work.Scope();
    const float windowTime = static_cast<float>(2.0f * period + 1.0f);
    const int32_t windowNum = (windowTime == 0.0f || scope.DeltaT == 0.0f)
                                  ? 1
                                  : TruncInt(static_cast<double>(windowTime / scope.DeltaT));
    DebugTrace("fMovingAveTime[%f] nMovingAveNum[%d]", windowTime, windowNum);
    if (scope.Count < 0 || !data1.CopyTo(scope.StartIndex, scope.Count, buffer)) {
        DebugTrace("[ERROR] Work data copy!");
        return Fail(work, ModelFailure::kRangeOutsideLog);
    }
    // An odd window of 5 gives half 2 and edge 0: five full terms, with the two outer ones
    // weighted 0. An even window of 4 gives half 1 and edge 0.5: three full terms plus two halves.
    // The weights add up to windowNum either way and the window stays centred.
    const int32_t half = (windowNum - 1) / 2;
    const double edge = (windowNum - 1) * 0.5 - half;   // 0.5 for an even window, 0 for an odd one
    DebugTrace("lMvAveNum_p[%d] fMvAveCoe_r[%f]", half, edge);
    if (scope.Count < 1) return true;

    const long n = data1.GetCount();
    if (n < 1 || n > kSeriesCapacity) {
        DebugTrace("RunMoveAverage [ERROR]Value=%ld", n);
        return Fail(work, ModelFailure::kTooFewRows);
    }
    const SeriesRow* rows = data1.Rows();
    const long pad = static_cast<long>(half) + 1;   // data indexes c - pad .. c + pad per output row
    const long extent = static_cast<long>(scope.Count) + 2 * pad;
    if (windowNum < 0 || extent > 4 * kSeriesCapacity) {
        // A window far wider than any series: sum straight from Data1 without the copy.
        for (int32_t j = 0; j < scope.Count; ++j) {
            const long c = static_cast<long>(scope.StartIndex) + j;
            double sumPV = 0.0;
            double sumMV = 0.0;
            for (long d = c - pad; d <= c + pad; ++d) {
                const long idx = d < 0 ? 0 : (d >= n ? n - 1 : d);
                const double w = (d == c - pad || d == c + pad) ? edge : 1.0;
                sumPV += w * rows[idx].PV;
                sumMV += w * rows[idx].MV;
            }
            buffer[j].PV = windowNum != 0 ? sumPV / windowNum : sumPV;
            buffer[j].MV = windowNum != 0 ? sumMV / windowNum : sumMV;
        }
        return true;
    }
    // The rows the windows cover, with the first and last Data1 rows standing
    // in for indexes outside the table, as two contiguous columns.
    std::vector<double> pv(static_cast<size_t>(extent));
    std::vector<double> mv(static_cast<size_t>(extent));
    // Column index m stands for Data1 index first + m, so the window of output row j starts at
    // column index j.
    const long first = static_cast<long>(scope.StartIndex) - pad;
    for (long m = 0; m < extent; ++m) {
        const long d = first + m;
        const SeriesRow& r = rows[d < 0 ? 0 : (d >= n ? n - 1 : d)];
        pv[static_cast<size_t>(m)] = r.PV;
        mv[static_cast<size_t>(m)] = r.MV;
    }
    // One array of sums serves both columns; the PV averages are stored before the MV sums
    // overwrite it.
    std::vector<double> sums(static_cast<size_t>(scope.Count));
    const int terms = static_cast<int>(2 * pad + 1);
    WindowSums(pv.data(), scope.Count, terms, edge, sums.data());
    for (int32_t j = 0; j < scope.Count; ++j) {
        const double sum = sums[static_cast<size_t>(j)];
        buffer[j].PV = windowNum != 0 ? sum / windowNum : sum;
    }
    WindowSums(mv.data(), scope.Count, terms, edge, sums.data());
    for (int32_t j = 0; j < scope.Count; ++j) {
        const double sum = sums[static_cast<size_t>(j)];
        buffer[j].MV = windowNum != 0 ? sum / windowNum : sum;
    }
    return true;
}

// Interpolates the buffer rows, spaced by the grid period, onto multiples of `period` counted from
// the first row's time. Where a sample falls on an output time it is taken unblended: a grid of 1
// s and a period of 2 s pick every second row. One input row gives a series of one row and
// succeeds.
bool ReSample2(float period, int32_t rowCount, const SeriesRow* buffer, CModelWork& work) {
    if (period <= 0.0f || rowCount < 1 || buffer == nullptr) {
        DebugTrace("[ERROR] Input Err! fReSampleTm[%f] lDataNum[%d]", period, rowCount);
        return Fail(work, period <= 0.0f    ? ModelFailure::kSamplingPeriod
                           : rowCount < 1 ? ModelFailure::kTooFewRows
                                          : ModelFailure::kInternal);
    }
    const float gridPeriod = work.Scope().DeltaT;
    work.ClearSeries();
    SeriesRow* series = work.Series();
    series[0] = buffer[0];
    SeriesRow prev = buffer[0];
    const double tFirst = prev.Time;
    long k = 1;
    for (int32_t j = 1; j < rowCount; ++j) {
        const SeriesRow& cur = buffer[j];
        // Grid and sample times are compared in single precision.
        while (static_cast<float>(k) * period <= static_cast<float>(j) * gridPeriod) {
            if (k >= kSeriesCapacity) {
                DebugTrace("ReSample2 [ERROR]Value=%ld", k);
                // The count is set before failing, so it matches the rows already written.
                work.SetSeriesCount(static_cast<int32_t>(kSeriesCapacity));
                return Fail(work, ModelFailure::kGridTooLarge);
            }
            // Multiplying k by the period, instead of adding the period each time, keeps rounding
            // errors from building up along the series.
            const double g = static_cast<double>(static_cast<float>(k) * period) + tFirst;
            SeriesRow& row = series[k];
            if (static_cast<float>(cur.Time) == static_cast<float>(g)) {
                row.PV = cur.PV;
                row.MV = cur.MV;
            } else if (gridPeriod == 0.0f) {
                row.PV = prev.PV;
                row.MV = prev.MV;
            } else {
                const double w = (g - prev.Time) / (cur.Time - prev.Time);
                row.PV = prev.PV + (cur.PV - prev.PV) * w;
                row.MV = prev.MV + (cur.MV - prev.MV) * w;
            }
            row.Time = g;
            row.SP = cur.SP;
            ++k;
            // The current sample becomes the left end once the next output time lies beyond it.
            // Until then further outputs still fall between the old left end and this sample. The
            // sum is rounded to single precision before it is compared with the sample time.
            if (static_cast<double>(static_cast<float>(
                    static_cast<double>(static_cast<float>(k) * period) + tFirst)) > cur.Time) {
                prev = cur;
            }
            if (row.Time > 60000.0) break;
        }
    }
    work.SetSeriesCount(static_cast<int32_t>(k));
    DebugTrace("ReSample2 END");
    return true;
}
