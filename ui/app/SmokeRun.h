#pragma once
// varnex --smoke-test PNG: the demo's main window on the display it finds.

namespace varnex::ui {

// Starts the program as `varnex --demo` would, on the platform Qt chooses
// (a real X server when DISPLAY is set), shows the main window, waits until
// the window system has shown and painted it, takes the window's picture
// back from the screen into PNG and ends. Prints the platform and what the
// picture holds. 0 when the picture shows a painted window; 1 when the
// window never appeared, its picture is blank or cannot be written; 2 for
// wrong arguments. Runs on private folders (no project or lock of a running
// program is touched).
int RunSmokeTest(int argc, char** argv);

}  // namespace varnex::ui
