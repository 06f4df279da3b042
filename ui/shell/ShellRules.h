#pragma once
// What the main window and its dialogs decide without a window: which
// commands are enabled, which serial port the port dialog proposes, where
// the manual lives, how a text takes its argument.

#include <string>
#include <vector>

namespace varnex::shell {

// Enabled state of the window's commands for a project state (0 none,
// 1 new, 2 new and modified, 3 saved, 4 saved and modified) and the page
// lock. While the lock holds, the menu bar and the close box are off and
// the tabs refuse every click; Save and Save As need a project.
struct CommandState {
    bool menuBar = true;
    bool closeBox = true;
    bool saveCommands = false;
};
CommandState ComputeCommandState(int projectState, bool locked);

// One entry of the port dialog's list.
struct PortChoiceItem {
    int number = 0;
    std::string name;          // device path
    std::string description;   // searched for the cable's model
};

// "name(description)", as the list shows it.
std::string PortItemText(const PortChoiceItem& item);

// The index the port dialog selects: the port in use (`currentPort`) when it
// is listed; else the first port whose description names the cable model;
// else the first port. -1 for an empty list.
int ChoosePortIndex(const std::vector<PortChoiceItem>& items, int currentPort);

// Whether OK may store a port number: 0..100 (a negative number counts as
// too large, as an unsigned comparison has it).
bool IsStorablePortNumber(int number);

// "<programFolder>/Manual.pdf"; "" when the program's folder is unknown.
std::string ManualPath(const std::string& programFolder);

// `pattern` with its first "%s" replaced by `value` (the pattern is never
// used as a printf format, so a '%' in a path or a translation is harmless).
std::string WithArgument(std::string pattern, const std::string& value);

// A file name for a screenshot: letters, digits, '-' and '_' kept, anything
// else turned into '_', ".png" appended; "shot.png" for an empty name.
std::string ShotFileName(const std::string& name);

}  // namespace varnex::shell
