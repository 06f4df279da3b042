#pragma once
// A label that paints itself in its own two colours (text and background);
// the logging page marks the current phase with it.

#include <QColor>
#include <QLabel>

namespace varnex::ui {

class CStaticEx : public QLabel {
    Q_OBJECT
public:
    explicit CStaticEx(QWidget* parent = nullptr);

    // Repaints with the new colours.
    void SetColors(const QColor& text, const QColor& background);
    QColor TextColor() const { return m_Text; }
    QColor BackgroundColor() const { return m_Background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_Text;
    QColor m_Background;
};

}  // namespace varnex::ui
