#pragma once
// The lines of a message area (a read-only multi-line box that lists one
// message per line) as a plain list, so that the rules are kept apart from
// the widget that shows them.

#include <string>
#include <vector>

namespace varnex {

// Adds `text` as the last line. When the area already holds `maxLines` lines
// or more, the oldest (first) line goes first, so the area never grows past
// its limit by appending.
void AppendMessageLine(std::vector<std::string>& lines, const std::string& text, int maxLines);

// Removes every line whose whole text equals `text`; the other lines keep
// their order.
void RemoveMessageLine(std::vector<std::string>& lines, const std::string& text);

// The lines joined with '\n' (no line break after the last one); the text a
// message area shows.
std::string JoinMessageLines(const std::vector<std::string>& lines);

}  // namespace varnex
