#pragma once
// Shared pieces of the desktop tests: a private documents and runtime
// folder with fresh store objects, a user interface that answers from a
// script, and a page that records what the window asks of it.

#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "files/SettingFiles.h"
#include "files/project/ProjectArchive.h"
#include "files/project/TabDlg.h"
#include "resources/StringTable.h"
#include "store/Store.h"
#include "tuning/PageGate.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/PageHost.h"
#include "ui/shell/ShellUi.h"

// Everything the program places under the documents folder or the runtime
// folder goes to a temporary folder; store, gate and language start fresh.
class CTestEnvironment {
public:
    CTestEnvironment() {
        ::setenv("XDG_DOCUMENTS_DIR", (m_Root.path() + "/docs").toLocal8Bit().constData(), 1);
        ::setenv("XDG_RUNTIME_DIR", m_Root.path().toLocal8Bit().constData(), 1);
        Reset();
    }
    ~CTestEnvironment() { Reset(); }
    static void Reset() {
        DeleteProjectData();
        DeleteSettingData();
        varnex::tuning::GetPageGate().Reset();
        varnex::UseBuiltinLanguage();
    }
    QString Path(const QString& name) const { return m_Root.path() + "/" + name; }

private:
    QTemporaryDir m_Root;
};

struct ShownMessage {
    std::string text;
    varnex::shell::MessageIcon icon;
    varnex::shell::MessageButtons buttons;
};

class CScriptedShellUi : public varnex::shell::IShellUi {
public:
    int ShowMessageBox(const std::string& text, varnex::shell::MessageIcon icon,
                       varnex::shell::MessageButtons buttons) override {
        shown.push_back({text, icon, buttons});
        if (answers.empty())
            return buttons == varnex::shell::MessageButtons::Ok ? varnex::project::kAnswerOk
                                                                  : varnex::project::kAnswerCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int AskSaveAsPath(const std::string& proposedName, const std::string& folder, std::string& path) override {
        ++saveDialogs;
        proposed = proposedName;
        dialogFolder = folder;
        if (saveAsPath.empty()) return varnex::project::kAnswerCancel;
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
    // Texts of the messages shown, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ShownMessage& m : shown) texts.push_back(m.text);
        return texts;
    }

    std::deque<int> answers;
    std::string saveAsPath;   // "" cancels the save dialog
    std::string openPath;     // "" cancels the open dialog
    std::vector<ShownMessage> shown;
    int saveDialogs = 0;
    int openDialogs = 0;
    std::string proposed;
    std::string dialogFolder;
};

// A page that records activations and saves, writes its files from the
// store as the real page would, and carries one number field.
class CRecordingPage : public varnex::ui::CPage {
    Q_OBJECT
public:
    CRecordingPage(int index, varnex::ui::CPageHost& host, QWidget* parent)
        : CPage(index, host, parent), edit(new varnex::ui::CNumberEdit(this)) {
        edit->SetRange(1, -100.0, 100.0);
        edit->SetValue(2.5);
    }
    bool SaveFiles(const std::string& folder, const std::string& prefix) override {
        ++saves;
        return varnex::project::SavePageFiles(Index(), folder, prefix);
    }
    void Activate(int mode) override { activations.push_back(mode); }
    void Deactivate(int mode) override { deactivations.push_back(mode); }
    void OnNewProject() override { ++newProjects; }
    void OnProjectOpened() override { ++openedProjects; }
    // The page's step is complete: open the next page and ask for it.
    void CompleteStep() {
        Host().Gate().RaiseHighestPage(Index() + 1);
        RequestSwitch(Index() + 1);
    }
    void Lock(bool on) { Host().SetPageLock(on); }
    bool AskSavePrompt() { return Host().SavePrompt(); }

    varnex::ui::CNumberEdit* edit;
    std::vector<int> activations;
    std::vector<int> deactivations;
    int saves = 0;
    int newProjects = 0;
    int openedProjects = 0;
};

// A project that reaches the model page: settings, log, model and Data1..3,
// no simulation files; Tab_Index 3. Written as '<folder>/<title>.tcs'; the
// store is fresh afterwards.
inline bool MakeModelProject(const std::string& folder, const std::string& title) {
    CTestEnvironment::Reset();
    CSettingData& s = *GetSettingData();
    CProjectData& p = *GetProjectData();
    bool ok = s.SetP(12.5f) && s.SetTab_Index(3);
    char time[32];
    for (long i = 0; i < 50; ++i) {
        std::snprintf(time, sizeof time, "10:00:%02ld.00", i);
        ok = ok && p.LogData().SetRecord(i, time, 20.0 + i, 40.0, 100.0);
    }
    ok = ok && p.LogData().SetCount(50);
    for (long i = 0; i < 40; ++i) ok = ok && p.Data1().SetRow(i, {i * 1.0, 20.0 + i, 40.0, 100.0});
    ok = ok && p.Data1().SetCount(40);
    for (long i = 0; i < 30; ++i)
        ok = ok && p.Data2().SetRow(i, {i * 2.0, 20.0 + i, 40.0, 100.0}) &&
             p.Data3().SetRow(i, {i * 2.0, 21.0 + i, 40.0, 100.0});
    ok = ok && p.Data2().SetCount(30) && p.Data3().SetCount(30);
    ModelCoefficients m;
    m.A = {0.9, -0.1, 0.05, 0.0, 0.0};
    m.B = {0.01, 0.02, 0.0, 0.0, 0.0};
    m.C = 0.5;
    p.SetModelCoefficients(m);
    ok = ok && p.SetD(12.0) && p.SetDelta_t(2.0);
    ok = ok && CElse().SaveData(folder, title);
    for (int page = 0; page <= varnex::project::kPageModel; ++page)
        ok = ok && varnex::project::SavePageFiles(page, folder, title);
    ok = ok && varnex::project::PackProject(folder, title);
    CTestEnvironment::Reset();
    return ok;
}
