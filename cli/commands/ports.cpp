// varnex-cli ports: lists the serial ports the program can use, with the
// numbers the port settings keep and the descriptions the cable is found by.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/Json.h"
#include "comm/ComService.h"
#include "comm/PortRegistry.h"
#include "store/DebugTrace.h"

namespace varnex::cli {
namespace {

// Registers the extra paths, asks the service for the number of ports and fetches them by index.
// One loop serves both output forms: it adds to the JSON array or prints a line at once.
int RunPorts(const std::vector<std::string>& argv) {
    Args args(argv, {{"--port", 1}, {"--trace", 1}}, {"--json"});
    if (!args.Ok() || !args.Positionals().empty()) {
        std::fprintf(stderr, "varnex-cli ports: %s\n", args.Ok() ? "unexpected argument" : args.Error().c_str());
        return 2;
    }
    if (auto trace = args.Get("--trace")) DebugTraceOpen(*trace);
    // Done before the service is created and asked for its count, so that the listing can take the
    // extra paths in.
    if (auto ports = args.Get("--port"))
        for (const std::string& path : SplitPortList(*ports)) PortRegistry().AddExtraPath(path);

    CComService service;
    int count = 0;
    const int rc = service.GetPortItemCount(count);
    if (rc != 0) {
        std::fprintf(stderr, "varnex-cli ports: listing the serial ports failed with result %d (%s)\n", rc,
                     ComResultText(rc).c_str());
        return 1;
    }
    JsonWriter json;
    json.BeginArray();
    for (int index = 0; index < count; ++index) {
        int number = 0;
        std::string name, description;
        // An entry whose details cannot be fetched is left out, so fewer ports than count may be
        // listed.
        if (service.GetPortItemInfo(index, number, name, description) != 0) continue;
        if (args.Has("--json")) {
            json.BeginObject()
                .Field("number", number)
                .Field("name", name)
                .Field("description", description)
                .EndObject();
        } else {
            // The brackets appear only around a description that is not empty: number 3 with name
            // N and description D prints "  3  N  (D)", without one "  3  N".
            std::printf("%3d  %s%s%s%s\n", number, name.c_str(), description.empty() ? "" : "  (",
                        description.c_str(), description.empty() ? "" : ")");
        }
    }
    json.EndArray();
    // The hint about an empty list belongs to the text form only, so that standard output stays
    // pure JSON with --json. An empty list still ends with status 0.
    if (args.Has("--json"))
        std::printf("%s\n", json.Text().c_str());
    else if (count == 0)
        std::printf("no serial port found\n");
    return 0;
}

const CommandRegistration kRegistration({
    "ports",
    "ports [--json] [--port PATH[,PATH...]] [--trace FILE]",
    "List the serial ports (sysfs, VARNEX_PORTS and --port paths) with number, name and description.",
    RunPorts,
});

}  // namespace
}  // namespace varnex::cli
