#include "ui/pages/LoggingShots.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "store/Store.h"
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

}  // namespace

void AddLoggingShots(CShotRegistry& registry) {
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
    registry.Add("logging_graph_settings", [](ShotContext& c) {
        const CSettingData& s = *GetSettingData();
        CLoggingGraphSettingDlg dialog({s.GetHeightMin(), s.GetHeightMax(), s.GetTimeInterval(), s.GetLogInterval()},
                                       &c.window);
        return GrabWidget(dialog);
    });
}

}  // namespace varnex::ui
