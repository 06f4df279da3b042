#pragma once
// Opening a project from the work folder: unpack its archive, reset the
// store and read the CSV files in workflow order; how far the files go
// decides the highest page the user may reach.

#include <string>

#include "files/project/ProjectUi.h"

namespace varnex::project {

// The store's project data back to its defaults: controller settings,
// logging conditions, model conditions, ranges and results with the log and
// Data1..Data3, the simulation runs and the chart ranges. The application
// configuration (Else.csv constants, language, serial line) stays.
void ResetProjectDataToDefaults();

// Expects '<workFolder>/<prefix>.tcs' (the caller copied the chosen file
// there). False when a text is empty or the archive cannot be unpacked (its
// files then leave the work folder again; the caller shows 3004). Otherwise
// true, with the highest page:
//   Set.csv           missing or bad: 3004, page 0, the prefix's files deleted
//   Log_condition.csv missing: page 0, files deleted; bad: 3004 first
//   Log_data.csv      missing or bad: page 1 (no message)
//   Model.csv, Data1  missing: page 1; bad: 3004, page 1
//   Data2, Data3, Sim_condition, Sim_data  missing: page 2; bad: 3004, page 2
//   all read: page 3
// At page 0 the logging-conditions reset flag is set. `messages` may be null.
bool LoadProject(const std::string& workFolder, const std::string& prefix, IProjectMessages* messages,
                 int& highestPage);

}  // namespace varnex::project
