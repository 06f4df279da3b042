/*
 * Turns the text of a fault option into a FaultPlan and supplies the help text for it. The parser
 * walks the comma-separated items from left to right, checks each value against its range through
 * ParseCount or ParsePair, and collects the results in a local plan. The caller's plan is replaced
 * only when every item was accepted; the first bad item ends the parse with a message naming it.
 */
#include "comm/emulator/FaultPlan.h"


#include "store/NumberFormat.h"

namespace varnex::emu {

namespace {

// A whole decimal number in [low, high], nothing else in the text.
bool ParseCount(std::string_view text, long long low, long long high, long long& value) {
    // The length limit keeps the number well inside long long before it is converted. Signs,
    // spaces and an empty text are refused, while leading zeros pass. A number out of range is
    // still stored in value, so callers must look at the result first.
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = ParseLongLong(text);
    return value >= low && value <= high;
}

// "A" or "A:B"; B keeps its default when absent.
bool ParsePair(std::string_view text, long long lowA, long long highA, long long& a, long long lowB,
               long long highB, long long& b) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return ParseCount(text, lowA, highA, a);
    // Splits at the first colon. "5:" fails because the second part is empty, and "1:2:3" because
    // "2:3" is not all digits.
    return ParseCount(text.substr(0, colon), lowA, highA, a) &&
           ParseCount(text.substr(colon + 1), lowB, highB, b);
}

// Small enough that a count fits the int fields of the plan.
constexpr long long kMaxCount = 1000000;
// One day, 86,400,000 ms; the times it bounds are stored without narrowing.
constexpr long long kMaxMs = 24LL * 3600 * 1000;

}  // namespace

