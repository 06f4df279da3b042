#pragma once
// The one place where the desktop program learns its pages and their
// screenshots. A page's issue adds its maker here (see ui/shell/PageHost.h)
// and its windows to the screenshot run (ui/shell/Screenshots.h).

#include "ui/shell/PageHost.h"
#include "ui/shell/Screenshots.h"

#include "comm/line/ControllerLine.h"

namespace varnex::ui {

// The program's line to the controller: the serial port chosen in the port
// settings, else the cable's; with VARNEX_VIRTUAL=<time scale> in the
// environment the virtual controller in-process, its experiments running
// that many times faster than real time (a demonstration without a
// controller). A value that is not a number is reported on stderr and the
// serial port is used.
LineOptions DesktopLineOptions();

// The pages of the workflow; an index without a maker shows a placeholder.
// `line` is the program's line to the controller; it outlives the pages.
CPageFactory MakeDesktopPages(CControllerLine& line);

// Every screenshot of the program: the shell's, then the pages'. `line` is
// the line of the screenshot run (the virtual controller).
void AddDesktopShots(CShotRegistry& registry, CControllerLine& line);

}  // namespace varnex::ui
