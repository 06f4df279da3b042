#include "simulation/PlantModel.h"

#include <algorithm>

#include "store/DebugTrace.h"
#include "store/Store.h"

PlantModel PlantModelFromStore(const CProjectData& store) {
    PlantModel m;
    const ModelCoefficients coef = store.GetModelCoefficients();
    m.A = coef.A;
    m.B = coef.B;
    m.C = coef.C;
    m.Na = std::clamp(store.GetInput_Num(), 1, 5);
    m.Nb = std::clamp(store.GetOutput_Num(), 1, 5);
    const SimConditions& cond = store.NowRun().GetConditions();
    m.HeatFactor = cond.HeatVolumeChg;
    m.StepVal = cond.StepVal;
    return m;
}

bool CalcARMAModel(const PlantModel& model, long k, long m, std::span<double> pv, std::span<const double> mv,
                   bool disturbanceOn) {
    const long size = static_cast<long>(std::min(pv.size(), mv.size()));
    if (k < 0 || m < 0 || pv.empty() || mv.empty() || k >= size) {
        DebugTrace("[ERROR] Input Err! lDataCnt[%ld] lShiftCnt[%ld]", k, m);
        return false;
    }
    const double d = disturbanceOn ? model.StepVal : 0.0;
    double y = 0.0;
    for (int i = 1; i <= model.Na; ++i) {
        const long n = k - i;
        y += model.A[static_cast<size_t>(i - 1)] * pv[static_cast<size_t>(n >= 0 ? n : 0)];
    }
    for (int j = 1; j <= model.Nb; ++j) {
        const long n = k - m - j;
        y += model.B[static_cast<size_t>(j - 1)] * (model.HeatFactor * mv[static_cast<size_t>(n >= 0 ? n : 0)] + d);
    }
    y += model.C;
    pv[static_cast<size_t>(k)] = y;
    return true;
}
