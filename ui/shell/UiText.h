#pragma once
// Texts of the string table for widgets: every text the desktop shows is
// taken by its id here, in the current language.

#include <QString>

class QWidget;
class QAction;
class QComboBox;

namespace varnex::ui {

// The text of a string id in the current language.
QString UiText(int id);
// Sets a widget's text (button, label, line edit; otherwise its window
// title) from a string id and returns the text.
QString SetTextFromResource(QWidget* widget, int id);
// Adds the text of a string id as the last item of a combo box.
QString AddComboItemFromResource(QComboBox* combo, int id);

}  // namespace varnex::ui
