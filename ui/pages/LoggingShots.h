#pragma once
// The logging page's windows in the screenshot run: the page with a loaded
// log file, the graph settings dialog, and the page during a run on the
// virtual controller in each phase and after it.

#include "comm/line/ControllerLine.h"
#include "ui/shell/Screenshots.h"

namespace varnex::ui {

// `line` is the line the window's logging page runs on; the run's pictures
// are taken only when it is the virtual controller.
void AddLoggingShots(CShotRegistry& registry, CControllerLine& line);

}  // namespace varnex::ui
