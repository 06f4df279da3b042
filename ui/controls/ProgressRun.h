#pragma once
// The calling order of the progress window in one call, and the settings of
// each of its callers.
//
//   // model run: the page has started its worker, which raises ModelProgress
//   const int result = RunProgressWindow(kProgressModelRun, *this, window(),
//                                        [] { GetProjectData()->SetModelRunFlg(false); });
//   ... join the worker; result == kProgressCancel: the run was aborted
//
//   // settings read: the query does the whole work and returns 100
//   RunProgressWindow(kProgressReadSettings, m_Step, window());
//
// The window is modal; the page's handlers that start work are still
// reached from the nested event loop by timers and queued signals, so a
// second run asked for while one is running is refused (kProgressBusy)
// without querying anything: one progress run at a time.

#include <functional>

#include "tuning/Progress.h"
#include "ui/controls/ProgressDlg.h"

class QWidget;

namespace varnex::ui {

struct ProgressWindowSpec {
    int titleId;     // string id of the caption
    int messageId;   // string id of the text line
    int textStyle;   // kTextLeft, kTextCentre, kTextRight
    bool showBar;
    bool allowAbort;
};

inline constexpr ProgressWindowSpec kProgressModelRun{20012, 20013, kTextLeft, true, true};
inline constexpr ProgressWindowSpec kProgressSimulationRun{25032, 25033, kTextLeft, true, true};
inline constexpr ProgressWindowSpec kProgressAtSimulation{25034, 25035, kTextCentre, false, true};
inline constexpr ProgressWindowSpec kProgressWriteSimSettings{128, 13003, kTextCentre, false, false};
inline constexpr ProgressWindowSpec kProgressReadSettings{128, 13004, kTextCentre, false, false};
inline constexpr ProgressWindowSpec kProgressWriteSettings{128, 13003, kTextCentre, false, false};

// Runs `progress` behind a modal window made from `spec` (texts from the
// string table): starts the progress thread, runs the window, and on abort
// calls `stopWorker` (clear the worker's run flag) and stops the thread;
// returns after the progress thread has ended, with kProgressOk,
// kProgressCancel or kProgressBusy. `parent` only places the window.
int RunProgressWindow(const ProgressWindowSpec& spec, tuning::IProgress& progress, QWidget* parent,
                      const std::function<void()>& stopWorker = {}, int showDelayMs = kProgressShowDelayMs);

}  // namespace varnex::ui
