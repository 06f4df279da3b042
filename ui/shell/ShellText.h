#pragma once
// String ids of the texts the main window and its dialogs show. Every text
// comes from the string table (resources/StringTable.h) by one of these, so
// a language table replaces all of them.

namespace varnex::shell::ids {

inline constexpr int kAppName = 128;             // window title, message box titles
inline constexpr int kTabSettings = 129;         // tab texts, in page order
inline constexpr int kTabLogging = 130;
inline constexpr int kTabModel = 131;
inline constexpr int kTabSimulation = 132;
inline constexpr int kPortDialogTitle = 135;
inline constexpr int kVersionDialogTitle = 136;

inline constexpr int kAskSaveChanges = 3000;     // "%s.tcs" save changes?
inline constexpr int kVersionText = 3001;
inline constexpr int kVersionNotice = 3002;
inline constexpr int kSecondInstance = 3003;
inline constexpr int kOpenFailed = 3004;
inline constexpr int kSaveFailed = 3005;
inline constexpr int kAskReplace = 3006;

inline constexpr int kMenuFile = 3010;
inline constexpr int kMenuCommunication = 3011;
inline constexpr int kMenuHelp = 3012;
inline constexpr int kButtonOk = 3013;
inline constexpr int kButtonCancel = 3014;
inline constexpr int kButtonYes = 3015;
inline constexpr int kButtonNo = 3016;
inline constexpr int kManualFailed = 3017;       // "%s": the manual's full path
inline constexpr int kPagePending = 3018;        // placeholder of a page not built yet
inline constexpr int kSaveDialogTitle = 3019;
inline constexpr int kOpenDialogTitle = 3020;
inline constexpr int kDialogLookIn = 3021;
inline constexpr int kDialogFileName = 3022;
inline constexpr int kDialogFileType = 3023;
inline constexpr int kDialogSave = 3024;
inline constexpr int kDialogOpen = 3025;
inline constexpr int kDemoTitle = 3026;        // "%s": the window title in the demo

// Menu items carry the id of their command.
inline constexpr int kCmdNew = 32775;
inline constexpr int kCmdOpen = 32777;
inline constexpr int kCmdSave = 32779;
inline constexpr int kCmdSaveAs = 32781;
inline constexpr int kCmdPortSettings = 32785;
inline constexpr int kCmdManual = 32787;
inline constexpr int kCmdVersion = 32789;
inline constexpr int kCmdExit = 32790;

// Tab text of a page index 0..3.
constexpr int TabText(int page) { return kTabSettings + page; }

}  // namespace varnex::shell::ids
