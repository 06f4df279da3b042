#pragma once
// The settings page in the screenshot run: the main window on the page
// after a read from the virtual controller ("settings_from_controller"),
// and the page's questions and messages ("settings_message_13002_ask_read",
// ...). The store is put back afterwards.

#include "ui/shell/Screenshots.h"

namespace varnex {
class CControllerLine;
}

namespace varnex::ui {

// `line` must be the virtual controller's line the window's pages use.
void AddSettingsShots(CShotRegistry& registry, CControllerLine& line);

}  // namespace varnex::ui
