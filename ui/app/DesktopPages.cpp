#include "ui/app/DesktopPages.h"

#include "comm/line/ControllerLine.h"
#include "ui/controls/ProgressShots.h"
#include "ui/pages/CreateModelDlg.h"
#include "ui/pages/ModelPageShots.h"
#include "ui/pages/PIDSimulationDlg.h"
#include "ui/pages/SettingsDlg.h"
#include "ui/pages/SettingsShots.h"
#include "ui/pages/SimPageShots.h"

namespace varnex::ui {

CPageFactory MakeDesktopPages(CControllerLine& line) {
    CPageFactory pages;
    pages.Set(project::kPageSettings, [&line](CPageHost& host, QWidget* parent) {
        return new CSettingsDlg(host, line, parent);
    });
    pages.Set(project::kPageModel, [](CPageHost& host, QWidget* parent) { return new CCreateModelDlg(host, parent); });
    pages.Set(project::kPageSimulation, [&line](CPageHost& host, QWidget* parent) {
        return new pages::CPIDSimulationDlg(host, line, parent);
    });
    return pages;
}

void AddDesktopShots(CShotRegistry& registry, CControllerLine& line) {
    AddShellShots(registry);
    AddSettingsShots(registry, line);
    AddProgressShots(registry);
    AddModelPageShots(registry);
    AddSimPageShots(registry);
}

}  // namespace varnex::ui
