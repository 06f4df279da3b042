#pragma once
// The simulation page's windows in the screenshot run: the page of an opened
// project with its three runs drawn, its zoom window on the approach to the
// target SP, and its condition and graph settings dialogs. (The page as it
// opens is taken by the shell's "main_simulation" shot.)

namespace varnex::ui {

class CShotRegistry;

// "simulation_three_runs", "simulation_expansion" (both only when the project
// reaches the simulation page), "simulation_condition_settings",
// "simulation_graph_settings".
void AddSimPageShots(CShotRegistry& registry);

}  // namespace varnex::ui
