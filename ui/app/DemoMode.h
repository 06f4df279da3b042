#pragma once
// The demo: the real desktop on the virtual controller in-process, so that
// a new user can take the whole road without a controller or a cable.
// Only the line differs from the real program: its controller is virtual,
// its experiment clock runs kDemoTimeScale times faster than real time (a
// logging run with AT at 150, settling at 150 and a step to 200 on the
// default oven takes about a minute), the port dialog lists that
// controller as the port in use, and the window's title says it is a demo.
// Pages, store, work folder and project files are those of the program.

#include <memory>
#include <string>

#include "ui/shell/VarnexDlg.h"

#include "comm/line/ControllerLine.h"

namespace varnex::ui {

inline constexpr double kDemoTimeScale = 60.0;
// The name under which the port dialog lists the virtual controller.
inline constexpr const char* kDemoPortName = "virtual";

// What the demo's line is made of.
LineOptions DemoLineOptions();

// The demo's line: the virtual controller with the default oven, in-process,
// at kDemoTimeScale. Null, with the reason in `error`, when it cannot be made.
std::unique_ptr<CControllerLine> OpenDemoLine(std::string* error = nullptr);

// Makes `options` those of the demo on `line`: the demo title, and a port
// list that holds only the virtual controller, which becomes the store's
// chosen port (so the port dialog proposes it). Needs the store's settings
// object (after the start-up).
void UseDemoLine(ShellOptions& options, CControllerLine& line);

// The program's line as main() opens it: the demo's when `demo` (--demo),
// else DesktopLineOptions() (a serial port, or the virtual controller with
// VARNEX_VIRTUAL). A virtual controller always makes `options` those of the
// demo (UseDemoLine): nobody may take it for a controller on the cable.
// Null, with the reason in `error`, when the line cannot be made.
std::unique_ptr<CControllerLine> OpenProgramLine(bool demo, ShellOptions& options, std::string* error = nullptr);

}  // namespace varnex::ui
