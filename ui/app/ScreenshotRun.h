#pragma once
// varnex --screenshot DIR [PROJECT.tcs]

namespace varnex::ui {

// Renders every window of the program into DIR without a display, with the
// project opened first when one is named. 0 on success; non-zero with a
// message on stderr when the arguments are wrong, the project cannot be
// opened or a file cannot be written.
int RunScreenshots(int argc, char** argv);

}  // namespace varnex::ui
