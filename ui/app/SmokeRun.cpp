/*
 * Starts the desktop on the demo line, shows its window and judges from the screen's pixels
 * whether something was painted. The private folders are set before the program starts, the demo
 * options are completed before the window takes them, and the window is gone before the program
 * exits. The result is 2 for wrong arguments, 1 for a failed start or check, and 0 otherwise.
 */
#include "ui/app/SmokeRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "comm/line/ControllerLine.h"
#include "platform/Paths.h"
#include "ui/app/DemoMode.h"
#include "ui/app/DesktopPages.h"
#include "ui/app/ScreenshotRun.h"
#include "ui/shell/VarnexApp.h"

namespace varnex::ui {

namespace {

constexpr int kExposeLimitMs = 15000;   // a loaded machine may be slow to map a window
constexpr int kSettleMs = 500;          // painting after the first exposure

// Colour statistics of a picture taken from the screen.
struct PictureFacts {
    int colours = 0;          // distinct colours
    double commonShare = 1.0; // share of the most common colour
};

// Counts every pixel by colour. A null picture has no pixels, so it yields 0 colours and a share
// of 1.0, without a division by zero.
PictureFacts FactsOf(const QImage& picture) {
    // With 32 bits per pixel, a scan line can be read as an array of QRgb.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::unordered_map<QRgb, long> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The mask drops the top byte, which carries no colour in RGB32 and could otherwise split
        // one colour into several.
        for (int x = 0; x < image.width(); ++x) ++counts[line[x] & 0xFFFFFFu];
    }
    PictureFacts facts;
    facts.colours = static_cast<int>(counts.size());
    long most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    const long total = static_cast<long>(image.width()) * image.height();
    facts.commonShare = total > 0 ? double(most) / double(total) : 1.0;
    return facts;
}

// Runs the event loop for `ms` milliseconds.
void Pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int RunSmokeTest(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: varnex --smoke-test PNG\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir home;
    if (!UsePrivateFolders(home)) {
        std::fprintf(stderr, "varnex: no temporary folder\n");
        return 1;
    }
    // Qt sees only the program name, not this run's own arguments. QApplication keeps a reference
    // to the count, so the variable must live as long as `app`.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    CUnattendedUi ui;
    CVarnexApp program(ui);
    const std::string programFolder = varnex::ExecutableFolder();
    if (!program.InitInstance(std::vector<std::string>(), programFolder)) {
        std::fprintf(stderr, "varnex: %s\n", program.Startup().reason.c_str());
        return 1;
    }
    std::string lineError;
    const std::unique_ptr<CControllerLine> line = OpenDemoLine(&lineError);
    if (!line) {
        std::fprintf(stderr, "varnex: %s\n", lineError.c_str());
        return 1;
    }
    ShellOptions options;
    options.programFolder = programFolder;
    options.pages = MakeDesktopPages(*line);
    options.openDocument = [](const QString&) { return false; };
    // Needs the store's settings, hence after InitInstance, and must come before `options` is
    // moved into the window.
    UseDemoLine(options, *line);
    int rc = 0;
    {
        CVarnexDlg window(ui, std::move(options));
        window.show();
        QElapsedTimer waited;
        waited.start();
        // The native handle is null until the window is created, so it is tested first; events
        // must keep running or the exposure would never arrive.
        while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
            if (waited.elapsed() > kExposeLimitMs) {
                std::fprintf(stderr, "varnex: the window was not shown within %d ms\n", kExposeLimitMs);
                return 1;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        Pump(kSettleMs);
        // From the screen, not from the widgets: what the window system shows.
        QScreen* screen = window.screen();
        const QImage picture = screen != nullptr ? screen->grabWindow(window.winId()).toImage() : QImage();
        const PictureFacts facts = FactsOf(picture);
        std::printf("window %dx%d, title %s\n", window.width(), window.height(), qPrintable(window.windowTitle()));
        std::printf("picture %dx%d, %d colours, most common %.0f %%\n", picture.width(), picture.height(),
                    facts.colours, facts.commonShare * 100.0);
        // Half the size is enough: a 1200x800 window needs a picture of at least 600x400.
        if (picture.isNull() || picture.width() < window.width() / 2 || picture.height() < window.height() / 2) {
            std::fprintf(stderr, "varnex: no picture of the window from the screen\n");
            rc = 1;
        } else if (facts.colours < 8 || facts.commonShare > 0.98) {
            // Either sign suffices. In a 1000x800 picture, 790000 pixels of one colour make 98.75
            // %, which counts as blank however many other colours there are.
            std::fprintf(stderr, "varnex: the window's picture is blank\n");
            rc = 1;
        }
        // A picture judged blank is still written, so that it can be looked at; `rc` keeps the
        // failure.
        if (!picture.isNull() && !picture.save(out, "PNG")) {
            std::fprintf(stderr, "varnex: cannot write %s\n", qPrintable(out));
            rc = 1;
        }
        window.Session().Close();
    }
    program.ExitInstance();
    return rc;
}

}  // namespace varnex::ui
