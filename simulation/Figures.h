#pragma once
// Performance figures of a simulated run: settling time, MV integral or
// energy, overshoot; and the default target SP taken from the log.

#include "store/ValueTable.h"

class CProjectData;
class CSettingData;
class CSimRun;
struct SeriesRow;

// Settling time of n rows for the band [sp1 - stableRange, sp1 + stableRange]
// (edges inside): rows n-2 down to 1 are examined. 0 when every examined row
// is inside; Time + dt of the last row outside; not settled (-1.0) when row
// n-2 itself is outside or there are no rows.
struct FixTimeResult {
    bool Settled;
    float AdjustTime;   // -1.0 when not settled
};
FixTimeResult FixTimeOf(const SeriesRow* rows, long n, double sp1, double stableRange, double dt);

// Sum of MV over rows 0..n-2 times dt (%·s); with electricPower != 0 the
// energy in Wh: dt * sum * electricPower * heatFactor / 360000.
double MVTotalOf(const SeriesRow* rows, long n, double dt, int electricPower, double heatFactor);

// Highest PV of rows 0..n-2 (starting from 0.0) minus sp1.
double OverShootOf(const SeriesRow* rows, long n, double sp1);

// Settling time of one run (current, recorded or base), written into its
// result record with the rest unchanged; dt is the model's Delta_t.
bool CalcFixTime(CSimRun& run, double dt);
// The same with the model's Delta_t of the process-wide store.
bool CalcFixTime(CSimRun& run);

// MV integral / energy and overshoot of the current run, written into its
// result record (silently not stored when the store refuses the record).
void CalcMVTotalVal(CProjectData& store);
void CalcOverShoot(CProjectData& store);

// Bounds (in tenths for a one-decimal input type, else whole units, as the
// set-point range table keeps them) that a target SP from the log is limited
// to. Input types without a table entry get the widest range of the table.
varnex::SetPointLimits TargetSPBounds(int sensorType, int tempUnit);

// Sets SP1 of the current run to the first logged SP that differs from the
// first sample's, limited to the set-point range of the input type. Returns
// false (nothing changed) when the logged SP never changes or the store
// refuses the record.
bool SetTargetSPFromLog(CProjectData& store, const CSettingData& settings);
