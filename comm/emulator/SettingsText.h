#pragma once
// Initial controller settings from a text file (emulate --settings FILE).
//
// One setting a line: NAME VALUE, NAME=VALUE or NAME,VALUE; blank lines and
// lines starting with '#' are skipped. The names and units are those that
// `varnex-cli read-settings` prints, so its output can be fed back:
//   model TEXT; Sensor_Type, Temp_Unit, ID_TIME_UNIT, PID_OnOff, ST,
//   Standard_HeatCool, Direct_Reverse, EV1..EV6, Control_Period (whole);
//   P, MV_Higher_Limit, MV_Lower_Limit, MV_Change_Rate_Limit,
//   Manual_Reset_Value (one decimal); I, D (s: whole, or one decimal with
//   ID_TIME_UNIT 1); Alpha (two decimals); SP_Ramp_Set, SP_Ramp_Fall,
//   SP_Ramp_Unit (as on the line: tenths for a one-decimal input type);
//   EventInput1_Fitted (0/1), EventInput2_Fitted (0/2);
//   and SP, the set point in the display unit.

#include <string>
#include <string_view>

#include "comm/emulator/VirtualController.h"

namespace varnex::emu {

// Applies the settings of `text`. False with a reason naming the line for
// an unknown or repeated name, a value that is not a number, has more
// decimals than the controller holds or lies outside its range, or MV
// limits with the lower one not below the upper one; nothing is applied
// then (the whole text is first tried on a factory-fresh controller).
bool ApplySettingsText(CVirtualController& controller, std::string_view text, std::string& error);

}  // namespace varnex::emu
