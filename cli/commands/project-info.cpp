// varnex-cli project-info: what opening a project archive would give: its
// prefix, the project files it holds and the highest page the open allows
// (0 settings, 1 logging, 2 model creation, 3 simulation). The archive is
// opened in a private temporary folder, never in the program's work folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/Json.h"
#include "files/project/FileOps.h"
#include "files/project/ProjectArchive.h"
#include "files/project/ProjectLoad.h"
#include "files/project/ProjectPaths.h"

namespace varnex::cli {
namespace {

// Collects the messages an open would show instead of showing them.
class CCollectedMessages : public project::IProjectMessages {
public:
    // Answering No to whatever is asked lets the load run through without waiting for a user.
    int AskYesNoCancel(int, const std::string&) override { return project::kAnswerNo; }
    // Only the id is kept, in the order of arrival; the text that comes with it is dropped.
    void ShowError(int stringId, const std::string&) override { ids.push_back(stringId); }
    std::vector<int> ids;
};

// Inspects the archive where it lies to get the member list, then loads a copy in a temporary
// folder to learn the highest page. The user's file is only read, and the copy is gone before the
// results are printed.
int RunProjectInfo(const std::vector<std::string>& argv) {
    Args args(argv, {}, {"--json"});
    if (!args.Ok() || args.Positionals().size() != 1) {
        std::fprintf(stderr, "varnex-cli project-info: %s\n", args.Ok() ? "expected FILE.tcs" : args.Error().c_str());
        return 2;
    }
    const std::string& archive = args.Positionals()[0];
    const std::string prefix = project::SplitProjectPath(archive).title;
    std::vector<project::ArchiveMember> members;
    std::string error;
    std::string why;
    // The error text doubles as a flag: when it is set here, the condition below skips
    // InspectArchive and reports the prefix instead.
    if (!project::IsUsableProjectPrefix(prefix, &why)) error = "the project name " + why;
    if (!error.empty() || !project::InspectArchive(archive, prefix, members, &error)) {
        std::fprintf(stderr, "varnex-cli project-info: %s\n", error.c_str());
        return 1;
    }

    std::string tmpl = (std::filesystem::temp_directory_path() / "varnex-info-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable, and it holds the
    // real folder name only after this call succeeds.
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::fprintf(stderr, "varnex-cli project-info: cannot create a temporary folder\n");
        return 1;
    }
    const std::string work = tmpl;
    CCollectedMessages messages;
    int highestPage = 0;
    // The copy gets the name that ArchivePathOf forms from folder and prefix, the same two values
    // LoadProject is given. If the copy fails, the load is not tried.
    bool loaded = project::CopyFileReplacing(archive, project::ArchivePathOf(work, prefix)) &&
                  project::LoadProject(work, prefix, &messages, highestPage);
    std::error_code ec;
    // Runs before the load result is judged, so that a failed open leaves no folder behind either.
    // The error_code form does not throw, and a failed removal does not change the command's
    // result.
    std::filesystem::remove_all(work, ec);
    if (!loaded) {
        std::fprintf(stderr, "varnex-cli project-info: %s cannot be opened\n", archive.c_str());
        return 1;
    }

    if (args.Has("--json")) {
        JsonWriter json;
        json.BeginObject().Field("prefix", prefix).Key("files").BeginArray();
        for (const auto& m : members) json.String(m.setName);
        json.EndArray().Field("highest_page", highestPage).EndObject();
        std::printf("%s\n", json.Text().c_str());
    } else {
        std::printf("prefix: %s\n", prefix.c_str());
        std::printf("files:");
        for (const auto& m : members) std::printf(" %s", m.setName.c_str());
        std::printf("\nhighest page: %d\n", highestPage);
        // The collected ids appear only in the text form; the JSON object carries the prefix, the
        // files and the page.
        for (const int id : messages.ids) std::printf("open message: %d\n", id);
    }
    return 0;
}

const CommandRegistration kRegistration({
    "project-info",
    "project-info FILE.tcs [--json]",
    "Show a project archive's prefix, its project files and the highest page opening it allows.",
    RunProjectInfo,
});

}  // namespace
}  // namespace varnex::cli
