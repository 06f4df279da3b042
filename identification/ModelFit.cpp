/*
 * Fits a linear difference equation to the work series by least squares and uses the same fit to
 * choose the model sampling period. ARMAProcess picks a kernel for the configured orders, sums the
 * normal equations, inverts them, and scores the coefficients by letting the model run on its own
 * output. SetMdlInterval smooths, resamples and fits at growing periods and stores the one with
 * the smallest error. The work series must be filled before a fit. After trials it holds the last
 * period tried, not the chosen one, so the caller must resample again.
 */
#include "identification/ModelFit.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "identification/SeriesPrep.h"
#include "store/DebugTrace.h"

namespace {

// The highest orders, 5 and 5, plus the fitted constant. It sizes the fixed work arrays.
constexpr int kMaxParams = 11;

bool Fail(CModelWork& work, ModelFailure reason) {
    work.SetSoftError(reason);
    return false;
}

// Normal equations and free run for a fixed model order, so that the inner
// loops have compile-time lengths. The regression matrix X is never built:
// one pass over the rows accumulates X'X and X'Y, each element summed over
// the rows in order, which is what the plain matrix product does.
template <int NA, int NB, bool FitC>
struct ArxKernel {
    static constexpr int N = NA + NB + (FitC ? 1 : 0);

    struct Sums {
        double xtx[N][N];
        double xty[N];
    };

    // Regression row k: past PV minus the offset, shifted MV, and 1 for c.
    static void BuildRow(const SeriesRow* rows, long k, int shift, double off, double y0, double u0,
                         double* x) {
        // Indexes before the first row fall back to the first PV and to u0, as if the process had
        // been at rest until then. In row 0 this applies to each past value.
        for (int p = 0; p < NA; ++p) {
            const long idx = k - 1 - p;
            x[p] = (idx < 0 ? y0 : rows[idx].PV) - off;
        }
        for (int j = 0; j < NB; ++j) {
            // MV acts one sample later at the earliest: with shift 3, row k uses MV from row k - 4
            // backwards.
            const long idx = k - 1 - shift - j;
            x[NA + j] = idx < 0 ? u0 : rows[idx].MV;
        }
        if constexpr (FitC) x[N - 1] = 1.0;
    }

    static inline void AddRow(Sums& s, const double* x, double t) {
        // Only the upper half is summed; Accumulate fills in the lower half once at the end.
        for (int i = 0; i < N; ++i) {
            const double xi = x[i];
            for (int j = i; j < N; ++j) s.xtx[i][j] += xi * x[j];
            s.xty[i] += xi * t;
        }
    }

    static void Accumulate(const SeriesRow* rows, long count, int shift, double off, double u0,
                           double (*xtx)[kMaxParams], double* xty) {
        Sums s{};
        const double y0 = rows[0].PV;
        // Rows before `safe` reach back before the first row.
        const long safe = std::min<long>(count, std::max<long>(NA, static_cast<long>(shift) + NB));
        double x[N];
        for (long k = 0; k < safe; ++k) {
            BuildRow(rows, k, shift, off, y0, u0, x);
            AddRow(s, x, rows[k].PV - off);
        }
        // From here no index can be negative, so the bounds tests are dropped. With NA 2, NB 3 and
        // shift 4 this starts at row 7, whose oldest MV is row 7 - 1 - 4 - 2 = 0.
        for (long k = safe; k < count; ++k) {
            for (int p = 0; p < NA; ++p) x[p] = rows[k - 1 - p].PV - off;
            const SeriesRow* u = rows + (k - 1 - shift);
            for (int j = 0; j < NB; ++j) x[NA + j] = u[-j].MV;
            if constexpr (FitC) x[N - 1] = 1.0;
            AddRow(s, x, rows[k].PV - off);
        }
        // X'X is symmetric: the lower half mirrors the upper one exactly.
        for (int i = 0; i < N; ++i) {
            for (int j = 0; j < N; ++j) xtx[i][j] = i <= j ? s.xtx[i][j] : s.xtx[j][i];
            xty[i] = s.xty[i];
        }
    }

