/*
 * Registers the settings page's pictures for the screenshot run: the window after a read from the
 * virtual controller, and four message boxes. The page picture changes shared state, so
 * PageAfterRead saves the store, prepares the controller, reads, grabs the image and then restores
 * the store and the page shown before. The message pictures only build a box from a string id and
 * grab it.
 */
#include "ui/pages/SettingsShots.h"

#include <QMessageBox>
#include <QTemporaryDir>

#include <string>

#include "comm/Q7RCommandText.h"
#include "comm/line/ControllerLine.h"
#include "files/SettingFiles.h"
#include "resources/StringTable.h"
#include "store/Store.h"
#include "tuning/SettingsStep.h"
#include "ui/pages/SettingsDlg.h"
#include "ui/pages/SettingsText.h"
#include "ui/shell/QtShellUi.h"
#include "ui/shell/VarnexDlg.h"

namespace varnex::ui {

namespace {

// The controller of the picture: thermocouple K with one decimal, PID and
// ramps that differ from the defaults.
void SetUpController(emu::CVirtualController& c) {
    c.SetVariable(q7r::kSensorType, 6);
    // Variables are raw integers with an implied decimal point, so the numbers here are scaled: 62
    // stands for 6.2 and 950 for 95.0.
    c.SetVariable(q7r::kP, 62);              // 6.2
    c.SetVariable(q7r::kI, 88);
    c.SetVariable(q7r::kD, 22);
    c.SetVariable(q7r::kAlpha, 50);          // 0.50
    c.SetVariable(q7r::kMVHigherLimit, 950); // 95.0 %
    c.SetVariable(q7r::kSPRampSet, 15);      // 1.5 per minute
}

QImage PageAfterRead(CVarnexDlg& window, CControllerLine& line) {
    auto* page = qobject_cast<CSettingsDlg*>(window.PageAt(project::kPageSettings));
    // A null image is returned before anything in the store or controller has been touched.
    if (page == nullptr || line.Virtual() == nullptr) return QImage();
    // Keep the store as it was: Set.csv into a folder of its own and back.
    CSettingData& s = *GetSettingData();
    // QTemporaryDir deletes its folder when it goes out of scope, so it has to live until LoadData
    // below has read the file back.
    QTemporaryDir keep;
    const std::string folder = keep.path().toStdString();
    const std::string logFile = s.GetLogFile();
    const bool modified = s.GetModified();
    // Without a usable copy the read must not start, since the store could not be put back
    // afterwards.
    if (!keep.isValid() || !CSet().SaveData(folder, "shot")) return QImage();

    SetUpController(*line.Virtual());
    const tuning::SettingsActionResult result = tuning::ReadControllerSettings(line);
    QImage image;
    if (result.Ok()) {
        // The page shown before is remembered so that the window returns to it once the picture is
        // taken.
        const int before = window.CurrentPage();
        window.SwitchPage(before, project::kPageSettings, project::kActivateTabClicked);
        page->RefreshControls();
        image = GrabWidget(window);
        window.SwitchPage(project::kPageSettings, before, project::kActivateTabClicked);
    }
    // Runs after a failed read as well, in which case the image stays null. The log file and the
    // modified flag are set after the load, so the saved values win over whatever loading does to
    // them.
    CSet().LoadData(folder, "shot");
    s.SetLogFile(logFile);
    s.SetModified(modified);
    page->RefreshControls();
    return image;
}

QImage Message(CVarnexDlg& window, int id, shell::MessageIcon icon, shell::MessageButtons buttons) {
    auto box = MakeMessageBox(&window, LoadString(id), icon, buttons);
    return GrabWidget(*box);
}

}  // namespace

// The first lambda keeps a reference to line, so line must outlive the registry's use of that
// shot. The numbers in the shot names repeat the string ids, for example 13002 for kAskRead, and
// have to be kept in step by hand.
void AddSettingsShots(CShotRegistry& registry, CControllerLine& line) {
    using shell::MessageButtons;
    using shell::MessageIcon;
    registry.Add("settings_from_controller", [&line](ShotContext& c) { return PageAfterRead(c.window, line); });
    registry.Add("settings_message_13002_ask_read", [](ShotContext& c) {
        return Message(c.window, settings_ids::kAskRead, MessageIcon::Question, MessageButtons::OkCancel);
    });
    registry.Add("settings_message_13001_ask_write", [](ShotContext& c) {
        return Message(c.window, settings_ids::kAskWrite, MessageIcon::Question, MessageButtons::OkCancel);
    });
    registry.Add("settings_message_13005_refused", [](ShotContext& c) {
        return Message(c.window, tuning::kMsgUnusableSettings, MessageIcon::Information, MessageButtons::Ok);
    });
    registry.Add("settings_message_13007_unwritable", [](ShotContext& c) {
        return Message(c.window, settings_ids::kUnwritable, MessageIcon::Warning, MessageButtons::Ok);
    });
}

}  // namespace varnex::ui
