#pragma once
// Start-up of the program without a window: the application configuration
// (Else.csv beside the executable), the user-interface language, the default
// folder, the single-instance guard and the project path of the command line.
// The desktop program shows what `messages` is given and runs its main window
// only when the result says so.

#include <string>
#include <vector>

#include "platform/InstanceLock.h"

namespace varnex::project {

enum class UiLanguage { Japanese, English, Chinese, Unknown };

// "Japanese", "English", "Chinese" (exactly); anything else is Unknown.
UiLanguage LanguageFromName(const std::string& name);
// Language table beside the executable that replaces the built-in Japanese
// texts: "LanguageEN.txt", "LanguageCH.txt"; nullptr for Japanese.
const char* LanguageTableName(UiLanguage language);

class IStartupMessages {
public:
    virtual ~IStartupMessages() = default;
    // 3004 (configuration unreadable, error icon) and 3003 (second instance,
    // OK button); `text` is the string of the id.
    virtual void ShowMessage(int stringId, const std::string& text) = 0;
};

struct StartupResult {
    bool run = false;          // false: the program ends now
    std::string reason;        // why it ends (for a diagnostic line)
    bool configRead = false;   // Else.csv was read
    std::string language;      // language in use
    std::string projectPath;   // the command line's project path, "" for none
};

// Runs the start-up steps in order:
//  1. reads Else.csv from the executable's folder; failure: 3004, trace
//     "[ERROR]言語情報が取り出せない", Japanese;
//  2. language: Japanese keeps the built-in texts; English or Chinese load
//     their table (a table that cannot be loaded keeps the built-in texts,
//     traced: our choice); another name ends the program without a message;
//  3. creates the default folder (with missing parents); failure ends;
//  4. takes the single-instance lock; held elsewhere: 3003 and end; the lock
//     file cannot be made: end (two instances would wipe each other's work
//     folder);
//  5. the project path from `arguments` (without the program name).
// `lock` stays held for the life of the program. Else.csv and the language
// tables are looked for in `programFolder` ("" when the program's own path
// is not available).
StartupResult StartApplication(const std::vector<std::string>& arguments, IStartupMessages& messages,
                               varnex::CInstanceLock& lock, const std::string& programFolder);
// The same in the folder of the running executable.
StartupResult StartApplication(const std::vector<std::string>& arguments, IStartupMessages& messages,
                               varnex::CInstanceLock& lock);

// Name of the single-instance lock.
inline constexpr const char* kInstanceName = "Varnex.exe";

}  // namespace varnex::project
