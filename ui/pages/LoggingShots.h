#pragma once
// The logging page's windows in the screenshot run: the page with a loaded
// log file, the graph settings dialog, and the page during a run on the
// virtual controller in each phase and after it.

#include "ui/shell/Screenshots.h"

namespace varnex::ui {

void AddLoggingShots(CShotRegistry& registry);

}  // namespace varnex::ui
