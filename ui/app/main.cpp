// varnex: the desktop program.
//   varnex [PROJECT.tcs]                 the main window, with the project open
//   varnex --screenshot DIR [PROJECT]    every window as DIR/<name>.png

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/line/ControllerLine.h"
#include "platform/Paths.h"
#include "ui/app/DesktopPages.h"
#include "ui/app/ScreenshotRun.h"
#include "ui/shell/QtShellUi.h"
#include "ui/shell/VarnexApp.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--screenshot") == 0) return varnex::ui::RunScreenshots(argc, argv);

    std::vector<std::string> arguments(argv + 1, argv + argc);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Qt takes the user's locale; numbers in files and traces keep '.'.
    std::setlocale(LC_NUMERIC, "C");

    varnex::ui::CQtShellUi ui;
    varnex::ui::CVarnexApp program(ui);
    const std::string programFolder = varnex::ExecutableFolder();
    if (!program.InitInstance(arguments, programFolder)) return 1;
    // The line to the controller: the serial port chosen in the port settings,
    // else the cable's (or the virtual controller, see DesktopLineOptions).
    std::string error;
    const std::unique_ptr<varnex::CControllerLine> line =
        varnex::CControllerLine::Open(varnex::ui::DesktopLineOptions(), &error);
    if (!line) {
        std::fprintf(stderr, "varnex: %s\n", error.c_str());
        return 1;
    }
    varnex::ui::ShellOptions options;
    options.programFolder = programFolder;
    options.pages = varnex::ui::MakeDesktopPages(*line);
    return program.Run(std::move(options));
}
