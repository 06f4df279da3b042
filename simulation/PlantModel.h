#pragma once
// The identified process as the simulation sees it: the ARMA difference
// equation with dead time, y(k) = a1 y(k-1) + ... + a_na y(k-na)
// + b1 u(k-1-m) + ... + b_nb u(k-nb-m) + c, on the model's sample grid.

#include <array>
#include <span>

class CProjectData;

struct PlantModel {
    std::array<double, 5> A{};   // a1..a5
    std::array<double, 5> B{};   // b1..b5
    double C = 0.0;
    int Na = 2;                  // Input_Num: past-PV terms used, 2..5
    int Nb = 2;                  // Output_Num: past-MV terms used, 2..5
    double HeatFactor = 1.0;     // HeatVolumeChg: factor on the MV the process sees
    double StepVal = 0.0;        // step disturbance, % MV, added while it is on
};

// The model of the store with the heater factor and disturbance of the
// current run. Na and Nb are limited to 1..5 so that a bad value can never
// index past the coefficient arrays.
PlantModel PlantModelFromStore(const CProjectData& store);

// Computes pv[k] from the earlier samples: y = sum a_i Y(k-i)
// + sum b_j (G U(k-m-j) + d) + c, where Y(n) = pv[n] and U(n) = mv[n] for
// n >= 0 and pv[0], mv[0] for n < 0; d is StepVal while the disturbance is on.
// Refused (false, nothing written) for a negative index or shift, a missing
// table or an index outside the tables.
bool CalcARMAModel(const PlantModel& model, long lDataCnt, long lShiftCnt, std::span<double> pv,
                   std::span<const double> mv, bool disturbanceOn);
