/*
 * Paints a label as a filled rectangle with one line of text, in two stored colours that begin as
 * the palette's button colours.
 */
#include "ui/controls/StaticEx.h"

#include <QPainter>

namespace varnex::ui {

CStaticEx::CStaticEx(QWidget* parent)
    : QLabel(parent),
      m_Text(palette().color(QPalette::ButtonText)),
      m_Background(palette().color(QPalette::Button)) {}

void CStaticEx::SetColors(const QColor& text, const QColor& background) {
    m_Text = text;
    m_Background = background;
    update();
}

// QLabel's own painting is not called, so what the base class would draw does not appear.
void CStaticEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_Background);
    painter.setPen(m_Text);
    painter.setFont(font());
    // One line, aligned as the label is.
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

}  // namespace varnex::ui
