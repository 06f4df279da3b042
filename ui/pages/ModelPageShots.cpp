/*
 * Hands the registry two callbacks that build their dialog on the stack, with the context's window
 * as parent, and grab it. The dialog is destroyed when its callback returns, so neither outlives
 * its own shot.
 */
#include "ui/pages/ModelPageShots.h"

#include "ui/pages/CreateModelConditionSettingDlg.h"
#include "ui/pages/CreateModelGraphSettingDlg.h"
#include "ui/shell/Screenshots.h"
#include "ui/shell/VarnexDlg.h"

namespace varnex::ui {

void AddModelPageShots(CShotRegistry& registry) {
    registry.Add("model_graph_settings", [](ShotContext& c) {
        CCreateModelGraphSettingDlg dialog(&c.window);
        return GrabWidget(dialog);
    });
    registry.Add("model_condition_settings", [](ShotContext& c) {
        CCreateModelConditionSettingDlg dialog(&c.window);
        return GrabWidget(dialog);
    });
}

}  // namespace varnex::ui
