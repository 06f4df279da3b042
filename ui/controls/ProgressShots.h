#pragma once
// The progress window in the screenshot run: as the settings read shows it
// ("progress_read_settings": text only) and as the model run shows it
// ("progress_model_run": bar at 40 % and the abort button).

#include "ui/shell/Screenshots.h"

namespace varnex::ui {

void AddProgressShots(CShotRegistry& registry);

}  // namespace varnex::ui
