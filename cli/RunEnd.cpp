/*
 * Describes how the stop of a controller ended and tells whether the program's output is still
 * being read. SafeStopFromReport translates the result of each safety command, and hands over to
 * SafeStopFromMessages when no report was made. The state from either one then goes to
 * SafeStopFailed for a yes or no and to SafeStopLine for the text.
 */
#include "cli/RunEnd.h"

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>

#include "logging/LoggingTypes.h"

namespace varnex::cli {

// Starts from success and takes back what the messages contradict. The failed STOP is tested first
// and wins over `stopSent` and over a communication error in the same list; a communication error
// alone leaves the STOP entry as it was.
SafeStopState SafeStopFromMessages(const std::vector<int>& messages, bool stopSent) {
    SafeStopState s;
    s.stop = stopSent ? SafetyStep::kDone : SafetyStep::kNotSent;
    s.atCancel = SafetyStep::kDone;
    s.writeEnable = SafetyStep::kDone;
    const auto has = [&messages](int id) { return std::find(messages.begin(), messages.end(), id) != messages.end(); };
    if (has(kMsgCannotStopController)) {
        s.stop = SafetyStep::kFailed;
        s.atCancel = SafetyStep::kNotConfirmed;
        s.writeEnable = SafetyStep::kNotConfirmed;
    } else if (has(kMsgCommunicationError)) {
        s.atCancel = SafetyStep::kNotConfirmed;
        s.writeEnable = SafetyStep::kNotConfirmed;
    }
    return s;
}

SafeStopState SafeStopFromReport(const SafeStopReport& report, const std::vector<int>& messages, bool stopSent) {
    if (!report.made) return SafeStopFromMessages(messages, stopSent);
    const auto step = [](SafetyResult r) {
        switch (r) {
            case SafetyResult::kNotNeeded: return SafetyStep::kNotSent;
            case SafetyResult::kNotRunning:
            case SafetyResult::kAcknowledged: return SafetyStep::kDone;
            // Leaves the switch for the shared return below, so a value outside the enumerators
            // also counts as failed.
            case SafetyResult::kFailed: break;
        }
        return SafetyStep::kFailed;
    };
    SafeStopState s;
    s.stop = step(report.stop);
    s.atCancel = step(report.atCancel);
    s.writeEnable = step(report.writeEnable);
    // Write enable that needed no change was found as it should be left.
    if (s.writeEnable == SafetyStep::kNotSent) s.writeEnable = SafetyStep::kDone;
    return s;
}

bool SafeStopFailed(const SafeStopState& s) {
    for (SafetyStep step : {s.stop, s.atCancel, s.writeEnable})
        if (step == SafetyStep::kFailed || step == SafetyStep::kNotConfirmed) return true;
    return false;
}

std::string SafeStopLine(const SafeStopState& s) {
    struct Part {
        SafetyStep step;
        const char* done;
        const char* name;
    };
    // Each command has two wordings: a full phrase for when it was done, and a bare name to which
    // "failed" or "not confirmed" is added.
    const Part parts[] = {
        {s.stop, "STOP acknowledged", "STOP"},
        {s.atCancel, "AT off", "the AT cancel"},
        {s.writeEnable, "write enable as found", "the write-enable restore"},
    };
    std::string done;
    std::string failed;
    std::string unknown;
    const auto add = [](std::string& list, const char* text) { list += (list.empty() ? "" : ", ") + std::string(text); };
    for (const Part& p : parts) {
        switch (p.step) {
            case SafetyStep::kNotSent: break;
            case SafetyStep::kDone: add(done, p.done); break;
            case SafetyStep::kFailed: add(failed, p.name); break;
            case SafetyStep::kNotConfirmed: add(unknown, p.name); break;
        }
    }
    if (failed.empty() && unknown.empty()) {
        std::string line = "controller left safe: " + done;
        // A step that was not sent enters none of the three lists, so a STOP left out on purpose
        // has to be mentioned here.
        if (s.stop == SafetyStep::kNotSent) line += "; left running as asked";
        return line;
    }
    // After a failed STOP with the other two unconfirmed, the line reads "controller NOT confirmed
    // safe: STOP failed; the AT cancel, the write-enable restore not confirmed; check the
    // controller".
    std::string line = "controller NOT confirmed safe:";
    if (!failed.empty()) line += " " + failed + " failed;";
    if (!unknown.empty()) line += " " + unknown + " not confirmed;";
    if (!done.empty()) line += " " + done + ";";
    line += " check the controller";
    return line;
}

bool ReaderLeft(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return false;
    // No events are requested, because poll reports an error or a hang-up without being asked. The
    // timeout of 0 makes it return at once, so the check never holds up the caller.
    pollfd p{fd, 0, 0};
    if (::poll(&p, 1, 0) != 1) return false;
    return (p.revents & (POLLERR | POLLHUP)) != 0;
}

}  // namespace varnex::cli
