/*
 * Names the string numbers in blocks: 15000 and 16000 upwards for captions, labels and hints,
 * 18000 upwards for messages. The numbers must match the string table, so changing one here alone
 * makes the page show another text.
 */
#pragma once
// String ids of the texts the logging page and its graph settings dialog show.

namespace varnex::logpage::ids {

inline constexpr int kModelButton = 15000;       // "go to model creation"
inline constexpr int kGraphButton = 15001;
inline constexpr int kBrowse = 15002;
inline constexpr int kStart = 15003;
inline constexpr int kStop = 15004;
inline constexpr int kSkip = 15005;
inline constexpr int kStopControl = 15006;
inline constexpr int kGraphTitle = 15007;
inline constexpr int kLogFileLabel = 16000;
inline constexpr int kSetPointCaption = 16001;
inline constexpr int kUnitC = 16002;
inline constexpr int kUnitF = 16003;
// These four must stay consecutive and in the order of PhaseLabel, so that kPhaseAt plus a label
// gives its text: kLabelRising is 2, and 16004 + 2 = 16006. kNoLabel (-1) would land on kUnitF.
inline constexpr int kPhaseAt = 16004;           // the four phase labels, in order
inline constexpr int kPhaseStart = 16005;
inline constexpr int kPhaseRising = 16006;
inline constexpr int kPhaseEnd = 16007;
inline constexpr int kLogFileHint = 16008;
inline constexpr int kGraphPvAxis = 16009;
inline constexpr int kGraphMinimum = 16010;
inline constexpr int kGraphMaximum = 16011;
inline constexpr int kGraphRange = 16012;
inline constexpr int kGraphTick = 16013;
inline constexpr int kGraphLogInterval = 16014;
inline constexpr int kGraphPvRange = 16015;
inline constexpr int kGraphTickRange = 16016;
inline constexpr int kGraphLogRange = 16017;
inline constexpr int kTimeAxisCaption = 16018;

inline constexpr int kLogFileWrong = 18000;
inline constexpr int kModelDiffers = 18001;
inline constexpr int kCannotStop = 18002;
inline constexpr int kAskStart = 18003;
inline constexpr int kAskStop = 18004;

}  // namespace varnex::logpage::ids
