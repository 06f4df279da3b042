#pragma once
// A read-only message area that lists one message per line and keeps at
// most a given number of lines (the oldest goes first). The line rules are
// in MessageLines.h.

#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace varnex::ui {

class CMessageArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CMessageArea(int maxLines, QWidget* parent = nullptr);

    void AppendLine(const QString& text);
    // Removes every line equal to `text`.
    void RemoveLine(const QString& text);
    void Clear();
    const std::vector<std::string>& Lines() const { return m_Lines; }
    int MaxLines() const { return m_MaxLines; }

private:
    void Show();

    int m_MaxLines;
    std::vector<std::string> m_Lines;
};

}  // namespace varnex::ui
