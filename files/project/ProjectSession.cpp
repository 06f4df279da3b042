#include "files/project/ProjectSession.h"

#include <algorithm>
#include <exception>

#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "files/project/FileOps.h"
#include "files/project/ProjectArchive.h"
#include "files/project/ProjectLoad.h"
#include "files/project/WorkFolder.h"
#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace varnex::project {

namespace {

// Paths the file dialogs hand back are refused from this many characters on.
constexpr size_t kMaxDialogPathChars = 260;

size_t CharacterCount(const std::string& utf8) {
    size_t count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// Extension of the file-name part, dot included ("" when none).
std::string ExtensionOf(const std::string& path) {
    const std::string name = SplitProjectPath(path).fileName;
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The string with its "%s" replaced by `value` (never used as a format).
std::string WithArgument(std::string text, const std::string& value) {
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

CProjectSession::CProjectSession(IProjectUi& ui) : m_Ui(ui) {}

void CProjectSession::SetPage(int index, ITabDlg* page) {
    if (index >= 0 && index < kPageCount) m_Pages[static_cast<size_t>(index)] = page;
}

ITabDlg* CProjectSession::GetPage(int index) const {
    return index >= 0 && index < kPageCount ? m_Pages[static_cast<size_t>(index)] : nullptr;
}

void CProjectSession::UseStorePages(int lastPage) {
    for (int i = 0; i < kPageCount; ++i)
        m_Pages[static_cast<size_t>(i)] = i <= lastPage ? &m_StorePages[static_cast<size_t>(i)] : nullptr;
}

int CProjectSession::GetSaveState() const {
    if (!GetSettingData()->GetModified()) return m_State;
    if (m_State == kStateNew) return kStateNewModified;
    if (m_State == kStateSaved) return kStateSavedModified;
    return m_State;
}

void CProjectSession::SetProject(const std::string& path, const std::string& fileName, const std::string& title) {
    m_Path = path;
    m_FileName = fileName;
    m_Title = title;
    GetSettingData()->SetProjectPrefix(title);
}

std::string CProjectSession::WindowTitle() const {
    const std::string name = LoadString(128);
    return m_Title.empty() ? name : name + " - " + m_Title;
}

std::string CProjectSession::WorkFolder() const { return GetSettingData()->GetWorkFolder(); }

void CProjectSession::ShowError(int id) { m_Ui.ShowError(id, LoadString(id)); }

bool CProjectSession::DeleteCurrentFiles() {
    if (m_Title.empty()) return true;   // no project, no files
    return DeleteProjectFiles(WorkFolder(), m_Title, true);
}

// ---------------------------------------------------------------- start

OpenResult CProjectSession::Start(const std::string& commandLinePath) {
    GetSettingData()->SetModified(false);
    InitWorkFolder();
    m_LastFolder = DefaultFolder();
    m_State = kStateNone;
    SetProject("", "", "");
    m_LiveFiles.clear();
    if (commandLinePath.empty()) return {};
    OpenResult result = OpenProjectFile(commandLinePath);
    // A project named on the command line that cannot be opened leaves no
    // project (our choice: Save and Save As then stay disabled).
    if (!result.opened) m_State = kStateNone;
    return result;
}

// ---------------------------------------------------------------- saving

bool CProjectSession::WriteProjectFiles(const std::string& path) {
    DebugTrace("START");
    const std::string work = WorkFolder();
    const std::string prefix = SplitProjectPath(path).title;
    // The project copy of the configuration; its result does not count.
    if (!CElse().SaveData(work, prefix)) DebugTrace("[ERROR] else.SaveData()");
    for (ITabDlg* page : m_Pages) {
        if (page != nullptr && !page->SaveFiles(work, prefix)) {
            DebugTrace("[ERROR]ページのファイル保存に失敗した");
            return false;
        }
    }
    DebugTrace("END");
    return true;
}

int CProjectSession::SaveProject(const std::string& path, bool confirmed) {
    DebugTrace("START");
    const ProjectPathParts target = SplitProjectPath(path);
    const std::string work = WorkFolder();
    if (!IsUsableProjectPrefix(target.title) || work.empty()) {
        DebugTrace("[ERROR]プロジェクト名(%s)をファイル名に使えない", target.title.c_str());
        ShowError(3005);
        return kAnswerNo;
    }
    if (AnyProjectFileExists(target.folder, target.title) && !confirmed) {
        const int answer = m_Ui.AskYesNoCancel(3006, LoadString(3006));
        if (answer != kAnswerYes) return answer;
    }
    // The existing files in the target folder are replaced only once the new
    // archive is complete (ExportProject), so a failure leaves them intact.

    const std::string current = m_Title;
    const bool prefixChanges = target.title != current;
    // A live series the project had (its logs above all) that has gone from
    // the work folder would be missing from the archive: the save is refused
    // rather than reported as done without it.
    if (!current.empty()) {
        for (const std::string& name : m_LiveFiles) {
            if (PickProjectFile(work, current, name).empty()) {
                DebugTrace("[ERROR]プロジェクトのファイル(%s_%s)が作業フォルダにない", current.c_str(), name.c_str());
                ShowError(3005);
                return kAnswerNo;
            }
        }
    }
    // Under a new name, the current project's files stay in the work folder
    // until the save has succeeded, so a failure loses none of them (its
    // logs above all). Files of the new name can only be leftovers.
    auto fail = [&] {
        if (prefixChanges) DeleteProjectFiles(work, target.title, true);
        ShowError(3005);
        return kAnswerNo;
    };
    if (prefixChanges && !DeleteProjectFiles(work, target.title, true)) return fail();
    if (!confirmed && !current.empty() && !CopyLogFiles(work, work, current, target.title)) return fail();
    // The simulation series follows too: a simulation page that exists
    // rewrites it, and without one the project keeps the file it had.
    if (prefixChanges && !current.empty()) {
        const std::string sim = PickProjectFile(work, current, CSim_data::kFileName);
        if (!sim.empty() && !CopyFileReplacing(sim, MakeProjectFilePath(work, target.title, CSim_data::kFileName)))
            return fail();
    }
    // In place, the pages rewrite everything but the live series.
    if (!prefixChanges && AnyProjectFileExists(work, current) && !DeleteProjectFiles(work, current, false))
        return fail();
    if (!WriteProjectFiles(path)) return fail();
    std::string error;
    if (!PackProject(work, target.title, &error)) return fail();
    if (!ExportProject(work, target.folder, target.title)) return fail();
    if (prefixChanges && !current.empty() && !DeleteProjectFiles(work, current, true))
        DebugTrace("[ERROR]旧プロジェクト(%s)のファイルが作業フォルダに残った", current.c_str());

    // The project becomes saved only when the whole save succeeded (our
    // choice: any failed step keeps the previous state, so a failed first
    // save never turns the unsaved project into a saved one).
    m_State = kStateSaved;
    SetProject(path, target.fileName, target.title);
    m_LiveFiles = ExistingLiveFiles(work, target.title);
    m_LastFolder = target.folder;
    GetSettingData()->SetModified(false);
    DebugTrace("END");
    return kAnswerYes;
}

// ---------------------------------------------------------------- dialogs

int CProjectSession::AskSaveAs(std::string& path) {
    std::string chosen;
    if (m_Ui.AskSaveAsPath(m_Title + kArchiveExtension, m_LastFolder, chosen) != kAnswerOk) return kAnswerCancel;
    if (CharacterCount(chosen) >= kMaxDialogPathChars) return kAnswerNo;
    if (ExtensionOf(chosen) != kArchiveExtension) chosen += kArchiveExtension;
    path = chosen;
    return kAnswerOk;
}

bool CProjectSession::AskOpen(std::string& path) {
    std::string chosen;
    if (!m_Ui.AskOpenPath(m_LastFolder, chosen)) return false;
    if (CharacterCount(chosen) >= kMaxDialogPathChars) {
        ShowError(3004);
        return false;
    }
    if (ExtensionOf(chosen).empty()) chosen += kArchiveExtension;
    path = chosen;
    return true;
}

// ---------------------------------------------------------------- commands

bool CProjectSession::SavePrompt() {
    const int state = GetSaveState();
    if (state != kStateSavedModified && state != kStateNewModified) return true;
    const int answer = m_Ui.AskYesNoCancel(3000, WithArgument(LoadString(3000), m_Title));
    if (answer == kAnswerCancel) return false;
    if (answer != kAnswerYes) return true;
    if (state == kStateSavedModified) return SaveProject(m_Path, true) != kAnswerCancel;
    std::string path;
    const int chosen = AskSaveAs(path);
    if (chosen == kAnswerNo) {
        ShowError(3005);
        return false;
    }
    if (chosen != kAnswerOk) return false;
    // A failed save does not stop the command: the user has seen 3005.
    return SaveProject(path, false) != kAnswerCancel;
}

bool CProjectSession::NewProject() {
    try {
        if (!SavePrompt()) return false;
        if (!DeleteCurrentFiles()) return false;
        m_LiveFiles.clear();
        m_State = kStateNew;
        const std::string path = NewProjectPath();
        SetProject(path, std::string(kNewProjectTitle) + kArchiveExtension, kNewProjectTitle);
        ResetProjectDataToDefaults();
        GetSettingData()->SetModified(false);
        GetSettingData()->SetLogConditionReset(true);
        return true;
    } catch (const std::exception&) {
        DebugTrace("[ERROR]Exception occurs.");
        return false;
    }
}

OpenResult CProjectSession::OpenProject() {
    try {
        if (!SavePrompt()) return {};
        std::string path;
        if (!AskOpen(path)) return {};
        return OpenProjectFile(path);
    } catch (const std::exception&) {
        DebugTrace("[ERROR]Exception occurs.");
        return {};
    }
}

OpenResult CProjectSession::OpenProjectFile(const std::string& path) {
    DebugTrace("START");
    const ProjectPathParts chosen = SplitProjectPath(path);
    const std::string work = WorkFolder();
    // A damaged or hostile archive is refused before anything of the current
    // project is touched: its entries and every byte of their data are
    // checked first.
    std::vector<ArchiveMember> members;
    std::string error;
    if (!IsUsableProjectPrefix(chosen.title, &error) || work.empty() ||
        !VerifyArchive(path, chosen.title, members, &error)) {
        DebugTrace("[ERROR]プロジェクトファイル(%s)を開けない: %s", path.c_str(), error.c_str());
        ShowError(3004);
        return {};
    }
    // The current project's files are moved aside, not deleted, until the
    // new project is in: if anything fails from here on they are put back,
    // so a failed open loses nothing of the open project.
    CSetAside current;
    if (!m_Title.empty() && !current.MoveAside(work, m_Title)) {
        ShowError(3004);
        return {};
    }
    // Copied as '<title>.tcs' whatever the case of the extension, the name the
    // unpacking looks for.
    if (!CopyFileReplacing(path, ArchivePathOf(work, chosen.title))) {
        DebugTrace("[ERROR]ファイル(%s)のコピーに失敗した", path.c_str());
        current.Restore();
        ShowError(3004);
        return {};
    }
    OpenResult result;
    if (!LoadProject(work, chosen.title, &m_Ui, result.highestPage)) {
        // The load removed what it unpacked; the current files come back.
        DeleteProjectFiles(work, chosen.title, true);
        current.Restore();
        ShowError(3004);
        return {};
    }
    current.Release();
    m_LiveFiles = ExistingLiveFiles(work, chosen.title);
    GetSettingData()->SetModified(false);
    m_State = kStateSaved;
    SetProject(path, chosen.fileName, chosen.title);
    m_LastFolder = chosen.folder;
    result.opened = true;
    result.tab = std::min(GetSettingData()->GetTab_Index(), result.highestPage);
    DebugTrace("END");
    return result;
}

void CProjectSession::Save() {
    try {
        const int state = GetSaveState();
        if (state == kStateNew || state == kStateNewModified) {
            SaveAs();
        } else if (state == kStateSaved || state == kStateSavedModified) {
            SaveProject(m_Path, true);
        }
    } catch (const std::exception&) {
        DebugTrace("[ERROR]Exception occurs.");
    }
}

void CProjectSession::SaveAs() {
    try {
        if (m_State == kStateNone) return;
        std::string path;
        const int chosen = AskSaveAs(path);
        if (chosen == kAnswerNo) {
            ShowError(3005);
        } else if (chosen == kAnswerOk) {
            SaveProject(path, false);
        }
    } catch (const std::exception&) {
        DebugTrace("[ERROR]Exception occurs.");
    }
}

bool CProjectSession::Close() {
    try {
        if (!SavePrompt()) return false;
    } catch (const std::exception&) {
        DebugTrace("[ERROR]Exception occurs.");
        return false;
    }
    if (!DeleteCurrentFiles()) DebugTrace("[ERROR]作業フォルダのファイル削除に失敗した");
    return true;
}

}  // namespace varnex::project
