#include "ui/app/ScreenshotRun.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "comm/line/ControllerLine.h"
#include "platform/Paths.h"
#include "ui/app/DesktopPages.h"
#include "ui/shell/VarnexApp.h"

namespace varnex::ui {

bool UsePrivateFolders(const QTemporaryDir& home) {
    if (!home.isValid()) return false;
    ::setenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toLocal8Bit().constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);
    return true;
}

int RunScreenshots(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: varnex --screenshot DIR [PROJECT.tcs]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const std::string projectPath = argc == 4 ? argv[3] : "";

    // No display needed; and a documents folder and lock of its own, so a
    // running program's work folder and its single-instance lock are never
    // touched.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    if (!UsePrivateFolders(home)) {
        std::fprintf(stderr, "varnex: no temporary folder\n");
        return 1;
    }

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    CUnattendedUi ui;
    CVarnexApp program(ui);
    const std::string programFolder = varnex::ExecutableFolder();
    if (!program.InitInstance(std::vector<std::string>(), programFolder)) {
        std::fprintf(stderr, "varnex: %s\n", program.Startup().reason.c_str());
        return 1;
    }
    // The virtual controller in-process: the pages read and write a
    // controller without any device.
    // Its experiment runs 500 times faster than real time, so the pictures
    // of a whole logging run take seconds.
    LineOptions lineOptions;
    lineOptions.kind = LineOptions::Kind::kVirtualController;
    lineOptions.timeScale = 500.0;
    std::string lineError;
    const std::unique_ptr<CControllerLine> line = CControllerLine::Open(lineOptions, &lineError);
    if (!line) {
        std::fprintf(stderr, "varnex: %s\n", lineError.c_str());
        return 1;
    }
    ShellOptions options;
    options.commandLinePath = projectPath;
    options.programFolder = programFolder;
    options.pages = MakeDesktopPages(*line);
    options.openDocument = [](const QString&) { return false; };
    CVarnexDlg window(ui, std::move(options));
    if (!projectPath.empty() && window.Session().GetState() == project::kStateNone) {
        std::fprintf(stderr, "varnex: the project %s cannot be opened\n", projectPath.c_str());
        return 3;
    }
    CShotRegistry registry;
    AddDesktopShots(registry, *line);
    ShotContext context{window};
    QStringList written;
    QString error;
    const bool ok = WriteShots(registry, context, dir, written, error);
    for (const QString& file : written) std::printf("%s\n", qPrintable(QDir(dir).filePath(file)));
    if (!ok) {
        std::fprintf(stderr, "varnex: %s\n", qPrintable(error));
        return 1;
    }
    window.Session().Close();
    return 0;
}

}  // namespace varnex::ui