    // Free run from the first PV; returns the summed absolute error and the
    // number of samples written to `out` (all unless the total overflowed).
    static double FreeRun(const SeriesRow* rows, long count, int shift, const double* theta, double constant,
                          double u0, double* out, long& written) {
        // The model is fed its own earlier outputs and not the measured PV, so its errors carry
        // forward and the score reflects a whole simulated response. Row 0 is copied and adds no
        // error.
        const double y0 = rows[0].PV;
        out[0] = y0;
        double total = 0.0;
        for (long k = 1; k < count; ++k) {
            double sum = 0.0;
            for (int p = 0; p < NA; ++p) {
                const long idx = k - 1 - p;
                sum += theta[p] * (idx < 0 ? y0 : out[idx]);
            }
            for (int j = 0; j < NB; ++j) {
                const long idx = k - 1 - shift - j;
                sum += theta[NA + j] * (idx < 0 ? u0 : rows[idx].MV);
            }
            // The constant comes as an argument in both variants; a fitted one at the end of theta
            // is not read here.
            sum += constant;
            // The slower sum runs only when needed and replaces an overflow with a finite bound,
            // so later rows do not inherit an infinity.
            if (!std::isfinite(sum)) sum = CheckedSum(rows, k, shift, theta, constant, y0, u0, out);
            out[k] = sum;
            total += std::fabs(sum - rows[k].PV);
            // The run stops at this row. `written` tells the caller how much of `out` is filled;
            // the rows after it are left as they were.
            if (total >= DBL_MAX) {
                total = DBL_MAX;
                DebugTrace("ARMAProcess Overflow!!");
                written = k + 1;
                return total;
            }
        }
        written = count;
        return total;
    }

    // The same sum with every partial sum limited to +-DBL_MAX; the terms
    // after a limited partial sum are skipped. Only reached when the plain
    // sum was not finite (a partial sum that overflowed never comes back).
    static double CheckedSum(const SeriesRow* rows, long k, int shift, const double* theta, double constant,
                             double y0, double u0, const double* out) {
        double sum = 0.0;
        auto add = [&sum](double term) {
            sum += term;
            // Only an infinite sum passes this test, since no finite double exceeds DBL_MAX.
            if (sum > DBL_MAX || sum < -DBL_MAX) {
                sum = sum > 0 ? DBL_MAX : -DBL_MAX;
                DebugTrace("ARMAProcess Overflow!!");
                return false;
            }
            return true;
        };
        for (int p = 0; p < NA; ++p) {
            const long idx = k - 1 - p;
            if (!add(theta[p] * (idx < 0 ? y0 : out[idx]))) return sum;
        }
        for (int j = 0; j < NB; ++j) {
            const long idx = k - 1 - shift - j;
            if (!add(theta[NA + j] * (idx < 0 ? u0 : rows[idx].MV))) return sum;
        }
        add(constant);
        return sum;
    }
};

using AccumulateFn = void (*)(const SeriesRow*, long, int, double, double, double (*)[kMaxParams], double*);
using FreeRunFn = double (*)(const SeriesRow*, long, int, const double*, double, double, double*, long&);

// Both functions come from the same template arguments, so they agree on the number and order of
// the coefficients.
struct KernelEntry {
    AccumulateFn accumulate;
    FreeRunFn freeRun;
};

template <int NA, int NB, bool FitC>
constexpr KernelEntry Entry() {
    return {&ArxKernel<NA, NB, FitC>::Accumulate, &ArxKernel<NA, NB, FitC>::FreeRun};
}

// Orders 2..5 for na and nb, with and without the fitted constant.
template <int NA>
constexpr std::array<KernelEntry, 8> Row() {
    return {Entry<NA, 2, true>(),  Entry<NA, 3, true>(),  Entry<NA, 4, true>(),  Entry<NA, 5, true>(),
            Entry<NA, 2, false>(), Entry<NA, 3, false>(), Entry<NA, 4, false>(), Entry<NA, 5, false>()};
}

const KernelEntry* FindKernel(int na, int nb, bool fitC) {
    static constexpr std::array<std::array<KernelEntry, 8>, 4> kTable{Row<2>(), Row<3>(), Row<4>(), Row<5>()};
    if (na < 2 || na > 5 || nb < 2 || nb > 5) return nullptr;
    // The constant-fitting kernels fill columns 0 to 3, the others 4 to 7. Orders 3 and 4 without
    // a constant give row 1, column 4 + 4 - 2 = 6.
    return &kTable[static_cast<size_t>(na - 2)][static_cast<size_t>((fitC ? 0 : 4) + nb - 2)];
}

}  // namespace

