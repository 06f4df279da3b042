#pragma once
// What the project code asks of the user interface. The core never shows a
// window: the caller provides these (message boxes and file dialogs in the
// desktop program, scripted answers in tests, nothing on the command line).

#include <string>

namespace varnex::project {

// Answers as the message boxes give them.
enum Answer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

class IProjectMessages {
public:
    virtual ~IProjectMessages() = default;
    // Yes/No/Cancel question with a question icon: 3000 (save the changes?),
    // 3006 (replace the existing project file?). `text` is the string of the
    // id, already formatted. Returns kAnswerYes, kAnswerNo or kAnswerCancel.
    virtual int AskYesNoCancel(int stringId, const std::string& text) = 0;
    // Message with an error icon and an OK button: 3004 (opening failed),
    // 3005 (saving failed).
    virtual void ShowError(int stringId, const std::string& text) = 0;
};

class IProjectUi : public IProjectMessages {
public:
    // Save dialog: proposed file name, first folder. kAnswerOk with the chosen
    // path, or kAnswerCancel. (Length and extension rules are applied by the
    // caller of this, CProjectSession.)
    virtual int AskSaveAsPath(const std::string& proposedName, const std::string& folder, std::string& path) = 0;
    // Open dialog: first folder. False when cancelled.
    virtual bool AskOpenPath(const std::string& folder, std::string& path) = 0;
};

}  // namespace varnex::project
