// libFuzzer target of the project archive: arbitrary bytes are unpacked as
// '<folder>/F.tcs'. Unpacking must never crash, and whatever it does, the
// folder afterwards holds nothing but the archive and files of the project
// set named 'F_<set name>' (no other name, no temporary file, no folder).
// An archive whose data passed the full check must unpack.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/project/ProjectArchive.h"
#include "files/project/ProjectPaths.h"
#include "files/project/WorkFolder.h"

namespace {

using namespace varnex::project;

struct Workspace {
    std::string folder;
    Workspace() {
        char tmpl[] = "/tmp/varnex-fuzz-tcs-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) std::abort();
        folder = tmpl;
    }
};

Workspace& Space() {
    static Workspace space;
    return space;
}

bool IsAllowed(const std::string& name) {
    if (name == "F.tcs") return true;
    if (name.rfind("F_", 0) != 0) return false;
    for (const ProjectFile& f : ProjectFileSet())
        if (name == std::string("F_") + f.name) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = Space().folder;
    const std::string archive = folder + "/F.tcs";
    if (std::FILE* out = std::fopen(archive.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, out);
        std::fclose(out);
    } else {
        std::abort();
    }
    std::vector<ArchiveMember> members;
    InspectArchive(archive, "F", members);
    // Checking every byte never writes; an archive it passes unpacks.
    const bool verified = VerifyArchive(archive, "F", members);
    const bool unpacked = UnpackProject(folder, "F");
    if (verified && !unpacked) {
        std::fprintf(stderr, "an archive that passed the check did not unpack\n");
        std::abort();
    }

    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) std::abort();
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        const std::string path = folder + "/" + name;
        if (!IsAllowed(name) || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "unexpected entry after unpacking: %s\n", name.c_str());
            std::abort();
        }
    }
    ::closedir(dir);
    DeleteProjectFiles(folder, "F", true);
    return 0;
}
