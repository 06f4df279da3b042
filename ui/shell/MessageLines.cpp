/*
 * Plain list operations behind the message area, free of any widget code.
 */
#include "ui/shell/MessageLines.h"

#include <algorithm>

namespace varnex {

void AppendMessageLine(std::vector<std::string>& lines, const std::string& text, int maxLines) {
    // Removes one line at most: with a limit of 3 and 3 lines held, the count goes to 2 and back
    // to 3. The empty test protects erase when the limit is 0 or less.
    if (!lines.empty() && static_cast<long long>(lines.size()) >= maxLines) lines.erase(lines.begin());
    lines.push_back(text);
}

void RemoveMessageLine(std::vector<std::string>& lines, const std::string& text) {
    lines.erase(std::remove(lines.begin(), lines.end(), text), lines.end());
}

std::string JoinMessageLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace varnex