// Gauss-Jordan elimination in place on n rows of n values without padding. The input is
// overwritten, and after a failure it is left partly reduced.
bool CalcMatrixInv(double* matrix, int n) {
    if (matrix == nullptr || n < 1 || n > kMaxParams) {
        DebugTrace("CalcMatrixInv [ERROR]Value=%d", n);
        return false;
    }
    auto at = [matrix, n](int r, int c) -> double& { return matrix[r * n + c]; };
    int pivotRow[kMaxParams];
    for (int col = 0; col < n; ++col) {
        int piv = col;
        double big = std::fabs(at(col, col));
        for (int r = col + 1; r < n; ++r) {
            if (std::fabs(at(r, col)) > big) {   // the first row wins a tie
                big = std::fabs(at(r, col));
                piv = r;
            }
        }
        // Written as a negated test so that a NaN pivot is rejected as well. The threshold is
        // absolute, so it depends on the scale of the data.
        if (!(big > 1e-9)) {
            DebugTrace("CalcMatrixInv [ERROR] pivot[%d]=%g", col, big);
            return false;
        }
        pivotRow[col] = piv;
        if (piv != col) {
            for (int c = 0; c < n; ++c) std::swap(at(piv, c), at(col, c));
        }
        // In place: the pivot column becomes the inverse's column as the row is scaled.
        const double pivInv = 1.0 / at(col, col);
        // Set to 1 before scaling, so the row step leaves the reciprocal here: a pivot of 4
        // becomes 0.25.
        at(col, col) = 1.0;
        for (int c = 0; c < n; ++c) at(col, c) *= pivInv;
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            // The factor must be saved before its cell is zeroed; the subtraction then leaves the
            // inverse's entry in that cell.
            const double factor = at(r, col);
            at(r, col) = 0.0;
            for (int c = 0; c < n; ++c) at(r, c) -= at(col, c) * factor;
        }
    }
    // Undo the row swaps as column swaps, last first.
    for (int col = n - 1; col >= 0; --col) {
        if (pivotRow[col] != col) {
            for (int r = 0; r < n; ++r) std::swap(at(r, pivotRow[col]), at(r, col));
        }
    }
    return true;
}

bool ARMAProcess(int32_t rowCount, int32_t shift, bool errorOnly, double& aveErr, double* output,
                 double deltaTime, double u0, ModelCoefficients& coefficients, CModelWork& work) {
    long written = 0;
    return ARMAProcess(rowCount, shift, errorOnly, aveErr, output, deltaTime, u0, coefficients, work, written);
}

