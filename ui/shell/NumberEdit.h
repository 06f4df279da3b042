#pragma once
// A number field bound to the shared number rules (NumberText.h): checked
// when it loses the focus, on Enter and when the window opens a menu (the
// window calls Validate on the focused field); a text that is not a number,
// or out of range, silently returns to the last accepted text; an accepted
// value is shown cut (not rounded) to the field's decimals.
//
//   auto* sp = new CNumberEdit(this);
//   sp->SetRange(1, -199.9, 500.0);
//   sp->SetValue(store->GetSP_Start());            // shown "%.1f", accepted
//   connect(sp, &CNumberEdit::valueAccepted, this, [](double v) { ... store, mark modified ... });
//
// A from-to pair: lower->SetLowerOf(upper, 1, min); upper->SetUpperOf(lower, 1, max).

#include <QLineEdit>

#include <string>

namespace varnex::ui {

class CNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumberEdit(QWidget* parent = nullptr);

    // A field checked against the closed range [min, max].
    void SetRange(int decimals, double min, double max);
    // The lower field of a pair: accepted when min <= value < upper's value.
    void SetLowerOf(const CNumberEdit* upper, int decimals, double min);
    // The upper field of a pair: accepted when lower's value < value <= max.
    void SetUpperOf(const CNumberEdit* lower, int decimals, double max);
    int Decimals() const { return m_Decimals; }

    // Puts a value into the field ("%.{decimals}f", ordinary rounding); the
    // text becomes the last accepted text. Emits nothing.
    void SetValue(double value);
    // Puts a text into the field as its last accepted text. Emits nothing.
    void SetAcceptedText(const QString& text);
    const std::string& LastAccepted() const { return m_Last; }

    // The field's value as the runtime's conversions read it.
    double Value() const;
    float FloatValue() const { return static_cast<float>(Value()); }
    int IntValue() const;

    // Checks the current text. True only when a new value was accepted; it
    // is then emitted with valueAccepted. A pending check runs only once
    // (re-entry from a message box opened by a receiver is ignored).
    bool Validate();

signals:
    void valueAccepted(double value);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Kind { Range, Lower, Upper };
    Kind m_Kind = Kind::Range;
    int m_Decimals = 0;
    double m_Min = -1e300;
    double m_Max = 1e300;
    const CNumberEdit* m_Partner = nullptr;
    std::string m_Last;
    bool m_Validating = false;
};

}  // namespace varnex::ui
