// varnex: the desktop program.
//   varnex [PROJECT.tcs]                 the main window, with the project open
//   varnex --demo [PROJECT.tcs]          the same on the virtual controller in-process
//   varnex --screenshot DIR [PROJECT]    every window as DIR/<name>.png
//   varnex --smoke-test PNG              the demo's window on the display, its picture

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/line/ControllerLine.h"
#include "platform/Paths.h"
#include "ui/app/DemoMode.h"
#include "ui/app/DesktopPages.h"
#include "ui/app/ScreenshotRun.h"
#include "ui/app/SmokeRun.h"
#include "ui/shell/QtShellUi.h"
#include "ui/shell/VarnexApp.h"

namespace {

constexpr const char* kUsage =
    "usage: varnex [PROJECT.tcs]\n"
    "       varnex --demo [PROJECT.tcs]\n"
    "       varnex --screenshot DIR [PROJECT.tcs]\n"
    "       varnex --smoke-test PNG\n"
    "\n"
    "  PROJECT.tcs    a project to open at start\n"
    "  --demo         the desktop on the virtual controller in-process (no device\n"
    "                 needed), its experiments 60 times faster than real time\n"
    "  --screenshot   every window and dialog as DIR/<name>.png, without a display\n"
    "  --smoke-test   shows the demo's window, takes its picture from the screen\n"
    "                 into PNG and ends (0 when the window was painted)\n"
    "\n"
    "Environment: VARNEX_VIRTUAL=N runs the demo's virtual controller at N times\n"
    "real time (also without --demo); VARNEX_PORTS=PATH[,PATH...] offers further\n"
    "devices under Port settings.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--screenshot") == 0) return varnex::ui::RunScreenshots(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--smoke-test") == 0) return varnex::ui::RunSmokeTest(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool demo = !arguments.empty() && arguments.front() == "--demo";
    if (demo) arguments.erase(arguments.begin());
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Qt takes the user's locale; numbers in files and traces keep '.'.
    std::setlocale(LC_NUMERIC, "C");

    varnex::ui::CQtShellUi ui;
    varnex::ui::CVarnexApp program(ui);
    const std::string programFolder = varnex::ExecutableFolder();
    if (!program.InitInstance(arguments, programFolder)) return 1;
    // The line to the controller: the serial port chosen in the port settings,
    // else the cable's; the virtual controller in the demo, or with
    // VARNEX_VIRTUAL=<time scale>.
    varnex::ui::ShellOptions options;
    options.programFolder = programFolder;
    std::string error;
    const std::unique_ptr<varnex::CControllerLine> line = varnex::ui::OpenProgramLine(demo, options, &error);
    if (!line) {
        std::fprintf(stderr, "varnex: %s\n", error.c_str());
        return 1;
    }
    options.pages = varnex::ui::MakeDesktopPages(*line);
    if (options.demo)
        std::fprintf(stderr, "varnex: demo on the %s, %g x real time\n", line->Description().c_str(),
                     line->TimeScale());
    return program.Run(std::move(options));
}
