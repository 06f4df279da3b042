#pragma once
// The open project as the main window keeps it, and the project commands
// New, Open, Save, Save As and closing, without any window: questions,
// messages and file dialogs go through IProjectUi; the pages are reached
// through ITabDlg. What only a window can do (creating and destroying pages,
// selecting tabs, the page gate, menus) stays with the caller, which also
// refuses the commands while a page holds the page lock.
//
//   CProjectSession session(ui);
//   OpenResult r = session.Start(commandLinePath);  // work folder, command-line project
//   session.SetPage(kPageSettings, &settingsPage);   // as pages are created
//   if (session.NewProject()) { destroy pages 1..3; SetPage(i, nullptr); show page 0; }
//   OpenResult o = session.OpenProject();            // o.opened: rebuild pages up to o.highestPage
//   session.Save();  session.SaveAs();
//   if (session.Close()) { end the window; delete the store objects; }

#include <array>
#include <string>
#include <vector>

#include "files/project/ProjectPaths.h"
#include "files/project/ProjectUi.h"
#include "files/project/TabDlg.h"

namespace varnex::project {

// Project state of the main window; with the store's modified flag 1 reads
// as 2 and 3 as 4 (GetSaveState).
enum ProjectState : int {
    kStateNone = 0,
    kStateNew = 1,
    kStateNewModified = 2,
    kStateSaved = 3,
    kStateSavedModified = 4,
};

struct OpenResult {
    bool opened = false;
    int highestPage = 0;   // the gate's highest page after the open
    int tab = 0;           // page to show: the smaller of Tab_Index and highestPage
};

class CProjectSession {
public:
    explicit CProjectSession(IProjectUi& ui);

    // ---- Pages (nullptr: the page does not exist) ----
    void SetPage(int index, ITabDlg* page);
    ITabDlg* GetPage(int index) const;
    // Pages 0..lastPage write through the store's own writers (no windows yet:
    // command-line tool, tests); the other pages do not exist.
    void UseStorePages(int lastPage);

    // ---- Identity ----
    int GetState() const { return m_State; }
    int GetSaveState() const;
    const std::string& ProjectPath() const { return m_Path; }
    const std::string& ProjectFileName() const { return m_FileName; }
    const std::string& ProjectTitle() const { return m_Title; }
    const std::string& LastFolder() const { return m_LastFolder; }
    // Stores the three texts and copies the title into the store's project prefix.
    void SetProject(const std::string& path, const std::string& fileName, const std::string& title);
    // "Halvane Simulator - <title>", or the program name alone without a project.
    std::string WindowTitle() const;

    // ---- Start ----
    // Prepares the work folder (InitWorkFolder), clears the modified flag,
    // sets the last folder to the default folder and, with a path, opens that
    // project (3004 when it fails; the session then has no project).
    OpenResult Start(const std::string& commandLinePath);

    // ---- Saving ----
    // Else.csv, then every existing page's files in page order; the first
    // page failure ends with false. The project state is SaveProject's.
    bool WriteProjectFiles(const std::string& path);
    // Saves the project as `path`; `confirmed` for a save in place that the
    // user has already agreed to. kAnswerYes on success; kAnswerNo on failure
    // (message 3005) or when the user declines to replace an existing
    // project; kAnswerCancel when the user cancels that question. A live
    // series the project had when it was last opened or saved and that is no
    // longer in the work folder fails the save (3005) instead of leaving it
    // out; under a new name the logs and the simulation series follow.
    int SaveProject(const std::string& path, bool confirmed);

    // ---- Commands ----
    // The save prompt of New, Open and closing; false: the command stops.
    bool SavePrompt();
    // The save dialog with its rules: kAnswerOk and the path (".tcs" appended
    // unless the extension is exactly ".tcs"), kAnswerCancel, or kAnswerNo
    // for a path of 260 characters or more.
    int AskSaveAs(std::string& path);
    // The open dialog with its rules (3004 for a path of 260 characters or
    // more; ".tcs" appended to a name without extension).
    bool AskOpen(std::string& path);

    // True when a new project was made: the caller destroys pages 1..3,
    // shows page 0 with mode 0, sets the gate's highest page to 0.
    bool NewProject();
    // Save prompt, open dialog, then OpenProjectFile.
    OpenResult OpenProject();
    // Opens the chosen .tcs file (3004 on failure; the current project then
    // stays open with every file it had: the archive's data is checked in
    // full first, and the current files are only moved aside until the new
    // project is loaded). On success the caller destroys pages 1..3, shows `tab`
    // with mode 1, creates the pages up to highestPage and sets the gate.
    OpenResult OpenProjectFile(const std::string& path);
    void Save();
    void SaveAs();
    // Save prompt, then the project's files leave the work folder; true when
    // the window may close.
    bool Close();

private:
    std::string WorkFolder() const;
    void ShowError(int id);
    // Deletes the current project's files from the work folder (with the live subset).
    bool DeleteCurrentFiles();

    IProjectUi& m_Ui;
    std::array<ITabDlg*, kPageCount> m_Pages{};
    std::array<CStorePageFiles, kPageCount> m_StorePages{CStorePageFiles(0), CStorePageFiles(1),
                                                         CStorePageFiles(2), CStorePageFiles(3)};
    int m_State = kStateNone;
    std::string m_Path;
    std::string m_FileName;
    std::string m_Title;
    std::string m_LastFolder;
    // The live series (logs, simulation series) the project had in the work
    // folder after it was last opened or saved; a save refuses to go on
    // without one of them.
    std::vector<std::string> m_LiveFiles;
};

}  // namespace varnex::project
