#pragma once
// Sub-commands of varnex-cli. Each command lives in its own file under
// cli/commands/ and registers itself with a static CommandRegistration, so
// adding a command touches no shared file.

#include <string>
#include <vector>

namespace varnex::cli {

struct Command {
    const char* name;      // "import-log"
    const char* synopsis;  // one usage line shown by --help
    const char* summary;   // one sentence
    // Runs with the arguments after the command name; returns the exit status.
    int (*run)(const std::vector<std::string>& args);
    // Optional longer help shown by 'varnex-cli COMMAND --help' (options, syntax).
    const char* details = nullptr;
};

class CommandRegistration {
public:
    explicit CommandRegistration(const Command& command);
};

const std::vector<Command>& Commands();

}  // namespace varnex::cli
