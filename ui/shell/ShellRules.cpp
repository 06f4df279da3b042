/*
 * Turns plain values into the decisions and texts that the window and its dialogs use. The
 * functions keep no state, show nothing and do not call one another, so they can be called in any
 * order.
 */
#include "ui/shell/ShellRules.h"

#include "comm/ComService.h"

namespace varnex::shell {

CommandState ComputeCommandState(int projectState, bool locked) {
    CommandState state;
    state.menuBar = !locked;
    state.closeBox = !locked;
    state.saveCommands = projectState != 0;
    return state;
}

std::string PortItemText(const PortChoiceItem& item) { return item.name + "(" + item.description + ")"; }

int ChoosePortIndex(const std::vector<PortChoiceItem>& items, int currentPort) {
    int chosen = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        const int index = static_cast<int>(i);
        // There is no break: with a cable at index 1 and the current port at index 2, 1 is chosen
        // first and then replaced by 2.
        if (items[i].number == currentPort) {
            chosen = index;   // the port in use wins over an earlier cable port
        } else if (chosen < 0 && items[i].description.find(kCableModel) != std::string::npos) {
            chosen = index;
        }
    }
    if (chosen < 0 && !items.empty()) chosen = 0;
    return chosen;
}

// -1 converts to the largest unsigned value and so fails the test, while 0 and 100 both pass.
bool IsStorablePortNumber(int number) { return static_cast<unsigned>(number) <= 100u; }

std::string ManualPath(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    if (programFolder.back() == '/') return programFolder + "Manual.pdf";
    return programFolder + "/Manual.pdf";
}

std::string WithArgument(std::string pattern, const std::string& value) {
    const size_t at = pattern.find("%s");
    // One replacement only: a "%s" inside the value itself stays as it is.
    if (at != std::string::npos) pattern.replace(at, 2, value);
    return pattern;
}

std::string ShotFileName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        // The test goes byte by byte, so a multi-byte character yields several '_'; "Log 1.2"
        // becomes "Log_1_2.png".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        out += keep ? c : '_';
    }
    if (out.empty()) out = "shot";
    return out + ".png";
}

}  // namespace varnex::shell
