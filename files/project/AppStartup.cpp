/*
 * Runs the start-up steps as one function that returns early, with a reason, as soon as a step
 * rules out running. The language name from the configuration becomes an enum, which decides
 * between the built-in texts and a table beside the executable. That choice comes before the lock
 * step because the second-instance message is loaded from the texts then in use. The result is
 * filled along the way and its run flag turns true only after the last step, so an early return
 * leaves it false.
 */
#include "files/project/AppStartup.h"

#include "files/SettingFiles.h"
#include "files/project/FileOps.h"
#include "files/project/ProjectPaths.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace varnex::project {

UiLanguage LanguageFromName(const std::string& name) {
    if (name == "Japanese") return UiLanguage::Japanese;
    if (name == "English") return UiLanguage::English;
    if (name == "Chinese") return UiLanguage::Chinese;
    return UiLanguage::Unknown;
}

const char* LanguageTableName(UiLanguage language) {
    switch (language) {
    case UiLanguage::English: return "LanguageEN.txt";
    case UiLanguage::Chinese: return "LanguageCH.txt";
    default: return nullptr;
    }
}

StartupResult StartApplication(const std::vector<std::string>& arguments, IStartupMessages& messages,
                               varnex::CInstanceLock& lock) {
    return StartApplication(arguments, messages, lock, ExecutableFolder());
}

StartupResult StartApplication(const std::vector<std::string>& arguments, IStartupMessages& messages,
                               varnex::CInstanceLock& lock, const std::string& programFolder) {
    DebugTrace("START");
    StartupResult result;

    if (programFolder.empty())
        DebugTrace("[ERROR]実行モジュールのフルパス(%s)の取得に失敗した", "/proc/self/exe");
    else
        result.configRead = CElse().LoadFromPath(JoinPath(programFolder, CElse::kFileName));
    // An empty programFolder skips the load, so configRead keeps its false default and the start
    // goes on in Japanese, just as with an unreadable file.
    if (result.configRead) {
        result.language = GetSettingData()->GetLanguage();
    } else {
        messages.ShowMessage(3004, LoadString(3004));
        DebugTrace("[ERROR]言語情報が取り出せない");
        result.language = "Japanese";
    }

    const UiLanguage language = LanguageFromName(result.language);
    if (language == UiLanguage::Unknown) {
        DebugTrace("[ERROR]未知の言語(%s)が設定されています", result.language.c_str());
        result.reason = "unknown language '" + result.language + "' in Else.csv";
        return result;
    }
    if (language == UiLanguage::Japanese) {
        UseBuiltinLanguage();
    } else {
        if (programFolder.empty()) {
            DebugTrace("[ERROR]実行モジュールのフルパス(%s)の取得に失敗した", "/proc/self/exe");
            result.reason = "the program's own path is not available";
            return result;
        }
        // LanguageTableName cannot give nullptr here: Unknown has returned and Japanese took the
        // other branch, which leaves the two languages that have a table.
        const std::string table = JoinPath(programFolder, LanguageTableName(language));
        std::string error;
        if (!LoadLanguageTable(table, &error))
            DebugTrace("[ERROR]言語ファイル(%s)を読めない: %s", table.c_str(), error.c_str());
    }

    const std::string defaultFolder = DefaultFolder();
    if (!EnsureFolderPath(defaultFolder)) {
        DebugTrace("[ERROR]デフォルトフォルダ[%s]が作成できません", defaultFolder.c_str());
        result.reason = "the folder " + defaultFolder + " cannot be created";
        return result;
    }

    // Only Acquired leaves the switch and goes on. The lock object belongs to the caller, so the
    // lock can outlast this call.
    switch (lock.Acquire(InstanceLockPath(kInstanceName))) {
    case LockResult::Acquired:
        break;
    case LockResult::HeldElsewhere:
        messages.ShowMessage(3003, LoadString(3003));
        result.reason = "another instance is running";
        return result;
    case LockResult::Failed:
        DebugTrace("[ERROR]多重起動防止のロック(%s)が取れない", InstanceLockPath(kInstanceName).c_str());
        result.reason = "the lock file " + InstanceLockPath(kInstanceName) + " cannot be made";
        return result;
    }

    result.projectPath = ProjectPathFromArguments(arguments);
    result.run = true;
    DebugTrace("END");
    return result;
}

}  // namespace varnex::project
