/*
 * Routes a page index to the CSV writers for that page and joins their results into one bool.
 * CStorePageFiles::SaveFiles hands its stored index to SavePageFiles, which builds short-lived
 * writer objects, so no state is carried from one save to the next.
 */
#include "files/project/TabDlg.h"

#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace varnex::project {

bool SavePageFiles(int page, const std::string& workFolder, const std::string& prefix) {
    switch (page) {
    case kPageSettings:
        if (!CSet().SaveData(workFolder, prefix)) {
            DebugTrace("[ERROR] set.SaveData()");
            return false;
        }
        return true;
    case kPageLogging:
        if (!CLog_condition().SaveData(workFolder, prefix)) {
            DebugTrace("[ERROR] logCondition.SaveData()");
            return false;
        }
        // A live run's log or an empty log skips the write and still counts as success.
        if (GetSettingData()->GetTC_Type().empty() && GetProjectData()->LogData().GetCount() >= 1 &&
            !CLog_Data().SaveData(workFolder, prefix)) {
            DebugTrace("[ERROR] logData.SaveData()");
            return false;
        }
        return true;
    case kPageModel:
        // The first writer to fail ends the chain; files written before it stay in the folder.
        return CModel().SaveData(workFolder, prefix) && CData1().SaveData(workFolder, prefix) &&
               CData2().SaveData(workFolder, prefix) && CData3().SaveData(workFolder, prefix);
    case kPageSimulation:
        return CSim_condition().SaveData(workFolder, prefix) && CSim_data().SaveData(workFolder, prefix);
    default:
        return false;
    }
}

bool CStorePageFiles::SaveFiles(const std::string& workFolder, const std::string& prefix) {
    return SavePageFiles(m_Page, workFolder, prefix);
}

}  // namespace varnex::project
