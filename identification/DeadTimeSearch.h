#pragma once
// Dead-time search: the dead time L is applied as a whole-sample shift of MV
// plus a linearly interpolated fraction of a sample (TmDivNum sub-steps per
// model sample). Upward (BackSrch) and downward (FrontSrch) candidate series
// around the best L so far are fitted until the best L stays put.

#include <cstdint>
#include <vector>

#include "identification/ModelWork.h"

// Whole-sample shift s and sub-step index f (0 <= f < divisions) of a dead
// time: MV delayed by L is entry f of row k - s.
struct DeadTimeShift {
    int32_t shift = 0;
    int32_t fraction = 0;
};
DeadTimeShift ComputeShift(double deadTime, double deltaT, int divisions);

// The MV interpolation table of the Data2 series: for row i, entry f is
// MV(i) + (MV(i+1) - MV(i)) * f / divisions; for the last row every entry is
// MV(i). Entries are computed on demand with exactly that arithmetic, so the
// table costs one MV column instead of rows x divisions doubles.
class CMvInterpolation {
public:
    CMvInterpolation(const SeriesRow* rows, long count, int divisions);
    double Entry(long row, int fraction) const;
    long Rows() const { return static_cast<long>(m_MV.size()); }
    int Divisions() const { return m_Divisions; }

private:
    std::vector<double> m_MV;
    int m_Divisions;
};

// Searches the dead time over the Data2 series; stores D, the model
// coefficients and Err_Average, and builds Data3 (Data2 with the model
// output as PV and the delayed MV).
bool SrchUselessTm(CModelWork& work);

// One upward series of candidates from `startDeadTime` (L0, L0 + 1, 2, 4, ...
// sub-steps with SearchCoef 2), at most 100.
bool BackSrch(CModelWork& work, const CMvInterpolation& table, CCandidateTable& candidates, int32_t& count,
              double startDeadTime);

// One downward series (L0, L0 - 1, L0 - 2 sub-steps with SearchCoef 2), at most 100.
bool FrontSrch(CModelWork& work, const CMvInterpolation& table, CCandidateTable& candidates, int32_t& count,
               double startDeadTime);
