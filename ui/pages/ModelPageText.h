/*
 * Names the string ids in three blocks: from 20000 for the page, from 21000 for the graph dialog
 * and from 22000 for the condition dialog.
 */
#pragma once
// String ids of the model-creation page and its two dialogs.

namespace varnex::modelpage::ids {

inline constexpr int kGoToSimulation = 20000;
inline constexpr int kGraphSettings = 20001;
inline constexpr int kConditionSettings = 20002;
inline constexpr int kCreateModel = 20003;
inline constexpr int kReset = 20004;
inline constexpr int kModelRange = 20005;
inline constexpr int kStartTime = 20006;
inline constexpr int kEndTime = 20007;
// The mean-error label has no constant here: MeanErrorLabelId picks 20009 or 20010 by temperature
// unit.
inline constexpr int kPermitted = 20011;
inline constexpr int kLegendPv = 20014;
inline constexpr int kLegendPvm = 20016;
inline constexpr int kLegendDifference = 20017;
inline constexpr int kLegendMv = 20018;

// Graph settings dialog.
inline constexpr int kGraphTitle = 21000;
inline constexpr int kMinimum = 21001;
inline constexpr int kMaximum = 21002;
inline constexpr int kSettingRange = 21003;
inline constexpr int kPvAxis = 21004;
inline constexpr int kTimeAxis = 21006;
inline constexpr int kPvAxisRange = 21007;
inline constexpr int kTimeAxisRange = 21009;

// Condition settings dialog.
inline constexpr int kConditionTitle = 22000;
inline constexpr int kInitialValue = 22001;
// The labels 22002/22003 and 22005/22006 on either side of this id depend on the temperature unit
// and come from OffsetLabelId and ErrLimitLabelId.
inline constexpr int kLagHigh = 22004;
inline constexpr int kOffsetDefault = 22007;
inline constexpr int kLagHighDefault = 22008;
inline constexpr int kErrLimitDefault = 22009;
inline constexpr int kOffsetRange = 22010;
inline constexpr int kLagHighRange = 22011;
inline constexpr int kErrLimitRange = 22012;

}  // namespace varnex::modelpage::ids
