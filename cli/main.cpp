// varnex-cli: the core of Halvane Simulator for scripting, checks and the
// tuning job without a window.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "resources/StringTable.h"

namespace varnex::cli {

namespace {

std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

// String 3001 on one line: its line breaks become single blanks.
std::string VersionLine() {
    std::string text = LoadString(3001);
    std::string out;
    bool pendingBlank = false;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out.push_back(' ');
        pendingBlank = false;
        out.push_back(c);
    }
    return out;
}

void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "%s\n\n"
                 "Usage: varnex-cli COMMAND [ARGS...]\n"
                 "       varnex-cli --version | --help\n\n"
                 "Commands:\n",
                 VersionLine().c_str());
    std::vector<Command> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Command& c : sorted) std::fprintf(out, "  %-16s %s\n      %s\n", c.name, c.summary, c.synopsis);
    std::fprintf(out, "\nRun 'varnex-cli COMMAND --help' for a command's options.\n");
}

}  // namespace

CommandRegistration::CommandRegistration(const Command& command) { Registry().push_back(command); }

const std::vector<Command>& Commands() { return Registry(); }

}  // namespace varnex::cli

int main(int argc, char** argv) {
    using namespace varnex::cli;
    // A closed pipe on standard output or error must not end the program on
    // the spot (a run would leave the controller running): writes fail with
    // EPIPE instead, and the long commands stop their run the safe way.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(stderr);
        return 2;
    }
    const std::string& first = args.front();
    if (first == "--version" || first == "-V") {
        std::printf("%s\n", VersionLine().c_str());
        return 0;
    }
    if (first == "--help" || first == "-h" || first == "help") {
        PrintHelp(stdout);
        return 0;
    }
    for (const Command& c : Commands()) {
        if (first == c.name) {
            std::vector<std::string> rest(args.begin() + 1, args.end());
            if (!rest.empty() && (rest.front() == "--help" || rest.front() == "-h")) {
                std::printf("Usage: varnex-cli %s\n%s\n", c.synopsis, c.summary);
                if (c.details != nullptr) std::printf("\n%s", c.details);
                return 0;
            }
            return c.run(rest);
        }
    }
    std::fprintf(stderr, "varnex-cli: unknown command '%s' (see varnex-cli --help)\n", first.c_str());
    return 2;
}
