#pragma once
// The screenshot run (varnex --screenshot DIR [PROJECT.tcs]): every window
// and dialog of the program rendered offscreen in a fixed state and saved
// as DIR/<name>.png.
//
// A window joins the run with one entry in the registry (for a page, in
// ui/app/DesktopPages.cpp):
//
//   registry.Add("logging_graph_settings", [](ShotContext& c) {
//       CGraphSettingsDlg dialog(c.window);      // parent: the main window
//       return GrabWidget(dialog);               // a null image skips the shot
//   });
//
// Shots run in the order added, all on the one main window; a shot that
// changes the window (page, lock) puts it back.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace varnex::ui {

class CVarnexDlg;

struct ShotContext {
    CVarnexDlg& window;
};

using ShotMaker = std::function<QImage(ShotContext&)>;

class CShotRegistry {
public:
    void Add(std::string name, ShotMaker maker) { m_Shots.emplace_back(std::move(name), std::move(maker)); }
    const std::vector<std::pair<std::string, ShotMaker>>& Shots() const { return m_Shots; }

private:
    std::vector<std::pair<std::string, ShotMaker>> m_Shots;
};

// Shows the widget (offscreen), lets it lay out and paint, and returns what
// it shows.
QImage GrabWidget(QWidget& widget);

// The shell's windows: the main window on each page the gate lets the user
// enter ("main_settings", "main_logging", "main_model", "main_simulation"),
// locked by a logging run ("main_locked"), with each menu open
// ("menu_file", "menu_communication", "menu_help"), the port and version
// dialogs, the project file dialogs and the message boxes of the start-up
// and the project commands ("message_3000_save_changes", ...).
void AddShellShots(CShotRegistry& registry);

// Renders every shot into `dir` (created when missing). `written` gets the
// file names in order; false with `error` when a file cannot be written.
bool WriteShots(const CShotRegistry& registry, ShotContext& context, const QString& dir, QStringList& written,
                QString& error);

}  // namespace varnex::ui
