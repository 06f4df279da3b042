#pragma once
// Locations the program uses: its own folder, the user's documents folder
// and runtime folder.

#include <string>

namespace varnex {

// Folder of the running executable (from /proc/self/exe), without a trailing
// '/'; "" when it cannot be found.
std::string ExecutableFolder();

// The user's documents folder: XDG_DOCUMENTS_DIR from the environment or
// ~/.config/user-dirs.dirs, else $HOME/Documents.
std::string DocumentsFolder();

// Folder for per-user runtime files (locks): XDG_RUNTIME_DIR, else TMPDIR,
// else /tmp.
std::string RuntimeFolder();

// Joins two path parts with a single '/'.
std::string JoinPath(const std::string& a, const std::string& b);

}  // namespace varnex
