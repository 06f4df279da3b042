#include "ui/pages/LoggingShots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "files/SettingFiles.h"
#include "store/Store.h"
#include "tuning/SettingsStep.h"
#include "tuning/PageGate.h"
#include "ui/pages/LoggingDlg.h"
#include "ui/pages/LoggingGraphSettingDlg.h"
#include "ui/shell/VarnexDlg.h"

namespace varnex::ui {

namespace {

// A step response logged from 23:40 to 00:10 (past midnight): settled at
// 100, the set point stepped to 150 at 23:45, a first-order rise with dead
// time; one sample a second, in the program's own log layout.
bool WriteSampleLog(const std::string& path) {
    std::ofstream out(path);
    out << "Date,Time,SP,PV,MV\n";
    const int start = 23 * 3600 + 40 * 60;
    for (int i = 0; i <= 1800; ++i) {
        const int t = start + i;
        const int step = 300;
        const double sp = i < step ? 100.0 : 150.0;
        const double since = i - step - 40.0;
        const double pv = since <= 0 ? 100.0 + 0.3 * std::sin(i * 0.05) : 100.0 + 50.0 * (1.0 - std::exp(-since / 220.0));
        const double mv = i < step ? 32.0 : std::max(35.0, 100.0 * std::exp(-(i - step) / 400.0));
        const int day = t / 86400;
        const int s = t % 86400;
        char line[96];
        std::snprintf(line, sizeof line, "2024/05/%02d,%02d:%02d:%02d.00,%.1f,%.1f,%.1f\n", 1 + day, s / 3600,
                      s / 60 % 60, s % 60, sp, pv, mv);
        out << line;
    }
    return static_cast<bool>(out);
}

// Shows the logging page (the gate opened for the shot), runs `shot`, puts
// the window and the gate back.
QImage OnLoggingPage(ShotContext& c, const std::function<QImage(CLoggingDlg&)>& shot) {
    CVarnexDlg& window = c.window;
    const int before = window.CurrentPage();
    const int highest = window.Gate().HighestPage();
    window.Gate().RaiseHighestPage(project::kPageLogging);
    window.SwitchPage(before, project::kPageLogging, project::kActivateTabClicked);
    auto* page = qobject_cast<CLoggingDlg*>(window.PageAt(project::kPageLogging));
    QImage image = page != nullptr ? shot(*page) : QImage();
    window.SwitchPage(project::kPageLogging, before, project::kActivateTabClicked);
    window.Gate().SetHighestPage(highest);
    return image;
}

// Processes events until `done` or `ms` of real time have passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the run's pictures change and put back: the store's Set and
// Log_condition groups (kept as their files in a folder of their own), the
// page shown and the gate.
struct RunShots {
    bool started = false;
    bool ended = false;
    int highest = 0;
    int before = 0;
    bool modified = false;
    std::unique_ptr<QTemporaryDir> kept;
    QMetaObject::Connection endedConnection;