bool ARMAProcess(int32_t rowCount, int32_t shift, bool errorOnly, double& aveErr, double* output,
                 double deltaTime, double u0, ModelCoefficients& coefficients, CModelWork& work,
                 long& outputRows) {
    // Cleared first, so a refused call, a singular fit and an error-only run all report no output
    // rows.
    outputRows = 0;
    // The negated comparison also refuses a NaN. The period is only checked here and plays no part
    // in the fit, whose coefficients are per sample.
    if (rowCount < 1 || rowCount > kSeriesCapacity || shift < 0 || !(deltaTime > 0.0)) {
        DebugTrace("[ERROR] Input Err! nInputDataNum[%d] lShiftCnt[%d] dDeltaTime[%f]", rowCount, shift,
                   deltaTime);
        return false;
    }
    if (!errorOnly && output == nullptr) {
        DebugTrace("[ERROR] Input Err! NULL");
        return false;
    }
    const CProjectData& pd = *GetProjectData();
    const int na = pd.GetInput_Num();
    const int nb = pd.GetOutput_Num();
    const double off = static_cast<double>(pd.GetOffset());
    // With offset 0 the constant is one more unknown; otherwise PV is fitted relative to the
    // offset and the constant is derived afterwards.
    const bool fitC = off == 0.0;
    const int n = na + nb + (fitC ? 1 : 0);
    const KernelEntry* kernel = FindKernel(na, nb, fitC);
    if (kernel == nullptr) {
        DebugTrace("ARMAProcess [ERROR]Value=%d,%d", na, nb);
        return false;
    }

    const SeriesRow* rows = work.Series();
    double xtx[kMaxParams][kMaxParams];
    double xty[kMaxParams];
    kernel->accumulate(rows, rowCount, shift, off, u0, xtx, xty);

    double inv[kMaxParams * kMaxParams];
    // Repacked because the inversion expects rows of n values: with n = 5 the second row starts at
    // element 5, while in xtx it starts at element 11.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) inv[i * n + j] = xtx[i][j];
    }
    if (!CalcMatrixInv(inv, n)) {
        DebugTrace("[ERROR] CalcMatrixInv() Err!");
        // A singular system counts as a valid result with the worst error, so searches can go on
        // to other candidates. Coefficients and output stay untouched.
        aveErr = DBL_MAX;
        return true;
    }
    double theta[kMaxParams];
    for (int i = 0; i < n; ++i) {
        double v = 0.0;
        for (int j = 0; j < n; ++j) v += inv[i * n + j] * xty[j];
        theta[i] = v;
    }

    double sumA = 0.0;
    for (int i = 0; i < na; ++i) {
        coefficients.A[static_cast<size_t>(i)] = theta[i];
        sumA += theta[i];
        DebugTrace("ARMAData : a%d[%f]", i + 1, theta[i]);
    }
    for (int j = 0; j < nb; ++j) {
        coefficients.B[static_cast<size_t>(j)] = theta[na + j];
        DebugTrace("ARMAData : b%d[%f]", j + 1, theta[na + j]);
    }
    // Adding the offset back on both sides of the fitted equation leaves this constant. An offset
    // of 100 with a's summing to 0.9 gives about 10.
    coefficients.C = fitC ? theta[n - 1] : off * (1.0 - sumA);
    DebugTrace("ARMAData : c[%f]", coefficients.C);

    double* out = errorOnly ? work.FreeRunScratch() : output;
    long written = 0;
    const double total = kernel->freeRun(rows, rowCount, shift, theta, coefficients.C, u0, out, written);
    // The mean covers all rows, including row 0, whose error is zero.
    aveErr = total / rowCount;
    if (!errorOnly) outputRows = written;
    DebugTrace("dAveErrVal[%f]", aveErr);
    return true;
}

