#pragma once
// The one place where the desktop program learns its pages and their
// screenshots. A page's issue adds its maker here (see ui/shell/PageHost.h)
// and its windows to the screenshot run (ui/shell/Screenshots.h).

#include "ui/shell/PageHost.h"
#include "ui/shell/Screenshots.h"

namespace varnex::ui {

// The pages of the workflow; an index without a maker shows a placeholder.
CPageFactory MakeDesktopPages();

// Every screenshot of the program: the shell's, then the pages'.
void AddDesktopShots(CShotRegistry& registry);

}  // namespace varnex::ui
