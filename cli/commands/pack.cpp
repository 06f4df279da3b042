// varnex-cli pack: packs a project's CSV files DIR/PREFIX_<name> into the
// project archive DIR/PREFIX.tcs, as saving a project does.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "files/project/ProjectArchive.h"
#include "files/project/ProjectPaths.h"

namespace varnex::cli {
namespace {

// Checks the arguments and the prefix, packs, then inspects the finished archive, so the printed
// list comes from the archive and not from the folder. Bad usage gives exit status 2, a failed
// pack 1.
int RunPack(const std::vector<std::string>& argv) {
    Args args(argv, {}, {});
    if (!args.Ok() || args.Positionals().size() != 2) {
        // The parser has an error text only when Ok() is false; a wrong number of positionals
        // needs a text of its own.
        std::fprintf(stderr, "varnex-cli pack: %s\n", args.Ok() ? "expected DIR and PREFIX" : args.Error().c_str());
        return 2;
    }
    const std::string& folder = args.Positionals()[0];
    const std::string& prefix = args.Positionals()[1];
    std::string why;
    // The prefix becomes part of file names, so it is checked before PackProject touches the
    // folder. The reason continues a sentence that starts with "PREFIX".
    if (!project::IsUsableProjectPrefix(prefix, &why)) {
        std::fprintf(stderr, "varnex-cli pack: PREFIX %s\n", why.c_str());
        return 2;
    }
    std::string error;
    if (!project::PackProject(folder, prefix, &error)) {
        std::fprintf(stderr, "varnex-cli pack: %s\n", error.c_str());
        return 1;
    }
    const std::string archive = project::ArchivePathOf(folder, prefix);
    std::vector<project::ArchiveMember> members;
    project::InspectArchive(archive, prefix, members);
    std::printf("%s: %zu files\n", archive.c_str(), members.size());
    for (const auto& m : members) std::printf("  %s\n", m.storedName.c_str());
    return 0;
}

// Nothing here calls RunPack directly; this entry hands it over with its name and help texts.
const CommandRegistration kRegistration({
    "pack",
    "pack DIR PREFIX",
    "Pack the project files DIR/PREFIX_<name> into the project archive DIR/PREFIX.tcs.",
    RunPack,
});

}  // namespace
}  // namespace varnex::cli
