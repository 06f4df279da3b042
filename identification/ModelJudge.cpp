/*
 * Turns the fitted coefficients in the project store into gain, model offset and time constant,
 * then into result codes in the work area. The coefficients and the mean error with its limit must
 * be stored beforehand. JudgeResultCodes works on the codes alone, so a caller can read the
 * outcome later without the model.
 */
#include "identification/ModelJudge.h"

#include "store/DebugTrace.h"

// An unstable model still returns true, because its code carries the verdict; false is kept for an
// offset out of range.
bool MdlCreateResJudge(CModelWork& work) {
    DebugTrace("MdlCreateResJudge START");
    CProjectData& pd = *GetProjectData();
    const ModelCoefficients m = pd.GetModelCoefficients();
    const int na = pd.GetInput_Num();
    const int nb = pd.GetOutput_Num();
    auto& codes = work.ResultCode();

    double sumA = 0.0;
    for (int i = 0; i < na; ++i) sumA += m.A[static_cast<size_t>(i)];
    if (sumA >= 1.0) {
        DebugTrace("[ERROR] SumAVal[%f]", sumA);
        codes[0] = "EMUnstable";
        work.SetFailure(ModelFailure::kUnstableModel);
        return true;
    }
    // At rest y = sumA*y + sumB*u + C, so y = (sumB*u + C) / (1 - sumA). With sumA 0.9, sumB 0.05
    // and C 2, the gain at u = 100 is 50 and the offset 20.
    double sumB = 0.0;
    for (int j = 0; j < nb; ++j) sumB += m.B[static_cast<size_t>(j)];
    const double denom = 1.0 - sumA;
    const double gain = (sumB == 0.0 || denom == 0.0) ? 0.0 : sumB * 100.0 / denom;
    pd.SetG(gain);
    DebugTrace("GainK[%f]", gain);

    // Steady-state PV at 0 % MV.
    const double offset = (m.C == 0.0 || denom == 0.0) ? 0.0 : m.C / denom;
    DebugTrace("offset[%f]", offset);
    if (offset < -300.0 || offset > 1000.0) {
        work.SetSoftError(ModelFailure::kOffsetOutOfRange);
        DebugTrace("[ERROR]Value=%.1f", offset);
        DebugTrace("[ERROR] Set offset[%f]", offset);
        return false;
    }
    pd.SetModelOffset(offset);

    // 63.2 % of the final value itself (not of the rise from the offset).
    const double goal = offset + gain;
    const double sp632 = 0.632 * goal;
    DebugTrace("GoalSP[%f] SP632[%f]", goal, sp632);

    // Response to MV = 100 % from sample 0 on, without dead time, starting at the offset.
    const double deltaT = pd.GetDelta_t();
    double* y = work.StepResponse();
    bool overrun = false;
    // Samples before 0 count as the offset, and the input as 100 throughout, hence the constant
    // 100*sumB. With na = 1 and the figures above, y runs 25, 29.5, ... and first reaches 0.632*70
    // = 44.24 at k = 6, so F is six periods.
    for (long k = 0; k < kSeriesCapacity; ++k) {
        double yk = 0.0;
        for (int i = 1; i <= na; ++i) yk += m.A[static_cast<size_t>(i - 1)] * (k - i >= 0 ? y[k - i] : offset);
        yk += 100.0 * sumB + m.C;
        y[k] = yk;
        if (yk >= sp632) {
            pd.SetF(deltaT * static_cast<double>(k));
            DebugTrace("Set FixNumT[%f]", pd.GetF());
            break;
        }
        if (static_cast<double>(k) * deltaT > 60000.0) {
            overrun = true;
            DebugTrace("[ERROR] OVER 60000");
            break;
        }
    }

    int slot = 0;
    if (gain <= work.Scope().StepHeight) codes[static_cast<size_t>(slot++)] = "WMGain";
    if (offset < 0.0) codes[static_cast<size_t>(slot++)] = "WMOffset";
    if (overrun) codes[static_cast<size_t>(slot++)] = "WMTconst";
    DebugTrace("dTmAveErr[%f] dErrAvePermitVal[%f]", pd.GetErr_Average(), pd.GetErr_Average_Limit());
    if (pd.GetErr_Average() > pd.GetErr_Average_Limit()) codes[static_cast<size_t>(slot++)] = "WMError";
    DebugTrace("MdlCreateResJudge END");
    return true;
}

// "WMGain", "WMOffset" and "WMTconst" leave the verdict untouched.
ModelVerdict JudgeResultCodes(const std::array<std::string, 5>& codes) {
    ModelVerdict v;
    for (const std::string& code : codes) {
        if (!code.empty() && code[0] == 'E') {
            v.error = true;
            if (code == "EMSoft") v.softError = true;
        }
        if (code == "WMError") v.warning = true;
    }
    return v;
}
