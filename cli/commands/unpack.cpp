// varnex-cli unpack: unpacks a project archive into a folder as the project's
// CSV files DIR/<title>_<name>, with the checks an open applies.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "files/project/FileOps.h"
#include "files/project/ProjectArchive.h"
#include "files/project/ProjectPaths.h"

namespace varnex::cli {
namespace {

// The project title comes from the archive's own path, and the same title is used to inspect the
// archive, unpack it and name the listed files. Usage errors and an unusable title return 2, later
// failures return 1. The paths go to standard output only after unpacking has succeeded.
int RunUnpack(const std::vector<std::string>& argv) {
    Args args(argv, {}, {});
    if (!args.Ok() || args.Positionals().size() != 2) {
        std::fprintf(stderr, "varnex-cli unpack: %s\n", args.Ok() ? "expected FILE.tcs and DIR" : args.Error().c_str());
        return 2;
    }
    const std::string& archive = args.Positionals()[0];
    const std::string& folder = args.Positionals()[1];
    const std::string prefix = project::SplitProjectPath(archive).title;
    std::string why;
    if (!project::IsUsableProjectPrefix(prefix, &why)) {
        std::fprintf(stderr, "varnex-cli unpack: the project name of %s %s\n", archive.c_str(), why.c_str());
        return 2;
    }
    std::vector<project::ArchiveMember> members;
    std::string error;
    // Inspecting before the folder is created means a refused archive leaves no new folder behind;
    // the members collected here also feed the final listing.
    if (!project::InspectArchive(archive, prefix, members, &error)) {
        std::fprintf(stderr, "varnex-cli unpack: %s\n", error.c_str());
        return 1;
    }
    if (!project::EnsureFolderPath(folder)) {
        std::fprintf(stderr, "varnex-cli unpack: cannot create the folder %s\n", folder.c_str());
        return 1;
    }
    if (!project::UnpackArchive(archive, folder, prefix, &error)) {
        std::fprintf(stderr, "varnex-cli unpack: %s\n", error.c_str());
        return 1;
    }
    std::string dir = folder;
    // Avoids a doubled slash: "out" and "out/" both list a member "Set.csv" of title "demo" as
    // "out/demo_Set.csv".
    if (dir.back() != '/') dir.push_back('/');
    for (const auto& m : members) std::printf("%s%s_%s\n", dir.c_str(), prefix.c_str(), m.setName.c_str());
    return 0;
}

// Constructing this static object adds the command to the registry that main searches by name.
const CommandRegistration kRegistration({
    "unpack",
    "unpack FILE.tcs DIR",
    "Unpack a project archive into DIR as <title>_<name> files (only files of the project set).",
    RunUnpack,
});

}  // namespace
}  // namespace varnex::cli
