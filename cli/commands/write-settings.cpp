// varnex-cli write-settings: writes the controller settings of a project's
// Set.csv to the controller over the serial line, as the settings page's
// write does. A signal never cuts the write short.

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "comm/ComService.h"
#include "comm/line/ControllerLine.h"
#include "files/SettingFiles.h"
#include "files/project/ProjectPaths.h"
#include "platform/StopSignals.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace varnex::cli {
namespace {

// Exit status of a command stopped by a signal.
constexpr int kExitStopped = 3;

int RunWriteSettings(const std::vector<std::string>& argv) {
    Args args(argv, {{"--port", 1}, {"--from", 1}, {"--prefix", 1}, {"--trace", 1}}, {});
    if (!args.Ok() || !args.Positionals().empty() || !args.Get("--from") || !args.Get("--prefix")) {
        std::fprintf(stderr, "varnex-cli write-settings: %s\n",
                     !args.Ok()                      ? args.Error().c_str()
                     : !args.Positionals().empty()   ? "unexpected argument"
                                                     : "--from DIR and --prefix P are required");
        return 2;
    }
    if (auto trace = args.Get("--trace")) DebugTraceOpen(*trace);

    // Ctrl-C, SIGTERM, SIGHUP and SIGQUIT are taken by one thread from here
    // on. The write itself is never cut short: it turns write enable on,
    // changes the hold setting and goes through the setup level, and only its
    // own end puts them back. A signal before it ends the command without a
    // change; a signal during it is answered once the write is through.
    std::atomic<int> stopSignal{0};
    std::atomic<bool> writing{false};
    CStopSignals signals([&](int signal) {
        const bool first = stopSignal.exchange(signal) == 0;
        if (writing.load())
            std::fprintf(stderr,
                         "varnex-cli write-settings: signal %d%s: the write under way is finished first, so that "
                         "write enable and the hold setting are put back; wait for it\n",
                         signal, first ? "" : " again");
    });
    const auto stoppedBefore = [&stopSignal] {
        if (stopSignal.load() == 0) return false;
        std::fprintf(stderr, "varnex-cli write-settings: stopped by signal %d before the write: nothing was "
                             "changed on the controller\n", stopSignal.load());
        return true;
    };

    const std::string folder = *args.Get("--from");
    const std::string prefix = *args.Get("--prefix");
    std::string why;
    if (!project::IsUsableProjectPrefix(prefix, &why)) {
        std::fprintf(stderr, "varnex-cli write-settings: --prefix %s\n", why.c_str());
        return 2;
    }

    // Every value is checked by the store while the file is read; nothing is
    // sent unless the whole file was accepted.
    CSet set;
    if (!CSet::Exists(folder, prefix) || !set.LoadData(folder, prefix)) {
        std::fprintf(stderr, "varnex-cli write-settings: %s/%s_%s is missing or holds a refused value\n",
                     folder.c_str(), prefix.c_str(), CSet::kFileName);
        return 1;
    }
    // The controller is identified afresh, as the settings page does.
    GetSettingData()->SetTC_Type("");
    if (stoppedBefore()) return kExitStopped;
    LineOptions lineOptions;
    lineOptions.devicePath = args.Get("--port").value_or("");
    const std::unique_ptr<CControllerLine> line = CControllerLine::Open(lineOptions);
    if (const int rc = line->SelectPort()) {
        std::fprintf(stderr, "varnex-cli write-settings: no serial port to use: result %d (%s)\n", rc,
                     ComResultText(rc).c_str());
        return 1;
    }
    if (stoppedBefore()) return kExitStopped;
    writing.store(true);
    const int rc = line->MakeService()->SaveSettings();
    writing.store(false);
    const int signal = stopSignal.load();
    if (rc != 0) {
        std::fprintf(stderr, "varnex-cli write-settings: writing the settings failed with result %d (%s)\n", rc,
                     ComResultText(rc).c_str());
        return 1;
    }
    std::printf("settings written to controller %s\n", GetSettingData()->GetTC_Type().c_str());
    if (signal != 0) {
        std::fprintf(stderr, "varnex-cli write-settings: signal %d came during the write; the write was finished "
                             "and the controller left as found\n", signal);
        return kExitStopped;
    }
    return 0;
}

const CommandRegistration kRegistration({
    "write-settings",
    "write-settings --from DIR --prefix P [--port PATH] [--trace FILE]",
    "Write the Set.csv settings of a project to the controller (the cable's port unless --port is given).",
    RunWriteSettings,
    "A signal (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT) before the write ends the command without a\n"
    "change; during the write it is answered once the write is through, so that write\n"
    "enable and the hold setting are always put back.\n"
    "Exit status: 0 written, 3 stopped by a signal (the message tells whether the write was\n"
    "made), 1 failed, 2 bad usage.\n",
});

}  // namespace
}  // namespace varnex::cli
