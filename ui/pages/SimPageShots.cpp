/*
 * Registers four named screenshot callbacks, each of which builds its window and returns the
 * picture. The two that need the simulation page go through ShowSimulationPage, give an empty
 * image when it returns null, and otherwise switch back to the page that was current before. The
 * two settings shots just create their dialog over the main window and grab it, without changing
 * page.
 */
#include "ui/pages/SimPageShots.h"

#include <QCheckBox>

#include <algorithm>
#include <cmath>

#include "store/Store.h"
#include "ui/pages/PIDSimConditionSettingDlg.h"
#include "ui/pages/PIDSimExpansionDlg.h"
#include "ui/pages/PIDSimGraphSettingDlg.h"
#include "ui/pages/PIDSimulationDlg.h"
#include "ui/shell/Screenshots.h"
#include "ui/shell/VarnexDlg.h"

namespace varnex::ui {

namespace {

// The simulation page of the window, shown; null when the project does not
// reach it.
pages::CPIDSimulationDlg* ShowSimulationPage(ShotContext& c) {
    // The gate is asked before any switch, so a project that does not reach the page leaves the
    // window where it was.
    if (c.window.Gate().HighestPage() < project::kPageSimulation) return nullptr;
    if (c.window.CurrentPage() != project::kPageSimulation)
        c.window.SwitchPage(c.window.CurrentPage(), project::kPageSimulation, project::kActivateTabClicked);
    return qobject_cast<pages::CPIDSimulationDlg*>(c.window.PageAt(project::kPageSimulation));
}

}  // namespace

void AddSimPageShots(CShotRegistry& registry) {
    registry.Add("simulation_three_runs", [](ShotContext& c) {
        // Read before ShowSimulationPage, which changes the current page; afterwards the page to
        // return to would be lost.
        const int before = c.window.CurrentPage();
        pages::CPIDSimulationDlg* page = ShowSimulationPage(c);
        if (page == nullptr) return QImage();
        page->RecordedCheck()->setChecked(true);
        page->BaseCheck()->setChecked(true);
        // The grab has to come before the boxes are unticked and the page is left, because it
        // captures the window as it stands.
        QImage image = GrabWidget(c.window);
        page->RecordedCheck()->setChecked(false);
        page->BaseCheck()->setChecked(false);
        c.window.SwitchPage(project::kPageSimulation, before, project::kActivateTabClicked);
        return image;
    });
    registry.Add("simulation_expansion", [](ShotContext& c) {
        const int before = c.window.CurrentPage();
        if (ShowSimulationPage(c) == nullptr) return QImage();
        // The page can be left already here: the dialog gets its limits from the store and is
        // grabbed by itself.
        c.window.SwitchPage(project::kPageSimulation, before, project::kActivateTabClicked);
        // The first 60 % of the time axis, from 30 % of the SP step below the
        // target to 10 % above it.
        const CSettingData& s = *GetSettingData();
        const SimResult& r = GetProjectData()->NowRun().GetResult();
        // At least 1, so equal set points still give a window with some height. With SP0 = 25 and
        // SP1 = 100 the step is 75 and the PV window runs from 77.5 to 107.5.
        const double step = std::max(1.0, std::fabs(r.SP1 - r.SP0));
        const double t0 = s.GetGraphTimeMin();
        const double t1 = t0 + 0.6 * (s.GetGraphTimeMax() - t0);
        pages::CPIDSimExpansionDlg dialog(t0, t1, r.SP1 - 0.3 * step, r.SP1 + 0.1 * step, true, true, &c.window);
        return GrabWidget(dialog);
    });
    registry.Add("simulation_condition_settings", [](ShotContext& c) {
        pages::CPIDSimConditionSettingDlg dialog(&c.window);
        return GrabWidget(dialog);
    });
    registry.Add("simulation_graph_settings", [](ShotContext& c) {
        pages::CPIDSimGraphSettingDlg dialog(&c.window);
        return GrabWidget(dialog);
    });
}

}  // namespace varnex::ui
