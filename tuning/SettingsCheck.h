#pragma once
// The settings page's handling of settings read from a controller: the
// check that refuses controllers this tool cannot tune (message 13005) and
// the storing of an accepted record into the store's settings.

#include <string>

#include "comm/ComCommand.h"
#include "tuning/StepMessages.h"

namespace varnex::tuning {

// True when the record passes the settings page's check: input type 0..24
// (no analog input), PID control, heating only, ST off, reverse action,
// event inputs 1 and 2 unassigned or not fitted, event inputs 3..6
// unassigned.
bool IsUsableControllerSetup(const SettingsRecord& record);

// Stores an accepted record as the settings page does after a read: the
// Set group (SP ramp values divided by 10 for an input type with one
// decimal), then MV_Change_Rate_Limit, Manual_Reset_Value and
// Control_Period where they lie within their ranges; LogFile is cleared.
// False, naming the first value the store refused in `refused`, when a
// value of the Set group lies outside what the tool handles.
bool StoreControllerSettings(const SettingsRecord& record, std::string& refused);

// The settings page's "settings complete": the controller's P, I and D
// become the logging conditions' PID (in effect unless a logging run
// replaces them).
void CompleteSettings();

}  // namespace varnex::tuning
