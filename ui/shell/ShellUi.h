#pragma once
// Everything the desktop asks of the user through a modal box: the project
// commands' questions and file dialogs (IProjectUi), the start-up messages
// (IStartupMessages) and the message boxes of the pages. The window and the
// pages go through this interface only, so tests answer from a script and
// the screenshot run answers without a display.

#include <string>

#include "files/project/AppStartup.h"
#include "files/project/ProjectUi.h"

namespace varnex::shell {

enum class MessageIcon { Information, Question, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

class IShellUi : public project::IProjectUi, public project::IStartupMessages {
public:
    // A message box with the program's name as its title. Returns the button
    // pressed: project::kAnswerOk, kAnswerCancel, kAnswerYes or kAnswerNo
    // (closing the box counts as Cancel, or as OK/No where it has no Cancel).
    virtual int ShowMessageBox(const std::string& text, MessageIcon icon, MessageButtons buttons) = 0;

    // The project and start-up prompts in terms of ShowMessageBox.
    int AskYesNoCancel(int, const std::string& text) override {
        return ShowMessageBox(text, MessageIcon::Question, MessageButtons::YesNoCancel);
    }
    void ShowError(int, const std::string& text) override {
        ShowMessageBox(text, MessageIcon::Error, MessageButtons::Ok);
    }
    // 3004 with an error icon; 3003 (second instance) with an information box.
    void ShowMessage(int stringId, const std::string& text) override {
        ShowMessageBox(text, stringId == 3004 ? MessageIcon::Error : MessageIcon::Information, MessageButtons::Ok);
    }
};

}  // namespace varnex::shell
