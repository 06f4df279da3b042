#pragma once
// The model page's windows in the screenshot run: its two dialogs. (The page
// itself is taken by the shell's "main_model" shot when the opened project
// reaches it; the progress window of a model run by "progress_model_run".)

namespace varnex::ui {

class CShotRegistry;

// "model_graph_settings", "model_condition_settings".
void AddModelPageShots(CShotRegistry& registry);

}  // namespace varnex::ui
