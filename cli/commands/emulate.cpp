// varnex-cli emulate: a virtual controller on a pseudo-terminal, with a
// simulated oven behind it, for trying and testing the tool without
// hardware. Prints the device path to open and answers until SIGINT or
// SIGTERM.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "comm/emulator/Emulator.h"
#include "comm/emulator/SettingsText.h"
#include "platform/Clock.h"
#include "store/NumberFormat.h"

namespace varnex::cli {
namespace {

constexpr const char* kName = "varnex-cli emulate";

// Returns 1, also for option values that are refused after parsing; only errors found by Args
// itself and stray arguments end with 2.
int Fail(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kName, text.c_str());
    return 1;
}

// Reads in binary so that the bytes arrive unchanged. An empty file counts as read: copying
// nothing marks the buffer as failed, not the input stream, so the result is true with an empty
// text.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

// Points `link` at `target`; an existing symbolic link is replaced, anything
// else at that path is left alone and refused.
bool MakeLink(const std::string& link, const std::string& target, std::string& error) {
    // lstat looks at the link itself and not at its target. A link left over from an earlier run,
    // whose device is gone, is therefore still found and replaced, where stat would report that
    // nothing is there.
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = link + " exists and is not a symbolic link; refusing to replace it";
            return false;
        }
        if (::unlink(link.c_str()) != 0) {
            error = "cannot remove the old link " + link + ": " + std::strerror(errno);
            return false;
        }
    } else if (errno != ENOENT) {
        error = "cannot check " + link + ": " + std::strerror(errno);
        return false;
    }
    // symlink does not overwrite an existing path, which is why the old link had to be removed
    // first.
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        error = "cannot create the link " + link + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Removes the link only if it still points at our device.
void RemoveLink(const std::string& link, const std::string& target) {
    // readlink adds no terminating zero, so the text is built from the returned length. A target
    // longer than the buffer comes back cut, does not match and leaves the link in place. So does
    // a link that another emulator has meanwhile pointed at its own device.
    char buf[512];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n > 0 && std::string(buf, static_cast<size_t>(n)) == target) ::unlink(link.c_str());
}

