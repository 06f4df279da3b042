#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/project/ProjectArchive.h"
#include "files/project/ProjectLoad.h"
#include "files/project/ProjectPaths.h"
#include "files/project/ProjectSession.h"
#include "tests/project/ProjectData.h"
#include "tests/project/ProjectFixture.h"
#include "tests/project/ScriptedUi.h"

using namespace varnex::project;

class Session : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        m_Session.Start("");
        m_Work = S().GetWorkFolder();
        m_Projects = Sub("p");
    }
    // A saved project '<folder>/<title>.tcs' made from FillProject, without
    // Sim_data.csv when `withSimData` is false. The store is fresh afterwards.
    std::string MakeSavedProject(const std::string& title, bool withSimData = true) {
        const std::string dir = Sub("make-" + title);
        FillProject();
        WriteAllProjectFiles(dir, title);
        if (!withSimData) std::filesystem::remove(dir + "/" + title + "_Sim_data.csv");
        EXPECT_TRUE(PackProject(dir, title));
        const std::string path = m_Projects + "/" + title + ".tcs";
        std::filesystem::rename(dir + "/" + title + ".tcs", path);
        DeleteProjectData();
        DeleteSettingData();
        S().SetWorkFolder(m_Work);
        return path;
    }

    CScriptedUi m_Ui;
    CProjectSession m_Session{m_Ui};
    std::string m_Work;
    std::string m_Projects;
};

struct SaveAsCase {
    const char* chosen;
    int answer;
    const char* path;
};

class SaveAsDialog : public Session, public ::testing::WithParamInterface<SaveAsCase> {};

// Guards against a project saved without its extension, an exact-case rule
// applied loosely, or an overlong path accepted.
TEST_P(SaveAsDialog, AppliesExtensionAndLengthRules) {
    m_Ui.saveAsPath = GetParam().chosen;
    std::string path;
    EXPECT_EQ(m_Session.AskSaveAs(path), GetParam().answer);
    if (GetParam().answer == kAnswerOk) {
        EXPECT_EQ(path, GetParam().path);
    }
}

const std::string kLong259 = "/" + std::string(254, 'a') + ".tcs";   // 259 characters
const std::string kLong260 = "/" + std::string(255, 'a') + ".tcs";
std::string Japanese(int n) {
    std::string s = "/";
    for (int i = 0; i < n; ++i) s += "炉";
    return s + ".tcs";
}
const std::string kJapanese100 = Japanese(100);   // 105 characters, 305 bytes

INSTANTIATE_TEST_SUITE_P(
    Paths, SaveAsDialog,
    ::testing::Values(SaveAsCase{"/p/Oven", kAnswerOk, "/p/Oven.tcs"},
                      SaveAsCase{"/p/Oven.tcs", kAnswerOk, "/p/Oven.tcs"},
                      SaveAsCase{"/p/Oven.TCS", kAnswerOk, "/p/Oven.TCS.tcs"},
                      SaveAsCase{"/p/a.txt", kAnswerOk, "/p/a.txt.tcs"},
                      SaveAsCase{"/p.d/Oven", kAnswerOk, "/p.d/Oven.tcs"},
                      SaveAsCase{kLong259.c_str(), kAnswerOk, kLong259.c_str()},
                      SaveAsCase{kLong260.c_str(), kAnswerNo, ""},
                      SaveAsCase{kJapanese100.c_str(), kAnswerOk, kJapanese100.c_str()},
                      SaveAsCase{"", kAnswerCancel, ""}));

