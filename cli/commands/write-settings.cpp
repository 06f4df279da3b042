// varnex-cli write-settings: writes the controller settings of a project's
// Set.csv to the controller over the serial line, as the settings page's
// write does.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "comm/ComService.h"
#include "files/SettingFiles.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace varnex::cli {
namespace {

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
    const std::string folder = *args.Get("--from");
    const std::string prefix = *args.Get("--prefix");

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
    CComService service;
    if (auto port = args.Get("--port")) {
        UsePortPath(*port);
    } else if (const int rc = SelectCablePort(service)) {
        std::fprintf(stderr, "varnex-cli write-settings: no serial port to use: result %d (%s)\n", rc,
                     ComResultText(rc).c_str());
        return 1;
    }
    const int rc = service.SaveSettings();
    if (rc != 0) {
        std::fprintf(stderr, "varnex-cli write-settings: writing the settings failed with result %d (%s)\n", rc,
                     ComResultText(rc).c_str());
        return 1;
    }
    std::printf("settings written to controller %s\n", GetSettingData()->GetTC_Type().c_str());
    return 0;
}

const CommandRegistration kRegistration({
    "write-settings",
    "write-settings --from DIR --prefix P [--port PATH] [--trace FILE]",
    "Write the Set.csv settings of a project to the controller (the cable's port unless --port is given).",
    RunWriteSettings,
});

}  // namespace
}  // namespace varnex::cli
