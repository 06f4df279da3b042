#pragma once
// Least-squares fit of the ARX model with a whole-sample input shift, its
// free-run error, the matrix inversion it uses, and the choice of the model
// sampling period.
//
// Model: y(k) = a1 y(k-1) + ... + a_na y(k-na) + b1 u(k-1-s) + ... + b_nb u(k-nb-s) + c
// with y = PV and u = MV of the work area's series, na = Input_Num and
// nb = Output_Num of the store.

#include <cstdint>

#include "identification/ModelWork.h"

// Inverts the n x n matrix `matrix` (row after row) in place by Gauss-Jordan
// elimination with partial pivoting. Refuses n > 11; fails when a pivot's
// magnitude is not above 1e-9 (the matrix is then left half reduced).
bool CalcMatrixInv(double* matrix, int n);

// Fits the model over the first `rowCount` rows of the work area's series
// with input shift `shift` (indexes before the first row use the first PV and
// `u0`), then runs it freely from the first PV and returns the mean absolute
// error in `aveErr`. With `errorOnly` false the free-run output of every row
// goes to `output` (rowCount doubles). A singular regression is no failure:
// the error is DBL_MAX and neither coefficients nor output are written.
// False only for invalid arguments (rowCount outside 1..60000, shift < 0,
// deltaTime <= 0, or no output array when one is wanted).
bool ARMAProcess(int32_t rowCount, int32_t shift, bool errorOnly, double& aveErr, double* output,
                 double deltaTime, double u0, ModelCoefficients& coefficients, CModelWork& work);

// As above; also tells how many leading output samples were written (0 for a
// singular regression, fewer than rowCount when the free run overflowed).
bool ARMAProcess(int32_t rowCount, int32_t shift, bool errorOnly, double& aveErr, double* output,
                 double deltaTime, double u0, ModelCoefficients& coefficients, CModelWork& work,
                 long& outputRows);

// Chooses the model sampling period Delta_t: Sampling_Width when it is not 0,
// otherwise the trial period (Data1 grid period times kdelta_t^i, capped at
// the largest period worth trying) with the smallest free-run error.
bool SetMdlInterval(CModelWork& work);