// Guards against the save prompt of New skipping the question or going on
// after the user cancelled the save dialog.
TEST_F(Session, NewOnAModifiedUnsavedProjectAsksAndStopsOnCancel) {
    ASSERT_TRUE(m_Session.NewProject());
    EXPECT_EQ(m_Session.ProjectTitle(), "PJ1");
    EXPECT_EQ(m_Session.ProjectPath(), Root() + "/docs/Halvane Simulator/PJ1.tcs");
    EXPECT_EQ(m_Session.WindowTitle(), "Halvane Simulator - PJ1");
    S().SetModified(true);
    ASSERT_TRUE(S().SetP(20.0f));
    m_Ui.answers = {kAnswerYes};
    m_Ui.saveAsPath = "";   // the user cancels the save dialog
    EXPECT_FALSE(m_Session.NewProject());
    EXPECT_EQ(m_Ui.asked, std::vector<int>{3000});
    EXPECT_EQ(m_Ui.askedTexts.front(), "PJ1.tcsへの変更を保存しますか？");
    EXPECT_EQ(m_Ui.saveDialogs, 1);
    EXPECT_EQ(m_Ui.proposed, "PJ1.tcs");
    EXPECT_FLOAT_EQ(S().GetP(), 20.0f);   // nothing was reset
    EXPECT_EQ(m_Session.GetSaveState(), kStateNewModified);

    // Answering No discards the changes.
    m_Ui.answers = {kAnswerNo};
    EXPECT_TRUE(m_Session.NewProject());
    EXPECT_FLOAT_EQ(S().GetP(), 8.0f);
    EXPECT_TRUE(S().GetLogConditionReset());
    EXPECT_EQ(m_Session.GetSaveState(), kStateNew);
}

// Guards against a Yes in the save prompt of a saved project not saving it
// in place, or a new project being started after a cancelled prompt.
TEST_F(Session, SavePromptOfASavedProjectSavesInPlace) {
    const std::string path = MakeSavedProject("Oven");
    m_Ui.openPath = path;
    ASSERT_TRUE(m_Session.OpenProject().opened);
    m_Session.UseStorePages(kPageSimulation);
    ASSERT_TRUE(S().SetP(30.0f));
    S().SetModified(true);
    m_Ui.answers = {kAnswerCancel};
    EXPECT_FALSE(m_Session.NewProject());
    m_Ui.answers = {kAnswerYes};
    EXPECT_TRUE(m_Session.NewProject());
    EXPECT_EQ(m_Ui.asked, (std::vector<int>{3000, 3000}));   // no 3006: the save is in place
    // The saved archive carries the changed value.
    const std::string out = Sub("check");
    std::filesystem::copy_file(path, out + "/Oven.tcs");
    int highest = -1;
    ASSERT_TRUE(LoadProject(out, "Oven", nullptr, highest));
    EXPECT_FLOAT_EQ(S().GetP(), 30.0f);
}

// Guards against a damaged archive destroying the open project's files in
// the work folder before the open fails.
TEST_F(Session, OpeningADamagedArchiveKeepsTheCurrentProject) {
    ASSERT_TRUE(m_Session.NewProject());
    WriteBytes(m_Work + "/PJ1_Log_data.csv", "live log");
    WriteBytes(m_Projects + "/Broken.tcs", "this is not a zip file");
    const OpenResult r = m_Session.OpenProjectFile(m_Projects + "/Broken.tcs");
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(m_Ui.errors, std::vector<int>{3004});
    EXPECT_EQ(ReadBytes(m_Work + "/PJ1_Log_data.csv"), "live log");
    EXPECT_FALSE(Exists(m_Work + "/Broken.tcs"));
    EXPECT_EQ(m_Session.ProjectTitle(), "PJ1");
    EXPECT_EQ(m_Session.GetState(), kStateNew);
}

