/*
 * Looks up a string id and hands the text to a widget, returning it so the caller need not look it
 * up twice.
 */
#include "ui/shell/UiText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "resources/StringTable.h"

namespace varnex::ui {

QString UiText(int id) { return QString::fromStdString(varnex::LoadString(id)); }

QString SetTextFromResource(QWidget* widget, int id) {
    const QString text = UiText(id);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (widget != nullptr) {
        // Dialogs and windows match none of the casts and end here. A null widget changes nothing,
        // yet the text is returned.
        widget->setWindowTitle(text);
    }
    return text;
}

QString AddComboItemFromResource(QComboBox* combo, int id) {
    const QString text = UiText(id);
    combo->addItem(text);
    return text;
}

}  // namespace varnex::ui
