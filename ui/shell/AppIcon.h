#pragma once
// The program's icon, drawn in code (a thermometer over a step response),
// so no image file has to travel with the program.

#include <QIcon>

namespace varnex::ui {

QIcon AppIcon();

}  // namespace varnex::ui
