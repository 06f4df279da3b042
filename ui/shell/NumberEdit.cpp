/*
 * A line edit that hands its text to the rules in NumberText and shows what they return. The setup
 * methods choose the rule and its limits, m_Last holds the text to fall back to, and Validate does
 * the check when focus is lost or Enter is pressed. Values set by the program go through
 * SetAcceptedText, so they become the fallback without a check.
 */
#include "ui/shell/NumberEdit.h"

#include <QKeyEvent>

#include "ui/shell/NumberText.h"

namespace varnex::ui {

CNumberEdit::CNumberEdit(QWidget* parent) : QLineEdit(parent) {}

void CNumberEdit::SetRange(int decimals, double min, double max) {
    m_Kind = Kind::Range;
    m_Decimals = decimals;
    m_Min = min;
    m_Max = max;
    m_Partner = nullptr;
}

// The partner is only pointed to, not owned, so it must live as long as this field can be
// validated. The text already in the field is not rechecked.
void CNumberEdit::SetLowerOf(const CNumberEdit* upper, int decimals, double min) {
    m_Kind = Kind::Lower;
    m_Decimals = decimals;
    m_Min = min;
    m_Partner = upper;
}

void CNumberEdit::SetUpperOf(const CNumberEdit* lower, int decimals, double max) {
    m_Kind = Kind::Upper;
    m_Decimals = decimals;
    m_Max = max;
    m_Partner = lower;
}

void CNumberEdit::SetValue(double value) {
    SetAcceptedText(QString::fromStdString(FormatNumberText(value, m_Decimals)));
}

void CNumberEdit::SetAcceptedText(const QString& text) {
    m_Last = text.toStdString();
    setText(text);
}

double CNumberEdit::Value() const { return EditTextToDouble(text().toStdString()); }

int CNumberEdit::IntValue() const { return EditTextToInt(text().toStdString()); }

bool CNumberEdit::Validate() {
    // Changing the text below can set off handlers that call back here; such a nested call is
    // turned away.
    if (m_Validating) return false;
    m_Validating = true;
    const std::string current = text().toStdString();
    // The partner's text as it stands now, which may not have been validated itself yet.
    const std::string partner = m_Partner != nullptr ? m_Partner->text().toStdString() : std::string();
    FieldCheck check;
    switch (m_Kind) {
    case Kind::Range: check = ValidateNumberText(current, m_Last, m_Decimals, m_Min, m_Max); break;
    case Kind::Lower: check = ValidateLowerText(current, m_Last, partner, m_Decimals, m_Min); break;
    case Kind::Upper: check = ValidateUpperText(current, m_Last, partner, m_Decimals, m_Max); break;
    }
    // An unchanged text stays as it is (not even reformatted).
    if (check.shown != current) {
        setText(QString::fromStdString(check.shown));
        end(false);
    }
    // Cleared before the signal goes out. If a receiver takes the focus away, Validate runs again,
    // but the text then equals m_Last and nothing is emitted twice.
    m_Validating = false;
    if (check.accepted) emit valueAccepted(Value());
    return check.accepted;
}

void CNumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Validate();
}

void CNumberEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Validate();
        event->accept();   // Enter never reaches a default button or closes anything
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace varnex::ui