bool SetMdlInterval(CModelWork& work) {
    DebugTrace("SetMdlInterval START");
    CProjectData& pd = *GetProjectData();
    const double samplingWidth = pd.GetSampling_Width();
    // A configured width is used as it is, without trials. If the project data refuses it, the run
    // fails instead of falling back to the search.
    if (samplingWidth != 0.0) {
        if (!pd.SetDelta_t(samplingWidth)) {
            DebugTrace("[ERROR] Set ⊿t[%f]", samplingWidth);
            return Fail(work, ModelFailure::kSamplingPeriod);
        }
        DebugTrace(" Set ⊿t[%f]", samplingWidth);
        return true;
    }

    const ModelScope& scope = work.Scope();
    const int32_t count = scope.Count;
    // Periods are doubles here: a single-precision period could never reach
    // a cap that has no float representation.
    double dt = static_cast<double>(scope.DeltaT);
    // The smallest of the three caps limits the search.
    const double dtMax = std::min({pd.GetDelta_tmax(), scope.DeltaTMax, pd.GetKtmax() * scope.RiseTime});

    std::unique_ptr<SeriesRow[]> buffer(new (std::nothrow) SeriesRow[static_cast<size_t>(std::max(count, 1))]);
    if (!buffer) {
        DebugTrace("[ERROR] malloc err!");
        return Fail(work, ModelFailure::kOutOfMemory);
    }
    auto trial = [&](double period, double& err) {
        // Each trial starts from zeroed rows, so nothing from the previous period is carried over.
        std::fill(buffer.get(), buffer.get() + std::max(count, 1), SeriesRow{});
        if (!RunMoveAverage(work, static_cast<float>(period), buffer.get())) {
            DebugTrace("[ERROR] RunMoveAverage() Err");
            return false;
        }
        if (!ReSample2(static_cast<float>(period), count, buffer.get(), work)) {
            DebugTrace("[ERROR] ReSample2() Err");
            return false;
        }
        ModelCoefficients unused;
        // Periods are compared with shift 0, since the dead time is searched later. A singular fit
        // returns true here with an error of DBL_MAX, so it does not end the search.
        if (!ARMAProcess(work.SeriesCount(), 0, true, err, nullptr, period, work.Series()[0].MV, unused, work)) {
            DebugTrace("[ERROR] ARMAProcess() Err");
            return false;
        }
        return true;
    };

    double bestErr = 0.0;
    if (!trial(dt, bestErr)) return Fail(work, ModelFailure::kInternal);
    double bestDt = dt;
    DebugTrace("現在の誤差[%f]  サンプリング幅[%f]", bestErr, dt);
    // No larger period is allowed, so the starting one is stored without comparison.
    if (dt >= dtMax) {
        if (!pd.SetDelta_t(dt)) {
            DebugTrace("[ERROR] Set ⊿t[%f]", dt);
            return Fail(work, ModelFailure::kSamplingPeriod);
        }
        DebugTrace("Set ⊿t[%f]", dt);
        return true;
    }

    const int factor = pd.GetKdelta_t();
    double err = bestErr;
    for (;;) {
        DebugTrace("1つ前の誤差[%f] サンプリング幅[%f]", err, dt);
        // Clamped so that the cap itself is tried last. From 1 with factor 2 and cap 5, the trials
        // are 2, 4 and 5.
        dt = std::min(dt * factor, dtMax);
        if (!trial(dt, err)) return Fail(work, ModelFailure::kInternal);
        DebugTrace("現在の誤差[%f]  サンプリング幅[%f]", err, dt);
        // Leaves before the comparison, so the error at the cap stays in `err` and is weighed
        // separately below.
        if (!(dt < dtMax)) break;
        if (err < bestErr) {
            bestErr = err;
            bestDt = dt;
        }
    }
    // Both must be checked: bestErr covers the periods below the cap, err only the cap.
    if (bestErr == DBL_MAX && err == DBL_MAX) {
        DebugTrace("[ERROR]誤差がDBL_MAX");
        return Fail(work, ModelFailure::kNoFit);
    }
    // With errors 0.8, 0.5, 0.6 and 0.5 at periods 1, 2, 4 and 5, the last is not smaller than the
    // best, so 2 is chosen.
    const double chosen = err < bestErr ? dt : bestDt;   // the smaller period wins a tie
    if (chosen < 0.0 || !pd.SetDelta_t(chosen)) {
        DebugTrace("[ERROR] Set ⊿t[%f]", chosen);
        return Fail(work, ModelFailure::kSamplingPeriod);
    }
    DebugTrace("Set ⊿t[%f]", chosen);
    return true;
}
