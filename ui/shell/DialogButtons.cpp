/*
 * Builds the two buttons as children of the dialog and connects them to it; placing the row is
 * left to the caller.
 */
#include "ui/shell/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

DialogButtons MakeOkCancelButtons(QDialog& dialog, EnterKey enter) {
    DialogButtons b;
    b.ok = new QPushButton(UiText(shell::ids::kButtonOk), &dialog);
    b.cancel = new QPushButton(UiText(shell::ids::kButtonCancel), &dialog);
    if (enter == EnterKey::PressesOk) {
        b.ok->setDefault(true);
    } else {
        // Push buttons in a QDialog are auto-default unless told otherwise, so without these two
        // calls Enter could still press one of them.
        b.ok->setAutoDefault(false);
        b.cancel->setAutoDefault(false);
    }
    QObject::connect(b.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(b.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Created without a parent: it gets an owner when the caller adds it to a layout.
    b.row = new QHBoxLayout;
    b.row->addStretch(1);
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    return b;
}

}  // namespace varnex::ui
