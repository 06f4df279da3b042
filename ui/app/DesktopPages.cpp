#include "ui/app/DesktopPages.h"

namespace varnex::ui {

CPageFactory MakeDesktopPages() {
    CPageFactory pages;
    // pages.Set(project::kPageSettings, [](CPageHost& host, QWidget* parent) { return new CSettingsDlg(host, parent); });
    return pages;
}

void AddDesktopShots(CShotRegistry& registry) {
    AddShellShots(registry);
}

}  // namespace varnex::ui
