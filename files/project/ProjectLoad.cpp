#include "files/project/ProjectLoad.h"

#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "files/project/ProjectArchive.h"
#include "files/project/ProjectPaths.h"
#include "files/project/WorkFolder.h"
#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace varnex::project {

void ResetProjectDataToDefaults() {
    CSettingData& s = *GetSettingData();
    CProjectData& p = *GetProjectData();
    s.ResetSettings();
    s.ResetLogCondition();
    s.ResetModelGraph();
    s.ResetSimGraph();
    s.ResetStoredRuns();   // after ResetSettings: the stored runs take P, I, D, Alpha from it
    p.ResetModelData();
    p.ResetDerivedModel();
    p.ResetCurrentRun();
    p.NowRun().ResetResult(s.GetP(), s.GetI(), s.GetD(), s.GetAlpha());
    // Model range: the create bounds first, so that the range setters accept 0.
    p.SetModel_Create_Start(0);
    p.SetModel_Create_End(0);
    p.SetModel_Create_Max(0);
    p.SetModel_Range_Start(0);
    p.SetModel_Range_End(0);
    p.SetErr_Average(0.0);
    // The simulation-only controller values that Set.csv carries.
    p.SetMV_Change_Rate_Limit(0.0f);
    p.SetManual_Reset_Value(50.0f);
    p.SetControl_Period(20);
}

namespace {

void ShowOpenError(IProjectMessages* messages) {
    if (messages != nullptr) messages->ShowError(3004, LoadString(3004));
}

// The settings or logging conditions are unusable: only the settings page
// stays reachable and the unpacked files go.
bool EndAtSettings(const std::string& workFolder, const std::string& prefix, int& highestPage) {
    highestPage = 0;
    GetSettingData()->SetLogConditionReset(true);
    DeleteProjectFiles(workFolder, prefix, true);
    return true;
}

}  // namespace

bool LoadProject(const std::string& workFolder, const std::string& prefix, IProjectMessages* messages,
                 int& highestPage) {
    DebugTrace("START");
    highestPage = 0;
    if (workFolder.empty() || !IsUsableProjectPrefix(prefix)) return false;
    std::string error;
    if (!UnpackProject(workFolder, prefix, &error, UnpackSync::WorkCopy)) {
        DebugTrace("[ERROR]プロジェクト(%s)を展開できない: %s", prefix.c_str(), error.c_str());
        DeleteProjectFiles(workFolder, prefix, true);
        return false;
    }
    ResetProjectDataToDefaults();
    GetSettingData()->SetLogConditionReset(false);

    // 1, 2: settings and logging conditions.
    if (!CSet::Exists(workFolder, prefix) || !CSet().LoadData(workFolder, prefix)) {
        ShowOpenError(messages);
        return EndAtSettings(workFolder, prefix, highestPage);
    }
    if (!CLog_condition::Exists(workFolder, prefix)) return EndAtSettings(workFolder, prefix, highestPage);
    if (!CLog_condition().LoadData(workFolder, prefix)) {
        ShowOpenError(messages);
        return EndAtSettings(workFolder, prefix, highestPage);
    }
    // 3: the log; a log that cannot be read only limits the pages.
    highestPage = 1;
    if (!CLog_Data::Exists(workFolder, prefix) || !CLog_Data().LoadData(workFolder, prefix)) return true;

    // 4..9: one step each; missing ends quietly, a bad file with 3004.
    struct Step {
        bool (*exists)(const std::string&, const std::string&);
        bool (*load)(const std::string&, const std::string&);
        int page;
    };
    static const Step steps[] = {
        {&CModel::Exists, [](const std::string& f, const std::string& p) { return CModel().LoadData(f, p); }, 1},
        {&CData1::Exists, [](const std::string& f, const std::string& p) { return CData1().LoadData(f, p); }, 1},
        {&CData2::Exists, [](const std::string& f, const std::string& p) { return CData2().LoadData(f, p); }, 2},
        {&CData3::Exists, [](const std::string& f, const std::string& p) { return CData3().LoadData(f, p); }, 2},
        {&CSim_condition::Exists,
         [](const std::string& f, const std::string& p) { return CSim_condition().LoadData(f, p); }, 2},
        {&CSim_data::Exists, [](const std::string& f, const std::string& p) { return CSim_data().LoadData(f, p); },
         2},
    };
    for (const Step& step : steps) {
        highestPage = step.page;
        if (!step.exists(workFolder, prefix)) return true;
        if (!step.load(workFolder, prefix)) {
            ShowOpenError(messages);
            return true;
        }
    }
    highestPage = 3;
    DebugTrace("END");
    return true;
}

}  // namespace varnex::project