int RunEmulate(const std::vector<std::string>& argv) {
    Args args(argv,
              {{"--link", 1}, {"--speed", 1}, {"--model", 1}, {"--settings", 1}, {"--process", 1}, {"--faults", 1}},
              {"--verbose"});
    // Read before the Ok() test, so that a malformed number is reported together with the other
    // argument errors.
    const std::optional<double> speed = args.GetDouble("--speed");
    if (!args.Ok() || !args.Positionals().empty()) {
        std::fprintf(stderr, "%s: %s\n", kName, args.Ok() ? "unexpected argument" : args.Error().c_str());
        return 2;
    }
    // Written as a negated range so that NaN is refused as well. Without the option the clock runs
    // at a factor of 1.
    if (speed && !(*speed > 0.0 && *speed <= 10000.0)) return Fail("--speed must lie above 0 and at most 10000");

    emu::ProcessParams process;
    if (auto text = args.Get("--process")) {
        std::string error;
        if (!emu::ParseProcessText(*text, process, error)) return Fail("--process: " + error);
    }
    emu::FaultPlan faults;
    if (auto spec = args.Get("--faults")) {
        std::string error;
        if (!emu::ParseFaultSpec(*spec, faults, error)) return Fail("--faults: " + error);
    }

    // Declared before the emulator that is built on it, so it is destroyed after it.
    CScaledClock clock(speed.value_or(1.0));
    emu::CEmulator emulator(clock, process);
    if (auto path = args.Get("--settings")) {
        std::string text;
        if (!ReadFile(*path, text)) return Fail("cannot read " + *path);
        std::string error;
        if (!emu::ApplySettingsText(emulator.Controller(), text, error)) return Fail(*path + ": " + error);
    }
    // Applied after the settings file, so the option has the last word on the model number.
    if (auto model = args.Get("--model")) {
        if (model->empty() || model->size() > 64) return Fail("--model must have 1..64 characters");
        // Bytes above 0x7F are refused whether char is signed or not: as negative values they fall
        // below 0x20, as positive ones they lie above 0x7E.
        for (char c : *model)
            if (c < 0x20 || c > 0x7E) return Fail("--model must be printable ASCII");
        emulator.Controller().SetModel(*model);
    }
    // Faults, settings, model and observer are all in place before Start, so the first request
    // already meets the complete setup.
    emulator.SetFaults(faults);
    const bool verbose = args.Has("--verbose");
    if (verbose) {
        // The observer keeps a reference to the emulator it is attached to, so that object must
        // stay where it is while exchanges are reported. The PV and MV come from a snapshot taken
        // when the exchange is reported.
        emulator.SetObserver([&emulator](const emu::ExchangeEvent& e) {
            const emu::ControllerSnapshot s = emulator.Controller().Snapshot();
            std::fprintf(stderr, "[%9.1f s PV %s MV %s] %s -> %s%s%s\n", s.timeS, FormatFixed(s.pv, 1).c_str(),
                         FormatFixed(s.mv, 1).c_str(), e.request.c_str(),
                         e.answer.empty() ? "(no answer)" : e.answer.c_str(), e.fault.empty() ? "" : "  fault: ",
                         e.fault.c_str());
        });
    }

    // The signals that end the emulator are taken by sigwait below; blocked
    // before the emulator's thread starts, so that thread never sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // With the hang-up signal included, closing the terminal also leads through the orderly end
    // below, which removes the link.
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::string step;
    // Start returns 0 on success and otherwise an error number for strerror, while `step` tells
    // which part of opening the terminal failed.
    if (const int rc = emulator.Start(&step))
        return Fail("cannot open a pseudo-terminal (" + step + "): " + std::strerror(rc));
    const std::string slave = emulator.SlavePath();
    const std::optional<std::string> link = args.Get("--link");
    if (link) {
        std::string error;
        // The link can only be made after Start, when the device path is known. If it fails, the
        // running emulator is stopped before returning.
        if (!MakeLink(*link, slave, error)) {
            emulator.Stop();
            return Fail(error);
        }
    }
    // The path is the only text on standard output, so a script can read it as it stands;
    // everything else goes to standard error. The flush matters when the output is a pipe, where
    // the line would otherwise wait in the buffer while the emulator runs. The link exists by now,
    // so the script can use it right away.
    std::printf("%s\n", slave.c_str());
    std::fflush(stdout);
    // Asked back from the controller, so the text shows the values it holds rather than those
    // passed in.
    const emu::ProcessParams p = emulator.Controller().Process();
    std::fprintf(stderr,
                 "%s: controller %s on %s%s%s\n"
                 "  process: K %s degC at 100 %% MV, T %s s, L %s s, ambient %s degC; speed x%s\n"
                 "  use: varnex-cli read-settings --port %s   (SIGINT or SIGTERM ends the emulator)\n",
                 kName, emulator.Controller().Model().c_str(), slave.c_str(), link ? " <- " : "",
                 link ? link->c_str() : "", FormatFixed(p.gain, 1).c_str(), FormatFixed(p.timeConstant, 1).c_str(),
                 FormatFixed(p.deadTime, 1).c_str(), FormatFixed(p.ambient, 1).c_str(),
                 FormatFixed(clock.Factor(), 2).c_str(), link ? link->c_str() : slave.c_str());

    int signal = 0;
    // sigwait returns nonzero on an error, not for a signal, so the loop ends only once one of the
    // blocked signals has been taken.
    while (sigwait(&stopSignals, &signal) != 0) {
    }
    emulator.Stop();
    if (link) RemoveLink(*link, slave);

    // Read after Stop, so that the counts cover the whole run.
    const emu::EmulatorStats s = emulator.Stats();
    // The casts match the counters to %llu, whatever their own width is.
    std::fprintf(stderr,
                 "%s: stopped by signal %d; %llu requests, %llu answers (dropped %llu, corrupted %llu, "
                 "delayed %llu, split %llu, garbage %llu, silenced %llu, bad BCC %llu)\n",
                 kName, signal, static_cast<unsigned long long>(s.requests),
                 static_cast<unsigned long long>(s.answers), static_cast<unsigned long long>(s.dropped),
                 static_cast<unsigned long long>(s.corrupted), static_cast<unsigned long long>(s.delayed),
                 static_cast<unsigned long long>(s.split), static_cast<unsigned long long>(s.garbage),
                 static_cast<unsigned long long>(s.silenced), static_cast<unsigned long long>(s.badBcc));
    return 0;
}

// Built at run time because the default model and the fault help are joined in. It must stay a
// namespace-scope object defined above the registration: objects in one source file are
// initialized in order of definition, and the registration takes a pointer into this string.
const std::string kDetails = std::string(
    "Options:\n"
    "  --link PATH        also make the symbolic link PATH to the device (an existing\n"
    "                     symbolic link is replaced, any other file is refused)\n"
    "  --speed N          run the process N times faster than real time (answers stay\n"
    "                     immediate); default 1\n"
    "  --model TEXT       model number the controller reports (default " ) +
    emu::kDefaultModel + ")\n"
    "  --settings FILE    initial settings, one \"NAME VALUE\" a line, as read-settings\n"
    "                     prints them (plus SP, the set point)\n"
    "  --process K,T,L,AMBIENT\n"
    "                     the oven: K degC rise at 100 % MV, time constant T s, dead time\n"
    "                     L s, ambient degC (default 300,1800,30,25)\n"
    "  --faults SPEC      faults to show (below)\n"
    "  --verbose          print every exchange on stderr\n\n" +
    emu::FaultSpecHelp();

// The last member points into kDetails and stays valid only as long as that string is neither
// changed nor destroyed.
const CommandRegistration kRegistration({
    "emulate",
    "emulate [--link PATH] [--speed N] [--model TEXT] [--settings FILE] [--process K,T,L,AMBIENT] "
    "[--faults SPEC] [--verbose]",
    "Run a virtual controller with a simulated oven on a pseudo-terminal until SIGINT/SIGTERM.",
    RunEmulate,
    kDetails.c_str(),
});

}  // namespace
}  // namespace varnex::cli
