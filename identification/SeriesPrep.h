#pragma once
// Preparation of the logged step response for the model fit: resampling of
// the log onto a uniform grid (Data1), the step time, the automatic model
// range, the search limits, the moving average and the resampling at the
// model sampling period.
//
// Every function returns false on failure after putting "EMSoft" into slot 0
// of the work area's result codes and tracing the cause.

#include <cstdint>
#include <string_view>

#include "identification/ModelWork.h"

// Seconds of a log time text "hh:mm:ss.ss" (hours may run past 23); the date
// is not used.
double LogTimeSeconds(std::string_view text);

// Grid period for a mean logging interval: the interval cut to one
// significant digit with a single-precision power of ten (0.5 -> 0.4).
double GridPeriod(double meanInterval);

// Log series -> Data1 on a uniform grid from 0 s; sets DeltaT and TotalTime.
bool ReSample1(CModelWork& work);

// Step time: the first set-point change, or the MV rising from 0.
bool GetTsp(CModelWork& work, double& tsp, int32_t& tspIndex);

// Rise time of PV between the Tr and 1 - Tr levels of its swing, over the
// Data1 rows max(tspIndex, firstIndex) .. endIndex - 1.
bool GetRiseTime(int32_t tspIndex, int32_t firstIndex, int32_t endIndex, CModelWork& work, double& tr);

// Automatic model range from the rise time (Model_Range_Start/End both 0).
bool SetAutoModelScope(int32_t tspIndex, CModelWork& work, double tsp);

// Maps the model range (seconds) onto Data1 indexes. `userRange`: the range
// was given by the user, so Model_Create_Max is derived from it first.
bool SelectModelRange(CModelWork& work, bool userRange);

// Largest dead time (Lmax) and sampling period (DeltaTMax) worth trying.
bool SetUselessMaxTime(int32_t tspIndex, double tsp, CModelWork& work);

// Centred moving average of PV and MV over the model range into `buffer`
// (Count rows, zeroed by the caller), window 2 x period + 1 seconds.
bool RunMoveAverage(CModelWork& work, float period, SeriesRow* buffer);

// Resamples `rowCount` buffer rows at `period` into the work area's series.
bool ReSample2(float period, int32_t rowCount, const SeriesRow* buffer, CModelWork& work);
