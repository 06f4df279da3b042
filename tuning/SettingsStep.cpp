/*
 * Runs the settings page's read, write and completion against the store and the controller line.
 * Read and write share one preparation and turn communication codes and exceptions into a result
 * with a message number, so nothing is thrown at the caller. For the progress window, Begin leaves
 * an action on one thread and GetProgress picks it up and performs it on another; the result is to
 * be read after that.
 */
#include "tuning/SettingsStep.h"

#include <cmath>
#include <memory>
#include <optional>

#include "files/SettingFiles.h"
#include "files/project/TabDlg.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"
#include "store/ValueTable.h"
#include "tuning/SettingsCheck.h"

namespace varnex::tuning {

namespace {

// Empties TC_Type and chooses the port; false (with the result set) when
// there is no port to use.
bool Prepare(CControllerLine& line, SettingsActionResult& result) {
    // ran is already true when no port can be chosen; messageId is then what makes Ok() false.
    result = SettingsActionResult{};
    result.ran = true;
    CSettingData& s = *GetSettingData();
    // Emptied first so that a failed identification cannot leave an earlier controller's model in
    // the result.
    s.SetTC_Type("");
    if (const int rc = line.SelectPort()) {
        result.code = rc;
        result.messageId = kMsgComError;
        return false;
    }
    return true;
}

}  // namespace

std::string SetPointRefusal(const std::string& name, double value, int sensorType, int tempUnit) {
    const bool decimal = IsDecimalType(sensorType);
    const int decimals = decimal ? 1 : 0;
    const std::optional<SetPointLimits> limits = GetSetPointLimits(sensorType, tempUnit);
    if (!limits) return "input type " + std::to_string(sensorType) + " has no set-point range";
    if (!IsSetPointInRange(sensorType, tempUnit, value))
        return name + " " + FormatFixed(value, decimals) + " lies outside " + FormatFixed(limits->low, decimals) +
               ".." + FormatFixed(limits->high, decimals) + " " + (tempUnit == 1 ? "degF" : "degC") +
               " of the controller's input type " + std::to_string(sensorType);
    const double scaled = decimal ? value * 10.0 : value;
    // The tolerance absorbs binary rounding of the product. With one decimal, 100.3 scales to
    // about 1003 and passes, while 100.25 scales to 1002.5, is 0.5 away from a whole number and is
    // refused.
    if (std::fabs(scaled - std::round(scaled)) >= 1e-6)
        return name + " must be " + (decimal ? "given to at most one decimal place" : "a whole number") +
               " for the controller's input type " + std::to_string(sensorType);
    return "";
}

SettingsActionResult ReadControllerSettings(CControllerLine& line) {
    SettingsActionResult result;
    try {
        if (!Prepare(line, result)) return result;
        {
            // The inner block destroys the service before the result is judged and stored.
            const std::unique_ptr<CComService> service = line.MakeService();
            result.code = service->LoadSettings(result.record);
        }
        result.model = GetSettingData()->GetTC_Type();
        if (result.code != 0) {
            result.messageId = MessageForComResult(result.code);
            return result;
        }
        if (!IsUsableControllerSetup(result.record)) {
            result.refusedSetup = true;
            result.messageId = kMsgUnusableSettings;
            return result;
        }
        // The return value can be dropped because `refused` carries the same news: messageId stays
        // 0, but Ok() turns false.
        StoreControllerSettings(result.record, result.refused);
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        result.code = -9999;
        result.messageId = kMsgComError;
    }
    return result;
}

SettingsActionResult WriteControllerSettings(CControllerLine& line) {
    SettingsActionResult result;
    try {
        if (!Prepare(line, result)) return result;
        {
            const std::unique_ptr<CComService> service = line.MakeService();
            result.code = service->SaveSettings();
        }
        result.model = GetSettingData()->GetTC_Type();
        result.messageId = MessageForComResult(result.code);
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        result.code = -9999;
        result.messageId = kMsgComError;
    }
    return result;
}

SettingsCompleteResult CompleteSettingsStep(CPageGate& gate) {
    SettingsCompleteResult result;
    const CSettingData& s = *GetSettingData();
    // Saving comes first, so a failed save leaves the logging PID and the gate as they were.
    if (!CSet().SaveData(s.GetWorkFolder(), s.GetProjectPrefix())) {
        DebugTrace("[ERROR] set.SaveData()");
        result.messageId = kMsgSaveFailed;
        return result;
    }
    result.saved = true;
    CompleteSettings();
    // The gate is only raised, so repeating this step in a project that is further on closes no
    // page.
    gate.RaiseHighestPage(project::kPageLogging);
    return result;
}

void CSettingsStep::Begin(CControllerLine& line, Action action) {
    // The line and the emptied result are set before the atomic store that publishes the action,
    // so the thread that takes the action sees both. The line is not owned and must outlive the
    // action.
    m_Line = &line;
    m_Result = SettingsActionResult{};
    m_Action.store(action);
}

int CSettingsStep::GetProgress() {
    // The exchange takes the action away as it reads it, so a repeated query returns 100 without
    // addressing the controller again.
    const int action = m_Action.exchange(kNone);
    if (action == kRead && m_Line != nullptr) m_Result = ReadControllerSettings(*m_Line);
    if (action == kWrite && m_Line != nullptr) m_Result = WriteControllerSettings(*m_Line);
    return kProgressDone;
}

}  // namespace varnex::tuning