bool ParseFaultSpec(std::string_view spec, FaultPlan& plan, std::string& error) {
    // Starts from the defaults, so a spec describes the whole plan and does not add to the one
    // passed in. An empty spec yields the defaults.
    FaultPlan p;
    size_t pos = 0;
    while (pos <= spec.size()) {
        size_t comma = spec.find(',', pos);
        if (comma == std::string_view::npos) comma = spec.size();
        std::string_view item = spec.substr(pos, comma - pos);
        pos = comma + 1;
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item.empty()) {
            // An empty item at the end finishes the parse and one in the middle is skipped, so
            // "drop=5,,corrupt=7," is accepted.
            if (comma >= spec.size()) break;
            continue;
        }
        const size_t eq = item.find('=');
        // Without "=" the position is npos and the name is the whole item. Spaces are trimmed only
        // around the item, so "drop = 5" is an unknown name.
        const std::string_view name = item.substr(0, eq);
        const bool hasValue = eq != std::string_view::npos;
        const std::string_view value = hasValue ? item.substr(eq + 1) : std::string_view();
        const std::string itemText(item);
        // Stores the message and returns false, so a branch can report and leave in one statement.
        auto bad = [&](const char* why) {
            error = "fault \"" + itemText + "\": " + why;
            return false;
        };
        long long a = 0;
        long long b = 0;

        if (name == "drop" || name == "corrupt") {
            // Zero is refused because it means "off" in the plan. When a name is repeated the
            // later item wins: "drop=5,drop=7" gives 7.
            if (!hasValue || !ParseCount(value, 1, kMaxCount, a)) return bad("needs a count K >= 1");
            (name == "drop" ? p.dropEvery : p.corruptEvery) = static_cast<int>(a);
        } else if (name == "split") {
            // The two forms exclude each other, so each clears the other's field:
            // "split=3,split=etx" ends with only the ETX split.
            if (hasValue && value == "etx") {
                p.splitAtEtx = true;
                p.splitPieces = 0;
            } else if (hasValue && ParseCount(value, 2, 16, a)) {
                p.splitPieces = static_cast<int>(a);
                p.splitAtEtx = false;
            } else {
                return bad("needs a piece count 2..16 or \"etx\"");
            }
        } else if (name == "splitgap") {
            if (!hasValue || !ParseCount(value, 0, 10000, a)) return bad("needs milliseconds 0..10000");
            p.splitGapMs = static_cast<int>(a);
        } else if (name == "delay") {
            // The default must be set before the call, since ParsePair leaves b alone when there
            // is no colon: "delay=200" holds back every answer, "delay=200:3" the third, sixth and
            // so on.
            b = 1;
            if (!hasValue || !ParsePair(value, 1, 600000, a, 1, kMaxCount, b))
                return bad("needs MS (1..600000) and optionally :K (K >= 1)");
            p.delayMs = static_cast<int>(a);
            p.delayEvery = static_cast<int>(b);
        } else if (name == "garbage") {
            b = 4;
            if (!hasValue || !ParsePair(value, 1, kMaxCount, a, 1, 256, b))
                return bad("needs a count K >= 1 and optionally :N bytes (1..256)");
            p.garbageEvery = static_cast<int>(a);
            p.garbageBytes = static_cast<int>(b);
        } else if (name == "silent") {
            // -1 stands for a silence without end. An explicit length must be at least 1, so
            // "silent=60000:0" is refused.
            b = -1;
            if (!hasValue || !ParsePair(value, 0, kMaxMs, a, 1, kMaxMs, b))
                return bad("needs FROM ms and optionally :FOR ms (FOR >= 1)");
            p.silentFromMs = a;
            p.silentForMs = b;
        } else if (name == "restart" || name == "swap") {
            // Zero is a valid time here and takes effect at the first request; the emulator treats
            // a negative time as off.
            if (!hasValue || !ParseCount(value, 0, kMaxMs, a)) return bad("needs AT ms");
            (name == "restart" ? p.restartAtMs : p.swapAtMs) = a;
        } else if (name == "badmodel" || name == "onoff" || name == "heatcool" || name == "direct" ||
                   name == "st" || name == "event" || name == "analog") {
            // Even an empty value is refused: "st=" fails where "st" is accepted.
            if (hasValue) return bad("takes no value");
            if (name == "badmodel") p.badModel = true;
            if (name == "onoff") p.onOff = true;
            if (name == "heatcool") p.heatCool = true;
            if (name == "direct") p.directAction = true;
            if (name == "st") p.stOn = true;
            if (name == "event") p.eventAssigned = true;
            if (name == "analog") p.analogInput = true;
        } else {
            return bad("unknown fault");
        }
        if (comma >= spec.size()) break;
    }
    plan = p;
    return true;
}

const char* FaultSpecHelp() {
    // Names, ranges and defaults are repeated here as plain text, so a change in the parser has to
    // be made here too.
    return "Faults (--faults SPEC): items separated by commas, NAME or NAME=VALUE.\n"
           "\"Every K-th\" counts the answers given; times are real milliseconds on the line.\n"
           "  drop=K             no answer to every K-th request\n"
           "  corrupt=K          every K-th answer with a wrong BCC\n"
           "  split=N            every answer written in N pieces (2..16), SPLITGAP apart\n"
           "  split=etx          every answer in two pieces: up to ETX, then the BCC alone\n"
           "  splitgap=MS        pause between pieces (default 120)\n"
           "  delay=MS[:K]       hold every (K-th) answer back for MS\n"
           "  garbage=K[:N]      N noise bytes (default 4) before every K-th answer\n"
           "  silent=FROM[:FOR]  no answers from FROM ms after start for FOR ms (for ever without FOR)\n"
           "  restart=AT         power-cycle the controller AT ms after start (stopped, AT ended,\n"
           "                     write enable off)\n"
           "  swap=AT            from AT ms after start another device answers (another model number)\n"
           "  badmodel           answer an unsupported model number of the family\n"
           "  onoff heatcool direct st event analog\n"
           "                     start with settings the settings page refuses: ON/OFF control,\n"
           "                     heating and cooling, direct action, ST on, event input 1 fitted\n"
           "                     and assigned, an analog input type\n"
           "Example: --faults drop=5,corrupt=7,split=etx,silent=60000:10000\n";
}

}  // namespace varnex::emu
