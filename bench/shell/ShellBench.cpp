// From start to the first painted main window, on Qt's offscreen platform:
// the start-up steps (configuration, language, default folder, single
// instance), the window with its tabs and settings page, shown and painted.
//   StartToFirstPaint: everything, the Qt application object included.
//   WindowToFirstPaint: the window alone, in a running application.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "store/Store.h"
#include "tuning/PageGate.h"
#include "ui/shell/VarnexApp.h"
#include "ui/shell/VarnexDlg.h"

namespace {

using namespace varnex;

class CSilentUi : public shell::IShellUi {
public:
    int ShowMessageBox(const std::string&, shell::MessageIcon, shell::MessageButtons) override {
        return project::kAnswerCancel;
    }
    int AskSaveAsPath(const std::string&, const std::string&, std::string&) override { return project::kAnswerCancel; }
    bool AskOpenPath(const std::string&, std::string&) override { return false; }
};

// Notes the first paint of the window.
class CPaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// A private documents, runtime and program folder (Else.csv in Japanese).
struct BenchFolders {
    QTemporaryDir root;
    std::string program;
    BenchFolders() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_DOCUMENTS_DIR", (root.path() + "/docs").toLocal8Bit().constData(), 1);
        ::setenv("XDG_RUNTIME_DIR", root.path().toLocal8Bit().constData(), 1);
        QDir().mkpath(root.path() + "/prog");
        QFile::copy(QStringLiteral(VARNEX_SOURCE_DIR "/files/project/Else.csv"), root.path() + "/prog/Else.csv");
        program = (root.path() + "/prog").toStdString();
    }
};

void ShowUntilPainted(ui::CVarnexDlg& window) {
    CPaintWatch watch;
    window.installEventFilter(&watch);
    window.show();
    while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
    window.removeEventFilter(&watch);
}

void StartToFirstPaint(benchmark::State& state) {
    BenchFolders folders;
    static char name[] = "shell_bench";
    char* argv[] = {name, nullptr};
    for (auto _ : state) {
        int argc = 1;
        QApplication app(argc, argv);
        CSilentUi ui;
        ui::CVarnexApp program(ui);
        if (!program.InitInstance({}, folders.program)) state.SkipWithError("start-up refused");
        {
            ui::CVarnexDlg window(ui, ui::ShellOptions());
            ShowUntilPainted(window);
        }
        program.ExitInstance();
        state.PauseTiming();
        DeleteProjectData();
        DeleteSettingData();
        tuning::GetPageGate().Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(StartToFirstPaint)->Unit(benchmark::kMillisecond);

void WindowToFirstPaint(benchmark::State& state) {
    BenchFolders folders;
    static char name[] = "shell_bench";
    char* argv[] = {name, nullptr};
    int argc = 1;
    QApplication app(argc, argv);
    CSilentUi ui;
    for (auto _ : state) {
        ui::CVarnexDlg window(ui, ui::ShellOptions());
        ShowUntilPainted(window);
    }
    DeleteProjectData();
    DeleteSettingData();
}
BENCHMARK(WindowToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
