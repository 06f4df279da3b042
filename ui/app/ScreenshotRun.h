#pragma once
// varnex --screenshot DIR [PROJECT.tcs]

#include <cstdio>
#include <string>

#include "ui/shell/ShellUi.h"

class QTemporaryDir;

namespace varnex::ui {

// Answers every question with Cancel and reports every message on stderr:
// nobody is there to click.
class CUnattendedUi : public shell::IShellUi {
public:
    int ShowMessageBox(const std::string& text, shell::MessageIcon, shell::MessageButtons buttons) override {
        std::fprintf(stderr, "varnex: %s\n", text.c_str());
        return buttons == shell::MessageButtons::Ok ? project::kAnswerOk : project::kAnswerCancel;
    }
    int AskSaveAsPath(const std::string&, const std::string&, std::string&) override { return project::kAnswerCancel; }
    bool AskOpenPath(const std::string&, std::string&) override { return false; }
};

// Points the documents folder and the runtime folder (work folder,
// single-instance lock) into `home`, so that a run without a user never
// touches a running program's project or lock. False when `home` is unusable.
bool UsePrivateFolders(const QTemporaryDir& home);

// Renders every window of the program into DIR without a display, with the
// project opened first when one is named. 0 on success; non-zero with a
// message on stderr when the arguments are wrong, the project cannot be
// opened or a file cannot be written.
int RunScreenshots(int argc, char** argv);

}  // namespace varnex::ui
