#pragma once
// String ids of the texts the simulation page and its dialogs show.

namespace varnex::pages::ids {

// Page
inline constexpr int kWriteSettings = 25000;      // button
inline constexpr int kColumnCurrent = 25001;
inline constexpr int kRecord = 25002;             // button and column head
inline constexpr int kColumnBase = 25003;
inline constexpr int kWaveform = 25004;
inline constexpr int kSettlingTime = 25005;
inline constexpr int kSPChangeTime = 25014;
inline constexpr int kAt = 25015;
inline constexpr int kLabelP = 25016;
inline constexpr int kLabelI = 25017;
inline constexpr int kLabelD = 25018;
inline constexpr int kLabelAlpha = 25019;
inline constexpr int kRunTitle = 25032;           // progress window of a run
inline constexpr int kRunText = 25033;
inline constexpr int kAtTitle = 25034;            // progress window of the AT
inline constexpr int kAtText = 25035;
inline constexpr int kLegendFirst = 25036;        // "PV", "SP", "MV", "PV1" ... "MV0"
inline constexpr int kZoomIn = 25045;             // tool tips of the zoom buttons
inline constexpr int kZoomOut = 25046;
inline constexpr int kExpansionTitle = 25047;
inline constexpr int kAskWrite = 13001;           // writing changes the controller: continue?
inline constexpr int kWriting = 13003;
inline constexpr int kAppName = 128;

// Buttons of the page shared with the model page
inline constexpr int kGraphSettings = 20001;
inline constexpr int kConditionSettings = 20002;

// Graph dialog
inline constexpr int kGraphTitle = 21000;
inline constexpr int kGraphMinimum = 21001;
inline constexpr int kGraphMaximum = 21002;
inline constexpr int kSettingRange = 21003;
inline constexpr int kGraphPV = 21004;
inline constexpr int kGraphMV = 21005;
inline constexpr int kGraphTime = 21006;

// Condition dialog
inline constexpr int kConditionTitle = 22000;
inline constexpr int kGroupMVLimit = 26001;
inline constexpr int kGroupSPRamp = 26002;
inline constexpr int kGroupStep = 26003;
inline constexpr int kGroupPower = 26004;
inline constexpr int kColumnRecorded = 26005;
inline constexpr int kMVUpper = 26006;
inline constexpr int kMVLower = 26007;
inline constexpr int kTimeUnit = 26008;
inline constexpr int kStepSize = 26021;
inline constexpr int kStepStart = 26022;
inline constexpr int kStepEnd = 26023;
inline constexpr int kEasySim = 26026;
inline constexpr int kHeaterCapacity = 26027;
inline constexpr int kHeaterFactor = 26028;
inline constexpr int kCapacityTimesFactor = 26029;

}  // namespace varnex::pages::ids
