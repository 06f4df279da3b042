#pragma once
// Shared by varnex-cli simulate, autotune and the tuning job: loads the files a simulation
// needs from a project folder (as written by "identify --out") into the store
// and prepares the current run the way the simulation page does when it
// arrives from the model page.
//
// Required: <prefix>_Model.csv (the model) and <prefix>_Data2.csv (its first
// PV). Read when present: Set.csv (controller settings: input type, I/D unit,
// PID, MV limits, ramps, change-rate limit, manual reset), Log_condition.csv
// (the PID in use while logging), Else.csv (model and AT constants) and
// Log_data.csv (the logged SP change, for the target SP).

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "files/project/ProjectPaths.h"
#include "simulation/Figures.h"
#include "store/Store.h"

namespace varnex::tuning {

inline bool IsProjectFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Loads the project files; false with a message in `error`.
inline bool LoadSimulationProject(const std::string& dir, const std::string& prefix, std::string& error) {
    std::string why;
    if (!project::IsUsableProjectPrefix(prefix, &why)) {
        error = "--prefix " + why;
        return false;
    }
    if (!IsProjectFolder(dir)) {
        error = "--project " + dir + " is not a folder";
        return false;
    }
    auto cannotRead = [&](const char* name) {
        error = "cannot read " + MakeProjectFilePath(dir, prefix, name);
        return false;
    };
    if (CSet::Exists(dir, prefix) && !CSet().LoadData(dir, prefix)) return cannotRead(CSet::kFileName);
    if (CElse::Exists(dir, prefix) && !CElse().LoadData(dir, prefix)) return cannotRead(CElse::kFileName);
    if (CLog_condition::Exists(dir, prefix) && !CLog_condition().LoadData(dir, prefix)) {
        return cannotRead(CLog_condition::kFileName);
    }
    if (!CModel::Exists(dir, prefix) || !CModel().LoadData(dir, prefix)) return cannotRead(CModel::kFileName);
    if (!CData2::Exists(dir, prefix) || !CData2().LoadData(dir, prefix)) return cannotRead(CData2::kFileName);
    if (CLog_Data::Exists(dir, prefix) && !CLog_Data().LoadData(dir, prefix)) return cannotRead(CLog_Data::kFileName);

    CProjectData& pd = *GetProjectData();
    if (!(pd.GetDelta_t() > 0.0)) {
        error = MakeProjectFilePath(dir, prefix, CModel::kFileName) + " holds no model (Delta_t 0)";
        return false;
    }
    if (pd.Data2().GetCount() < 1) {
        error = MakeProjectFilePath(dir, prefix, CData2::kFileName) + " holds no rows";
        return false;
    }
    // Model.csv does not carry the number of terms; coefficients past the
    // identified ones are 0, so every non-zero coefficient is taken in.
    const ModelCoefficients m = pd.GetModelCoefficients();
    int na = pd.GetInput_Num();
    int nb = pd.GetOutput_Num();
    for (int i = 0; i < 5; ++i) {
        if (m.A[static_cast<size_t>(i)] != 0.0) na = std::max(na, i + 1);
        if (m.B[static_cast<size_t>(i)] != 0.0) nb = std::max(nb, i + 1);
    }
    pd.SetInput_Num(na);
    pd.SetOutput_Num(nb);
    return true;
}

// The current run as the simulation page starts it after a new model: the
// controller's MV limits and ramps as conditions, the logged PID (else the
// controller's), SP0 the first SP of Data2, SP1 the logged SP change (else
// the last SP of Data2), SP change at 0 s.
inline void PrepareCurrentRun() {
    CProjectData& pd = *GetProjectData();
    const CSettingData& set = *GetSettingData();
    CSimRun& run = pd.NowRun();
    run.ResetConditions();
    run.SetMVUpperLimit(set.GetMV_Higher_Limit());
    run.SetMVLowerLimit(set.GetMV_Lower_Limit());
    run.SetSPRampTmUnit(static_cast<int>(set.GetSP_Ramp_Unit()));
    run.SetSPRampUpVal(set.GetSP_Ramp_Set());
    run.SetSPRampDownVal(set.GetSP_Ramp_Fall());

    run.ResetResult(set.GetP(), set.GetI(), set.GetD(), set.GetAlpha());
    SimResult r = run.GetResult();
    r.SimP = set.GetLogP();
    r.SimI = set.GetLogI();
    r.SimD = set.GetLogD();
    run.SetResult(r);   // refused (and the controller's PID kept) when nothing was logged

    const CSeriesTable& data2 = pd.Data2();
    r = run.GetResult();
    r.SP0 = data2.Rows()[0].SP;
    r.SP1 = data2.Rows()[data2.GetCount() - 1].SP;
    r.ChgSPTime = 0.0;
    run.SetResult(r);
    SetTargetSPFromLog(pd, set);
}

// End time of a run: the model page's time axis when set, else the span of Data2.
inline double DefaultEndTime() {
    const CSettingData& set = *GetSettingData();
    const CSeriesTable& data2 = GetProjectData()->Data2();
    const double axis = set.GetTime_Range_Max();
    if (axis >= 1.0 && axis <= 100000.0) return axis;
    return data2.Rows()[data2.GetCount() - 1].Time;
}

}  // namespace varnex::tuning
