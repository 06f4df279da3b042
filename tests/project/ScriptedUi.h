/*
 * Stands in for the user and for a page so that a session runs unattended: a test sets answers and
 * paths first, then reads the recorded calls. Answers are used up one by one, while a dialog path
 * stays set for later dialogs. Anything left unset acts as a cancel.
 */
#pragma once
// A user interface that answers from a script and records what it was asked.

#include <deque>
#include <string>
#include <vector>

#include "files/project/ProjectUi.h"
#include "files/project/TabDlg.h"

class CScriptedUi : public varnex::project::IProjectUi {
public:
    int AskYesNoCancel(int id, const std::string& text) override {
        asked.push_back(id);
        askedTexts.push_back(text);
        // The question is already recorded here, so an unscripted one still shows up in the test.
        if (answers.empty()) return varnex::project::kAnswerCancel;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowError(int id, const std::string&) override { errors.push_back(id); }
    int AskSaveAsPath(const std::string& proposedName, const std::string& folder, std::string& path) override {
        ++saveDialogs;
        proposed = proposedName;
        dialogFolder = folder;
        if (saveAsPath.empty()) return varnex::project::kAnswerCancel;
        // Handed over exactly as scripted: "/p/Oven" gets no ".tcs" here.
        path = saveAsPath;
        return varnex::project::kAnswerOk;
    }
    bool AskOpenPath(const std::string& folder, std::string& path) override {
        ++openDialogs;
        dialogFolder = folder;
        if (openPath.empty()) return false;
        path = openPath;
        return true;
    }

    std::deque<int> answers;          // for AskYesNoCancel, in order
    std::string saveAsPath;           // "" cancels the save dialog
    std::string openPath;             // "" cancels the open dialog
    std::vector<int> asked;
    std::vector<std::string> askedTexts;
    // Ids accumulate over the object's life, so a later check also sees earlier errors.
    std::vector<int> errors;
    int saveDialogs = 0;
    int openDialogs = 0;
    std::string proposed;
    // Shared by both dialogs; the latest one overwrites it.
    std::string dialogFolder;
};

// A page whose save reports a given result (and writes nothing).
class CFakePage : public varnex::project::ITabDlg {
public:
    explicit CFakePage(bool ok) : m_Ok(ok) {}
    bool SaveFiles(const std::string& folder, const std::string& prefix) override {
        ++calls;
        lastFolder = folder;
        lastPrefix = prefix;
        return m_Ok;
    }
    void Activate(int) override {}
    void Deactivate(int) override {}
    // Counts failing saves too.
    int calls = 0;
    std::string lastFolder;
    std::string lastPrefix;

private:
    bool m_Ok;
};
