// varnex-archiver c|e FOLDER PREFIX
//   c: packs the project files FOLDER/PREFIX_<name> into FOLDER/PREFIX.tcs
//   e: unpacks FOLDER/PREFIX.tcs into FOLDER/PREFIX_<name>
// Exit code 0 on success, non-zero on any failure (1: the operation failed,
// 2: wrong arguments). The reason of a failure goes to standard error.

#include <cstdio>
#include <string>

#include "files/project/ProjectArchive.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: varnex-archiver c|e FOLDER PREFIX\n");
        return 2;
    }
    std::string mode = argv[1];
    const std::string folder = argv[2];
    const std::string prefix = argv[3];
    for (char& c : mode)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((mode != "c" && mode != "e") || folder.empty() || prefix.empty()) {
        std::fprintf(stderr, "usage: varnex-archiver c|e FOLDER PREFIX\n");
        return 2;
    }
    std::string error;
    const bool ok = mode == "c" ? varnex::project::PackProject(folder, prefix, &error)
                                : varnex::project::UnpackProject(folder, prefix, &error);
    if (!ok) {
        std::fprintf(stderr, "varnex-archiver: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
