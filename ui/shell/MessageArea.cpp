/*
 * Keeps the messages in m_Lines and rebuilds the whole displayed text from that list after each
 * change, so the list, not the widget's text, is what counts.
 */
#include "ui/shell/MessageArea.h"

#include <QScrollBar>

#include "ui/shell/MessageLines.h"

namespace varnex::ui {

CMessageArea::CMessageArea(int maxLines, QWidget* parent) : QPlainTextEdit(parent), m_MaxLines(maxLines) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void CMessageArea::AppendLine(const QString& text) {
    AppendMessageLine(m_Lines, text.toStdString(), m_MaxLines);
    Show();
}

void CMessageArea::RemoveLine(const QString& text) {
    RemoveMessageLine(m_Lines, text.toStdString());
    Show();
}

void CMessageArea::Clear() {
    m_Lines.clear();
    Show();
}

void CMessageArea::Show() {
    setPlainText(QString::fromStdString(JoinMessageLines(m_Lines)));
    // Setting the text puts the cursor back at the start; this brings the newest line into view
    // again.
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

}  // namespace varnex::ui
