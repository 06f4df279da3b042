/*
 * Gives names to the string table ids of the settings page: labels, combo items and messages.
 * Items of a combo have consecutive ids, so only the first is named and the item's index is added
 * to it.
 */
#pragma once
// String ids of the texts the settings page shows.

namespace varnex::ui::settings_ids {

inline constexpr int kInputType = 11000;
inline constexpr int kTempUnit = 11001;
inline constexpr int kTimeUnit = 11002;
inline constexpr int kP = 11003;
inline constexpr int kI = 11004;
inline constexpr int kD = 11005;
inline constexpr int kAlpha = 11006;
inline constexpr int kMvHigh = 11007;
inline constexpr int kMvLow = 11008;
inline constexpr int kRampUnit = 11009;
inline constexpr int kRampRise = 11010;
inline constexpr int kRampFall = 11011;
inline constexpr int kPidOnOff = 11012;
inline constexpr int kSt = 11013;
inline constexpr int kEventInputs = 11014;
inline constexpr int kModel = 11015;
inline constexpr int kComplete = 11016;
inline constexpr int kRead = 11017;
inline constexpr int kWrite = 11018;
// The ids skip 11019..11030, which SettingsRules.cpp uses for the range texts; it also uses
// 11037..11048 for the ramp rates.
inline constexpr int kSeconds = 11031;
inline constexpr int kPercent = 11032;
inline constexpr int kControlGroup = 11033;
inline constexpr int kFixedGroup = 11034;
inline constexpr int kControllerGroup = 11035;
inline constexpr int kExplanation1 = 11049;   // joined by blank lines
inline constexpr int kExplanation2 = 11050;
inline constexpr int kExplanation3 = 11051;

inline constexpr int kInputTypeFirst = 12000;   // 12000..12024: codes 0..24
// SettingsRules.cpp has the same number as kTempUnitBase, so the two must change together.
inline constexpr int kTempUnitFirst = 12026;    // "℃", "ﾟF"
inline constexpr int kTimeUnitFirst = 12028;    // "1", "0.1"
// Example: index 2, per hour, is 12030 + 2 = 12032, right before kFixedPid.
inline constexpr int kRampUnitFirst = 12030;    // "EU/s", "EU/min", "EU/h"
inline constexpr int kFixedPid = 12033;         // "PID"
inline constexpr int kFixedSt = 12034;          // "OFF"
inline constexpr int kFixedEvents = 12035;      // "NONE"

inline constexpr int kSaveFailed = 3005;
inline constexpr int kAskWrite = 13001;
inline constexpr int kAskRead = 13002;
inline constexpr int kUnwritable = 13007;

}  // namespace varnex::ui::settings_ids
