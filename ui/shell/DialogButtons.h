#pragma once
// The OK and Cancel row at the foot of the program's dialogs.

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace varnex::ui {

struct DialogButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* row = nullptr;   // stretch, OK, Cancel: for the caller's layout
};

// How Enter treats the buttons: OK as the dialog's default button, or
// neither (a dialog whose Enter moves between fields handles it itself).
enum class EnterKey { PressesOk, LeftToDialog };

// OK and Cancel with their texts from the string table, wired to the
// dialog's accept() and reject() (overrides included), right-aligned in a row.
DialogButtons MakeOkCancelButtons(QDialog& dialog, EnterKey enter);

}  // namespace varnex::ui