namespace {

// The archive with the data bytes of its largest entry damaged (its
// directory stays intact, so only reading the data shows the damage).
std::string DamageData(const std::string& archive) {
    std::string bytes = archive;
    const size_t at = bytes.find("_Log_data.csv");
    for (size_t i = at + 60; i < at + 80 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    return bytes;
}

}  // namespace

struct DamagedOpenCase {
    const char* label;
    const char* file;   // name of the damaged archive in its folder
};

class DamagedOpen : public Session, public ::testing::WithParamInterface<DamagedOpenCase> {};

// Guards against an archive whose directory is fine but whose data is
// damaged destroying the open project's logs before the open fails: the
// next save then reported success without Log_AT.csv and Log_data.csv.
TEST_P(DamagedOpen, KeepsEveryFileOfTheOpenProjectForTheNextSave) {
    const std::string oven = MakeSavedProject("Oven");
    ASSERT_TRUE(m_Session.OpenProjectFile(oven).opened);
    m_Session.UseStorePages(kPageSimulation);
    WriteBytes(m_Work + "/Oven_Log_AT.csv", "Date,Time,SP,PV,MV\r\n2024/05/01,09:00:00.00,100,20,100.0\r\n");
    S().SetTC_Type("Q7_R21");   // a live run's log: the logging page does not rewrite it
    ASSERT_EQ(m_Session.SaveProject(oven, true), kAnswerYes);
    const std::set<std::string> before = Names(m_Work);
    std::map<std::string, std::string> bytes;
    for (const std::string& name : before) bytes[name] = ReadBytes(m_Work + "/" + name);

    // A project of many log lines, so that the damaged bytes lie in the data.
    std::string log = "Date,Time,SP,PV,MV\r\n";
    for (int i = 0; i < 2000; ++i) log += ",10:00:00." + std::to_string(i * 7919 % 10007) + ",1,2,3\r\n";
    const std::string title = SplitProjectPath(GetParam().file).title;
    const std::string dir = Sub("damaged");
    MakeZip(dir + "/" + GetParam().file, {{title + "_Set.csv", "Version\r\n1.00\r\n"}, {title + "_Log_data.csv", log}});
    WriteBytes(dir + "/" + GetParam().file, DamageData(ReadBytes(dir + "/" + GetParam().file)));
    std::vector<ArchiveMember> members;
    ASSERT_TRUE(InspectArchive(dir + "/" + GetParam().file, title, members));   // the directory reads fine

    const OpenResult r = m_Session.OpenProjectFile(dir + "/" + GetParam().file);
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(m_Ui.errors, std::vector<int>{3004});
    EXPECT_EQ(m_Session.ProjectTitle(), "Oven");
    EXPECT_EQ(Names(m_Work), before);
    for (const auto& [name, content] : bytes) EXPECT_EQ(ReadBytes(m_Work + "/" + name), content) << name;

    S().SetModified(true);
    m_Session.Save();
    EXPECT_EQ(m_Ui.errors, std::vector<int>{3004});
    EXPECT_EQ(m_Session.GetSaveState(), kStateSaved);
    EXPECT_EQ(ZipEntryData(oven, "Oven_Log_AT.csv"), bytes["Oven_Log_AT.csv"]);
    EXPECT_EQ(ZipEntryData(oven, "Oven_Log_data.csv"), bytes["Oven_Log_data.csv"]);
}

INSTANTIATE_TEST_SUITE_P(Archives, DamagedOpen,
                         ::testing::Values(DamagedOpenCase{"AnotherName", "Broken.tcs"},
                                           DamagedOpenCase{"TheSameName", "Oven.tcs"}),
                         [](const auto& tc) { return std::string(tc.param.label); });

// Guards against opening on a page whose data the project lacks.
TEST_F(Session, OpenShowsTheSmallerOfTabIndexAndHighestPage) {
    const std::string path = MakeSavedProject("Oven", false);   // Tab_Index 3, no Sim_data.csv
    ASSERT_TRUE(m_Session.NewProject());
    WriteBytes(m_Work + "/PJ1_Log_data.csv", "old project's log");
    m_Ui.openPath = m_Projects + "/Oven";   // typed without extension
    const OpenResult r = m_Session.OpenProject();
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.highestPage, 2);
    EXPECT_EQ(r.tab, 2);
    EXPECT_EQ(m_Session.ProjectPath(), path);
    EXPECT_EQ(m_Session.ProjectTitle(), "Oven");
    EXPECT_EQ(m_Session.GetSaveState(), kStateSaved);
    EXPECT_EQ(m_Session.LastFolder(), m_Projects);
    EXPECT_EQ(S().GetProjectPrefix(), "Oven");
    EXPECT_FALSE(Exists(m_Work + "/PJ1_Log_data.csv"));
    EXPECT_TRUE(Exists(m_Work + "/Oven_Set.csv"));
    EXPECT_EQ(P().LogData().GetCount(), 50);
}

