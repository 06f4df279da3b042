/*
 * Builds a PlantModel from the store's coefficients and run conditions, and computes the simulated
 * process value one sample at a time. Each step writes pv[k] from earlier rows, so k has to
 * advance in order from the start of the run. Steps with a full history go through a table of
 * loops specialised by Na and Nb; the first samples take a general loop that substitutes row 0 for
 * missing history.
 */
#include "simulation/PlantModel.h"

#include <algorithm>
#include <array>
#include <utility>

#include "store/DebugTrace.h"
#include "store/Store.h"

PlantModel PlantModelFromStore(const CProjectData& store) {
    PlantModel m;
    const ModelCoefficients coef = store.GetModelCoefficients();
    m.A = coef.A;
    m.B = coef.B;
    m.C = coef.C;
    // An order of 0 becomes 1 and an order of 9 becomes 5.
    m.Na = std::clamp(store.GetInput_Num(), 1, 5);
    m.Nb = std::clamp(store.GetOutput_Num(), 1, 5);
    const SimConditions& cond = store.NowRun().GetConditions();
    m.HeatFactor = cond.HeatVolumeChg;
    m.StepVal = cond.StepVal;
    return m;
}

namespace {

// The sums with every index at 0 or above (no sample before the first is
// needed), for na and nb known at compile time: the same operations in the
// same order as the general loop below, without a bound test per term.
template <int Na, int Nb>
double ArmaUnclamped(const PlantModel& model, long k, long m, const double* pv, const double* mv, double d) {
    double y = 0.0;
    for (int i = 1; i <= Na; ++i) y += model.A[static_cast<size_t>(i - 1)] * pv[k - i];
    // The disturbance is added after the heat factor, so HeatFactor does not scale it. With k =
    // 10, m = 3 and j = 1 the term reads mv[6].
    for (int j = 1; j <= Nb; ++j) y += model.B[static_cast<size_t>(j - 1)] * (model.HeatFactor * mv[k - m - j] + d);
    return y;
}

using ArmaFn = double (*)(const PlantModel&, long, long, const double*, const double*, double);

template <int Na, int... Nb>
constexpr std::array<ArmaFn, 5> RowOf(std::integer_sequence<int, Nb...>) {
    // The pack runs 0 to 4, hence the + 1; orders (Na, Nb) end up at kArma[Na - 1][Nb - 1].
    return {&ArmaUnclamped<Na, Nb + 1>...};
}

constexpr std::array<std::array<ArmaFn, 5>, 5> kArma = {
    RowOf<1>(std::make_integer_sequence<int, 5>{}), RowOf<2>(std::make_integer_sequence<int, 5>{}),
    RowOf<3>(std::make_integer_sequence<int, 5>{}), RowOf<4>(std::make_integer_sequence<int, 5>{}),
    RowOf<5>(std::make_integer_sequence<int, 5>{})};

}  // namespace

bool CalcARMAModel(const PlantModel& model, long k, long m, std::span<double> pv, std::span<const double> mv,
                   bool disturbanceOn) {
    // The shorter table bounds k. The mv index k - m - j is always below k, because m is at least
    // 0 and j at least 1.
    const long size = static_cast<long>(std::min(pv.size(), mv.size()));
    if (k < 0 || m < 0 || pv.empty() || mv.empty() || k >= size) {
        DebugTrace("[ERROR] Input Err! lDataCnt[%ld] lShiftCnt[%ld]", k, m);
        return false;
    }
    const double d = disturbanceOn ? model.StepVal : 0.0;
    double y = 0.0;
    const bool orders = model.Na >= 1 && model.Na <= 5 && model.Nb >= 1 && model.Nb <= 5;
    // With Na = 2, Nb = 2 and m = 3 this holds from k = 5 on, where the oldest MV read is mv[0].
    if (orders && k - model.Na >= 0 && k - m - model.Nb >= 0) {
        // Past the first samples of a run (nearly every step).
        y = kArma[static_cast<size_t>(model.Na - 1)][static_cast<size_t>(model.Nb - 1)](model, k, m, pv.data(),
                                                                                          mv.data(), d);
    } else {
        for (int i = 1; i <= model.Na; ++i) {
            const long n = k - i;
            // At k = 0 every term reads pv[0] itself, so the caller must have put the starting
            // value there; the result then replaces it.
            y += model.A[static_cast<size_t>(i - 1)] * pv[static_cast<size_t>(n >= 0 ? n : 0)];
        }
        for (int j = 1; j <= model.Nb; ++j) {
            const long n = k - m - j;
            y += model.B[static_cast<size_t>(j - 1)] *
                 (model.HeatFactor * mv[static_cast<size_t>(n >= 0 ? n : 0)] + d);
        }
    }
    y += model.C;
    pv[static_cast<size_t>(k)] = y;
    return true;
}
