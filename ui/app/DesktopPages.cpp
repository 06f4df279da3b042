/*
 * Picks the kind of controller line from the environment and hands one opened line to the page
 * makers and the screenshot makers. DesktopLineOptions only describes the line; its caller opens
 * it before MakeDesktopPages or AddDesktopShots can take it. The settings, logging and simulation
 * makers keep a reference to that line, while the model page is built without one.
 */
#include "ui/app/DesktopPages.h"

#include <cstdio>
#include <cstdlib>

#include "ui/controls/ProgressShots.h"
#include "ui/pages/CreateModelDlg.h"
#include "ui/pages/LoggingDlg.h"
#include "ui/pages/LoggingShots.h"
#include "ui/pages/ModelPageShots.h"
#include "ui/pages/PIDSimulationDlg.h"
#include "ui/pages/SettingsDlg.h"
#include "ui/pages/SettingsShots.h"
#include "ui/pages/SimPageShots.h"

namespace varnex::ui {

LineOptions DesktopLineOptions() {
    LineOptions options;
    const char* scale = std::getenv("VARNEX_VIRTUAL");
    // Unset and empty count the same: the default options go back without a message.
    if (scale == nullptr || *scale == '\0') return options;
    char* end = nullptr;
    const double factor = std::strtod(scale, &end);
    // strtod leaves `end` where it stopped reading: "60" ends at the terminator and is taken,
    // "60x" stops at the x and "fast" never leaves the start, so both are refused.
    if (end == scale || *end != '\0') {
        std::fprintf(stderr, "varnex: VARNEX_VIRTUAL=%s is not a time scale; using the serial port\n", scale);
        return options;
    }
    options.kind = LineOptions::Kind::kVirtualController;
    options.timeScale = factor;
    return options;
}

CPageFactory MakeDesktopPages(CControllerLine& line) {
    CPageFactory pages;
    pages.Set(project::kPageSettings, [&line](CPageHost& host, QWidget* parent) {
        return new CSettingsDlg(host, line, parent);
    });
    pages.Set(project::kPageLogging, [&line](CPageHost& host, QWidget* parent) {
        return new CLoggingDlg(host, LoggingLineOf(line), parent);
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
    AddLoggingShots(registry, line);
    AddModelPageShots(registry);
    AddSimPageShots(registry);
}

}  // namespace varnex::ui