// Guards against an archive whose extension differs in case not being
// found after it was copied into the work folder.
TEST_F(Session, OpenAcceptsAnUpperCaseExtension) {
    const std::string path = MakeSavedProject("Oven");
    const std::string upper = m_Projects + "/Oven.TCS";
    std::filesystem::rename(path, upper);
    const OpenResult r = m_Session.OpenProjectFile(upper);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.highestPage, 3);
    EXPECT_EQ(m_Session.ProjectFileName(), "Oven.TCS");
}

// Guards against a command-line project that cannot be opened leaving a
// saved state without a project path.
TEST_F(Session, StartWithACommandLineProject) {
    CScriptedUi ui;
    CProjectSession failed(ui);
    const OpenResult bad = failed.Start(m_Projects + "/Absent.tcs");
    EXPECT_FALSE(bad.opened);
    EXPECT_EQ(ui.errors, std::vector<int>{3004});
    EXPECT_EQ(failed.GetState(), kStateNone);
    EXPECT_EQ(failed.WindowTitle(), "Halvane Simulator");

    const std::string path = MakeSavedProject("Oven");
    WriteBytes(m_Work + "/Stale_Set.csv", "from an earlier run");
    CProjectSession started(ui);
    const OpenResult good = started.Start(path);
    ASSERT_TRUE(good.opened);
    EXPECT_EQ(good.highestPage, 3);
    EXPECT_EQ(started.GetState(), kStateSaved);
    EXPECT_EQ(started.ProjectTitle(), "Oven");
    EXPECT_FALSE(Exists(m_Work + "/Stale_Set.csv"));
}

// Guards against closing without the save prompt, or leaving the project's
// files in the work folder.
TEST_F(Session, CloseAsksAndThenClearsTheWorkFolder) {
    ASSERT_TRUE(m_Session.NewProject());
    WriteBytes(m_Work + "/PJ1_Log_data.csv", "live log");
    S().SetModified(true);
    m_Ui.answers = {kAnswerCancel};
    EXPECT_FALSE(m_Session.Close());
    EXPECT_TRUE(Exists(m_Work + "/PJ1_Log_data.csv"));
    m_Ui.answers = {kAnswerNo};
    EXPECT_TRUE(m_Session.Close());
    EXPECT_FALSE(Exists(m_Work + "/PJ1_Log_data.csv"));
}

// Guards against Save and Save As acting without a project, or a refused
// dialog path passing silently.
TEST_F(Session, SaveCommandsFollowTheProjectState) {
    m_Ui.saveAsPath = m_Projects + "/Oven.tcs";
    m_Session.Save();
    m_Session.SaveAs();
    EXPECT_EQ(m_Ui.saveDialogs, 0);

    ASSERT_TRUE(m_Session.NewProject());
    m_Session.UseStorePages(kPageSettings);
    m_Ui.saveAsPath = kLong260;
    m_Session.Save();
    EXPECT_EQ(m_Ui.errors, std::vector<int>{3005});
    m_Ui.saveAsPath = m_Projects + "/Oven";
    m_Session.Save();
    EXPECT_EQ(m_Session.ProjectPath(), m_Projects + "/Oven.tcs");
    EXPECT_EQ(m_Ui.saveDialogs, 2);
    m_Session.Save();   // saved: in place, no dialog
    EXPECT_EQ(m_Ui.saveDialogs, 2);
    EXPECT_TRUE(m_Ui.asked.empty());
    EXPECT_TRUE(Exists(m_Projects + "/Oven.tcs"));
}