    bool Keep() {
        kept = std::make_unique<QTemporaryDir>();
        modified = GetSettingData()->GetModified();
        const std::string folder = kept->path().toStdString();
        return kept->isValid() && CSet().SaveData(folder, "shot") && CLog_condition().SaveData(folder, "shot");
    }
    void PutBack() {
        const std::string folder = kept->path().toStdString();
        CSet().LoadData(folder, "shot");
        CLog_condition().LoadData(folder, "shot");
        GetSettingData()->SetModified(modified);
    }
};

constexpr int kPhaseWaitMs = 60000;

}  // namespace

void AddLoggingShots(CShotRegistry& registry, CControllerLine& line) {
    registry.Add("logging_log_file", [](ShotContext& c) {
        return OnLoggingPage(c, [&c](CLoggingDlg& page) {
            QTemporaryDir folder;
            const std::string path = (folder.path() + QStringLiteral("/oven_20240501.csv")).toStdString();
            if (!folder.isValid() || !WriteSampleLog(path)) return QImage();
            CSettingData& s = *GetSettingData();
            const float heightMin = s.GetHeightMin();
            const float heightMax = s.GetHeightMax();
            const int interval = s.GetTimeInterval();
            s.SetHeightMin(50.0f);
            s.SetHeightMax(200.0f);
            s.SetTimeInterval(10);
            page.Activate(project::kActivateTabClicked);
            page.SetLogFileChooser([&path](QWidget*, QString& chosen) {
                chosen = QString::fromStdString(path);
                return true;
            });
            page.OnBrowse();
            page.SetLogFileChooser(nullptr);
            QImage image = GrabWidget(c.window);
            s.SetHeightMin(heightMin);
            s.SetHeightMax(heightMax);
            s.SetTimeInterval(interval);
            GetProjectData()->LogData().Clear();
            s.SetLogFile(std::string());
            s.SetModified(false);
            return image;
        });
    });
    // A whole run on the virtual controller: the window in each phase and
    // after the end. The first picture starts the run, the last one puts
    // the window and the store back.
    auto run = std::make_shared<RunShots>();
    const auto page = [](ShotContext& c) {
        return qobject_cast<CLoggingDlg*>(c.window.PageAt(project::kPageLogging));
    };
    // Waits for `phase` and `afterMs` of real time more, then takes the window.
    const auto phaseShot = [run, page](ShotContext& c, int phase, int afterMs) {
        CLoggingDlg* p = page(c);
        if (!run->started || p == nullptr) return QImage();
        if (!WaitFor([&] { return p->LastPhase() >= phase || run->ended; }, kPhaseWaitMs) || run->ended)
            return QImage();
        WaitFor([] { return false; }, afterMs);
        p->OnTimer();
        return GrabWidget(c.window);
    };
    registry.Add("logging_run_at", [run, page, phaseShot, &line](ShotContext& c) {
        if (!line.IsVirtual() || !run->Keep()) return QImage();
        run->before = c.window.CurrentPage();
        run->highest = c.window.Gate().HighestPage();
        // The settings read from the controller as the settings page does,
        // the oven at room temperature whatever earlier pictures did with it.
        line.Virtual()->PlaceProcess(25.0, 0.0);
        if (!tuning::ReadControllerSettings(line).Ok()) {
            run->PutBack();
            run->kept.reset();
            return QImage();
        }
        CSettingData& s = *GetSettingData();
        s.SetHeightMin(0.0f);
        s.SetHeightMax(200.0f);
        s.SetTimeInterval(10);
        s.SetATDataFlg(true);
        s.SetStopControl(true);
        s.SetSP_AT(100.0);
        s.SetSP_Start(100.0);
        s.SetSP_Rising(150.0);
        c.window.Gate().RaiseHighestPage(project::kPageLogging);
        c.window.SwitchPage(run->before, project::kPageLogging, project::kActivateTabClicked);
        CLoggingDlg* p = page(c);
        if (p == nullptr) return QImage();
        run->endedConnection = QObject::connect(p, &CLoggingDlg::runEnded, [run] { run->ended = true; });
        run->started = p->StartRun();
        return phaseShot(c, 1, 400);
    });
    registry.Add("logging_run_start", [phaseShot](ShotContext& c) { return phaseShot(c, 2, 20); });
    registry.Add("logging_run_rising", [phaseShot](ShotContext& c) { return phaseShot(c, 3, 900); });
    registry.Add("logging_run_end", [run, page](ShotContext& c) {
        if (!run->kept) return QImage();
        if (run->started) WaitFor([&] { return run->ended; }, kPhaseWaitMs);
        CLoggingDlg* p = page(c);
        QImage image = run->ended && p != nullptr ? GrabWidget(c.window) : QImage();
        QObject::disconnect(run->endedConnection);
        run->PutBack();
        c.window.SwitchPage(project::kPageLogging, run->before, project::kActivateTabClicked);
        c.window.Gate().SetHighestPage(run->highest);
        return image;
    });
    registry.Add("logging_graph_settings", [](ShotContext& c) {
        const CSettingData& s = *GetSettingData();
        CLoggingGraphSettingDlg dialog({s.GetHeightMin(), s.GetHeightMax(), s.GetTimeInterval(), s.GetLogInterval()},
                                       &c.window);
        return GrabWidget(dialog);
    });
}

}  // namespace varnex::ui
