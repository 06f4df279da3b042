#pragma once
// The page interface the project commands talk to. The desktop pages
// implement it; until a page exists as a window, CStorePageFiles writes the
// page's files from the store exactly as the page would.

#include <string>

namespace varnex::project {

// Why a page is being shown.
enum ActivationMode : int {
    kActivateStart = 0,        // start of the program or a new project
    kActivateOpened = 1,       // a project was opened
    kActivatePageRequest = 2,  // a page asked for the switch
    kActivateTabClicked = 3,   // the user clicked the tab
};

// Page indexes in workflow order.
enum PageIndex : int { kPageSettings = 0, kPageLogging = 1, kPageModel = 2, kPageSimulation = 3 };
inline constexpr int kPageCount = 4;

class ITabDlg {
public:
    virtual ~ITabDlg() = default;
    // Writes the page's project CSV files as '<workFolder>/<prefix>_<name>'.
    virtual bool SaveFiles(const std::string& workFolder, const std::string& prefix) = 0;
    virtual void Activate(int mode) = 0;
    virtual void Deactivate(int mode) = 0;
};

// The files a page writes, from the store:
//   settings:   Set.csv
//   logging:    Log_condition.csv; Log_data.csv too when the log did not come
//               from a run on a connected controller (TC_Type empty) and the
//               log holds a record (a live run's log is already in the folder)
//   model:      Model.csv, and only if that succeeded Data1/Data2/Data3.csv
//   simulation: Sim_condition.csv, Sim_data.csv
class CStorePageFiles : public ITabDlg {
public:
    explicit CStorePageFiles(int page) : m_Page(page) {}
    bool SaveFiles(const std::string& workFolder, const std::string& prefix) override;
    void Activate(int) override {}
    void Deactivate(int) override {}

private:
    int m_Page;
};

// The save operation of one page from the store (what CStorePageFiles does).
bool SavePageFiles(int page, const std::string& workFolder, const std::string& prefix);

}  // namespace varnex::project
