#pragma once
// The settings page's work without a window: reading the controller's
// settings (with the check that refuses controllers this tool cannot tune),
// writing them, and completing the settings step.
//
// How the settings page uses it (read; write is the same with BeginWrite):
//   on the UI thread, after the question 13002 was answered OK:
//       step.BeginRead(line);                  // the program's controller line
//       RunProgressWindow(kProgressReadSettings, step, this);   // ui/controls/ProgressRun.h
//       (the query runs the read on the progress thread and returns 100);
//   when the window has closed, on the UI thread:
//       const SettingsActionResult& r = step.LastResult();
//       r.messageId != 0: show that message (information icon); else refresh
//       the controls from the store (the record is stored).
//   settings complete (button):
//       SettingsCompleteResult c = CompleteSettingsStep();
//       c.messageId (3005) on failure; else ask the main window to switch to
//       the logging page (the gate is open up to it).
//
// The tuning job calls ReadControllerSettings and CompleteSettingsStep
// directly on its own thread.

#include <atomic>
#include <string>

#include "comm/ComCommand.h"
#include "comm/line/ControllerLine.h"
#include "tuning/PageGate.h"
#include "tuning/Progress.h"
#include "tuning/StepMessages.h"

namespace varnex::tuning {

struct SettingsActionResult {
    bool ran = false;        // the action was performed (not only prepared)
    int code = 0;            // communication result (0 success, see CComService)
    int messageId = 0;       // what the page shows: 13000, 13006, 18001, 13005; 0 none
    bool refusedSetup = false;   // read: the controller's set-up is refused (13005)
    std::string refused;     // read: the first value the store refused ("" none)
    SettingsRecord record;   // read: what the controller holds
    std::string model;       // the controller's model number (TC_Type) after the action
    bool Ok() const { return ran && messageId == 0 && refused.empty(); }
};

// Reads the controller's settings as the settings page's read does: TC_Type
// emptied (the controller is identified afresh), the port chosen, the
// settings read on a fresh service, the set-up checked (13005) and the
// accepted record stored (StoreControllerSettings: the Set group, the change
// rate limit, manual reset and control period where in range; LogFile
// cleared; project modified). A refused record stores nothing.
SettingsActionResult ReadControllerSettings(CControllerLine& line);

// Writes the store's Set group to the controller as the settings page's
// write does (TC_Type emptied first); `model` names the controller written.
SettingsActionResult WriteControllerSettings(CControllerLine& line);

struct SettingsCompleteResult {
    bool saved = false;   // Set.csv written
    int messageId = 0;    // 3005 when it could not be written
};

// "Settings complete": Set.csv into the store's work folder under its
// project prefix; only when that succeeded, the controller's P, I, D become
// the logging conditions' PID and the gate opens up to the logging page.
SettingsCompleteResult CompleteSettingsStep(CPageGate& gate = GetPageGate());

// Why an experiment's set point cannot go to the controller ("" when it can):
// outside the set-point range of the input type and unit, or finer than the
// controller carries (whole units, or tenths for an input type with one
// decimal). `name` opens the text ("the AT set point", "--sp-at").
std::string SetPointRefusal(const std::string& name, double value, int sensorType, int tempUnit);

// The settings page's progress query: runs the prepared read or write on the
// calling (progress) thread, once, and returns 100.
class CSettingsStep : public IProgress {
public:
    void BeginRead(CControllerLine& line) { Begin(line, kRead); }
    void BeginWrite(CControllerLine& line) { Begin(line, kWrite); }
    int GetProgress() override;
    // The result of the last action; read after the progress window closed.
    const SettingsActionResult& LastResult() const { return m_Result; }

private:
    enum Action { kNone, kRead, kWrite };
    void Begin(CControllerLine& line, Action action);

    CControllerLine* m_Line = nullptr;
    std::atomic<int> m_Action{kNone};
    SettingsActionResult m_Result;
};

}  // namespace varnex::tuning
