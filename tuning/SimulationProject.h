#pragma once
// Shared by varnex-cli simulate and autotune: loads the files a simulation
// needs from a project folder (as written by "identify --out") into the
// store; the current run is then prepared by the simulation step
// (PrepareFreshCurrentRun, tuning/SimulationStep.h), as the tuning job does.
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
#include "tuning/SimulationStep.h"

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

// End time of a run: the model page's time axis when set, else the span of Data2.
inline double DefaultEndTime() {
    const CSettingData& set = *GetSettingData();
    const CSeriesTable& data2 = GetProjectData()->Data2();
    const double axis = set.GetTime_Range_Max();
    if (axis >= 1.0 && axis <= 100000.0) return axis;
    return data2.Rows()[data2.GetCount() - 1].Time;
}

}  // namespace varnex::tuning
