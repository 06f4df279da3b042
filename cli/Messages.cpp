/*
 * Selects the text language from the settings store and formats string-table texts for the
 * terminal. UseConfiguredLanguage should run after the settings are read and before texts are
 * fetched, because TableText uses whatever table is current. SafetyWarning builds on TableText.
 */
#include "cli/Messages.h"

#include "files/project/AppStartup.h"
#include "logging/LoggingTypes.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "store/Store.h"

namespace varnex::cli {

bool UseConfiguredLanguage(std::string* error) {
    const std::string& name = GetSettingData()->GetLanguage();
    const project::UiLanguage language = project::LanguageFromName(name);
    if (language == project::UiLanguage::Unknown) {
        if (error != nullptr) *error = "unknown language '" + name + "' in Else.csv";
        return false;
    }
    // The built-in texts need no file, so this case works even when the program's folder is
    // unknown.
    if (language == project::UiLanguage::Japanese) {
        UseBuiltinLanguage();
        return true;
    }
    const std::string folder = ExecutableFolder();
    if (folder.empty()) {
        if (error != nullptr) *error = "the program's own folder is not known";
        return false;
    }
    return LoadLanguageTable(JoinPath(folder, project::LanguageTableName(language)), error);
}

std::string TableText(int id, const std::string& indent) {
    std::string out;
    for (char c : LoadString(id)) {
        out.push_back(c);
        // Only lines after a break are indented; the caller places the first. With four spaces,
        // "A\nB" becomes "A\n    B".
        if (c == '\n') out += indent;
    }
    return out;
}

std::string SafetyWarning(int id) {
    const char* english = nullptr;
    switch (id) {
        case kMsgCannotStopController:
            english = "THE CONTROLLER COULD NOT BE SWITCHED TO STOP: switch the heater power off";
            break;
        case kMsgCommunicationError:
            english = "communication failed while leaving the controller safe: check that its AT is off and "
                      "write enable is as before";
            break;
        default:
            return "";
    }
    // The English line does not depend on the loaded table, so it appears in any language. The
    // first table line gets its indent here, the rest from TableText.
    return std::string(english) + "\n    " + TableText(id, "    ");
}

}  // namespace varnex::cli
