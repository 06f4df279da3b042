#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "files/project/ProjectArchive.h"
#include "files/project/ProjectPaths.h"
#include "files/project/ProjectSession.h"
#include "tests/project/ProjectData.h"
#include "tests/project/ProjectFixture.h"
#include "tests/project/ScriptedUi.h"

using namespace varnex::project;

// A new project PJ1 after a logging run on a connected controller: its logs
// exist only in the work folder (the logging page does not rewrite them).
class SaveProjectFixture : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        m_Session.Start("");
        ASSERT_TRUE(m_Session.NewProject());
        m_Session.UseStorePages(kPageSimulation);
        FillProject();
        S().SetTC_Type("Q7_R21");
        m_Work = S().GetWorkFolder();
        WriteBytes(m_Work + "/PJ1_Log_AT.csv", kAtLog);
        WriteBytes(m_Work + "/PJ1_Log_data.csv", kStepLog);
        S().SetModified(true);
        m_Target = Sub("p");
    }
    std::set<std::string> WorkNamesStartingWith(const std::string& head) const {
        std::set<std::string> names;
        for (const std::string& n : Names(m_Work))
            if (n.rfind(head, 0) == 0) names.insert(n);
        return names;
    }
    bool ArchiveHas(const std::string& archive, const std::string& entry) const {
        const std::vector<std::string> names = ZipNames(archive);
        return std::find(names.begin(), names.end(), entry) != names.end();
    }

    static constexpr const char* kAtLog = "Date,Time,SP,PV,MV\r\n2024/05/01,09:00:00.00,100.0,20.0,100.0\r\n";
    static constexpr const char* kStepLog = "Date,Time,SP,PV,MV\r\n2024/05/01,09:10:00.00,150.0,99.0,40.0\r\n";
    CScriptedUi m_Ui;
    CProjectSession m_Session{m_Ui};
    std::string m_Work;
    std::string m_Target;
};

// Guards against the logs staying behind under the old name, old files
// mixing into the new project, or the target lacking the readable copies.
TEST_F(SaveProjectFixture, SavingPJ1AsOvenMovesTheProjectToTheNewName) {
    ASSERT_EQ(m_Session.SaveProject(m_Target + "/Oven.tcs", false), kAnswerYes);
    EXPECT_TRUE(m_Ui.asked.empty());
    EXPECT_TRUE(m_Ui.errors.empty());
    EXPECT_TRUE(WorkNamesStartingWith("PJ1").empty());
    EXPECT_EQ(ReadBytes(m_Work + "/Oven_Log_AT.csv"), kAtLog);
    EXPECT_EQ(ReadBytes(m_Work + "/Oven_Log_data.csv"), kStepLog);
    EXPECT_EQ(Names(m_Target), (std::set<std::string>{"Oven.tcs", "Oven_Log_data.csv", "Oven_Sim_data.csv"}));
    EXPECT_EQ(ReadBytes(m_Target + "/Oven_Log_data.csv"), kStepLog);
    const std::string archive = m_Target + "/Oven.tcs";
    for (const char* name : {"Oven_Set.csv", "Oven_Log_condition.csv", "Oven_Log_AT.csv", "Oven_Log_data.csv",
                             "Oven_Model.csv", "Oven_Data1.csv", "Oven_Data2.csv", "Oven_Data3.csv",
                             "Oven_Sim_condition.csv", "Oven_Sim_data.csv", "Oven_Else.csv"})
        EXPECT_TRUE(ArchiveHas(archive, name)) << name;
    EXPECT_EQ(ZipEntryData(archive, "Oven_Log_AT.csv"), kAtLog);
    EXPECT_EQ(m_Session.ProjectTitle(), "Oven");
    EXPECT_EQ(m_Session.ProjectPath(), m_Target + "/Oven.tcs");
    EXPECT_EQ(m_Session.ProjectFileName(), "Oven.tcs");
    EXPECT_EQ(S().GetProjectPrefix(), "Oven");
    EXPECT_EQ(m_Session.LastFolder(), m_Target);
    EXPECT_FALSE(S().GetModified());
    EXPECT_EQ(m_Session.GetSaveState(), kStateSaved);
}

// Guards against a save in place losing the live series or keeping a file
// that the pages no longer write.
TEST_F(SaveProjectFixture, SavingInPlaceKeepsTheLiveFilesAndRewritesTheRest) {
    ASSERT_EQ(m_Session.SaveProject(m_Target + "/Oven.tcs", false), kAnswerYes);
    // More logging since the save; the model's Data2/Data3 were dropped.
    WriteBytes(m_Work + "/Oven_Log_data.csv", std::string(kStepLog) + ",09:10:01.00,150.0,99.5,40.0\r\n");
    P().Data2().Clear();
    ASSERT_TRUE(Exists(m_Work + "/Oven_Data2.csv"));
    S().SetModified(true);

    ASSERT_EQ(m_Session.SaveProject(m_Session.ProjectPath(), true), kAnswerYes);
    EXPECT_TRUE(m_Ui.asked.empty());   // confirmed: no question although the files exist
    EXPECT_EQ(ReadBytes(m_Work + "/Oven_Log_AT.csv"), kAtLog);
    EXPECT_EQ(ReadBytes(m_Work + "/Oven_Log_data.csv"),
              std::string(kStepLog) + ",09:10:01.00,150.0,99.5,40.0\r\n");
    EXPECT_FALSE(Exists(m_Work + "/Oven_Data2.csv"));
    EXPECT_FALSE(Exists(m_Work + "/Oven_Data3.csv"));
    EXPECT_FALSE(ArchiveHas(m_Target + "/Oven.tcs", "Oven_Data2.csv"));
    EXPECT_EQ(ReadBytes(m_Target + "/Oven_Log_data.csv"), ReadBytes(m_Work + "/Oven_Log_data.csv"));
}

struct OverwriteCase {
    const char* label;
    int answer;
    int result;
};

class OverwriteQuestion : public SaveProjectFixture, public ::testing::WithParamInterface<OverwriteCase> {};

// Guards against replacing an existing project without asking, or changing
// anything when the user declines or cancels.
TEST_P(OverwriteQuestion, AnswerDecidesWhetherTheExistingProjectIsReplaced) {
    WriteBytes(m_Target + "/Oven.tcs", "old archive");
    WriteBytes(m_Target + "/Oven_Log_data.csv", "old log");
    const std::set<std::string> workBefore = Names(m_Work);
    m_Ui.answers = {GetParam().answer};
    EXPECT_EQ(m_Session.SaveProject(m_Target + "/Oven.tcs", false), GetParam().result);
    ASSERT_EQ(m_Ui.asked, std::vector<int>{3006});
    if (GetParam().result == kAnswerYes) {
        EXPECT_TRUE(ArchiveHas(m_Target + "/Oven.tcs", "Oven_Set.csv"));
        EXPECT_EQ(ReadBytes(m_Target + "/Oven_Log_data.csv"), kStepLog);
        EXPECT_EQ(m_Session.ProjectTitle(), "Oven");
    } else {
        EXPECT_EQ(ReadBytes(m_Target + "/Oven.tcs"), "old archive");
        EXPECT_EQ(ReadBytes(m_Target + "/Oven_Log_data.csv"), "old log");
        EXPECT_EQ(Names(m_Work), workBefore);
        EXPECT_EQ(m_Session.ProjectTitle(), "PJ1");
        EXPECT_TRUE(m_Ui.errors.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwriteQuestion,
                         ::testing::Values(OverwriteCase{"Yes", kAnswerYes, kAnswerYes},
                                           OverwriteCase{"No", kAnswerNo, kAnswerNo},
                                           OverwriteCase{"Cancel", kAnswerCancel, kAnswerCancel}),
                         [](const auto& tc) { return std::string(tc.param.label); });

// Guards against a failed save deleting the previous saved project before a
// new one exists, or losing the open project's logs from the work folder.
TEST_F(SaveProjectFixture, FailedPageWriteKeepsThePreviousArchiveAndTheOpenProject) {
    WriteBytes(m_Target + "/Oven.tcs", "old archive");
    WriteBytes(m_Target + "/Oven_Sim_data.csv", "old simulation");
    CFakePage failing(false);
    m_Session.SetPage(kPageModel, &failing);
    m_Ui.answers = {kAnswerYes};
    EXPECT_EQ(m_Session.SaveProject(m_Target + "/Oven.tcs", false), kAnswerNo);
    EXPECT_EQ(m_Ui.errors, std::vector<int>{3005});
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(failing.lastPrefix, "Oven");
    EXPECT_EQ(Names(m_Target), (std::set<std::string>{"Oven.tcs", "Oven_Sim_data.csv"}));
    EXPECT_EQ(ReadBytes(m_Target + "/Oven.tcs"), "old archive");
    EXPECT_EQ(ReadBytes(m_Target + "/Oven_Sim_data.csv"), "old simulation");
    EXPECT_EQ(ReadBytes(m_Work + "/PJ1_Log_AT.csv"), kAtLog);
    EXPECT_EQ(ReadBytes(m_Work + "/PJ1_Log_data.csv"), kStepLog);
    EXPECT_TRUE(WorkNamesStartingWith("Oven").empty());
    EXPECT_EQ(m_Session.ProjectTitle(), "PJ1");
    EXPECT_EQ(m_Session.GetSaveState(), kStateNewModified);
}

// Guards against an archiver failure in a save in place damaging the saved
// project: the old archive and its readable copy stay as they were.
TEST_F(SaveProjectFixture, ArchiverFailureInPlaceKeepsThePreviousArchive) {
    ASSERT_EQ(m_Session.SaveProject(m_Target + "/Oven.tcs", false), kAnswerYes);
    const std::string archiveBefore = ReadBytes(m_Target + "/Oven.tcs");
    const std::string logBefore = ReadBytes(m_Target + "/Oven_Log_data.csv");
    // A live file that cannot be read makes the packing fail.
    std::filesystem::remove(m_Work + "/Oven_Log_AT.csv");
    ASSERT_EQ(::symlink((m_Work + "/gone").c_str(), (m_Work + "/Oven_Log_AT.csv").c_str()), 0);
    EXPECT_EQ(m_Session.SaveProject(m_Session.ProjectPath(), true), kAnswerNo);
    EXPECT_EQ(m_Ui.errors, std::vector<int>{3005});
    EXPECT_EQ(ReadBytes(m_Target + "/Oven.tcs"), archiveBefore);
    EXPECT_EQ(ReadBytes(m_Target + "/Oven_Log_data.csv"), logBefore);
    EXPECT_EQ(Names(m_Target), (std::set<std::string>{"Oven.tcs", "Oven_Log_data.csv", "Oven_Sim_data.csv"}));
}

// Guards against the logs of a live run being lost when a Save As fails at
// the last step (a folder that cannot take the files) and the user then
// saves elsewhere.
TEST_F(SaveProjectFixture, LogsSurviveAFailedSaveAsForTheNextSave) {
    EXPECT_EQ(m_Session.SaveProject(Root() + "/absent/Oven.tcs", false), kAnswerNo);
    EXPECT_EQ(m_Ui.errors, std::vector<int>{3005});
    EXPECT_EQ(ReadBytes(m_Work + "/PJ1_Log_data.csv"), kStepLog);
    EXPECT_TRUE(WorkNamesStartingWith("Oven").empty());

    ASSERT_EQ(m_Session.SaveProject(m_Target + "/Oven2.tcs", false), kAnswerYes);
    EXPECT_EQ(ZipEntryData(m_Target + "/Oven2.tcs", "Oven2_Log_data.csv"), kStepLog);
    EXPECT_EQ(ZipEntryData(m_Target + "/Oven2.tcs", "Oven2_Log_AT.csv"), kAtLog);
}

// Guards against a file left from an earlier failed save under the new name
// slipping into the new project.
TEST_F(SaveProjectFixture, LeftoversOfTheNewNameDoNotEnterTheArchive) {
    P().Data2().Clear();   // the model page writes no Data2/Data3 now
    WriteBytes(m_Work + "/Oven_Data2.csv", "left over");
    WriteBytes(m_Work + "/Oven_Log_AT.csv", "left over log");
    ASSERT_EQ(m_Session.SaveProject(m_Target + "/Oven.tcs", false), kAnswerYes);
    EXPECT_FALSE(ArchiveHas(m_Target + "/Oven.tcs", "Oven_Data2.csv"));
    EXPECT_EQ(ZipEntryData(m_Target + "/Oven.tcs", "Oven_Log_AT.csv"), kAtLog);
}

// Guards against the project copy of Else.csv being missing from a save,
// and a failed write of it failing the save.
TEST_F(SaveProjectFixture, WriteProjectFilesWritesElseAndEveryExistingPageInOrder) {
    CFakePage logging(true);
    CFakePage model(true);
    m_Session.UseStorePages(-1);
    m_Session.SetPage(kPageLogging, &logging);
    m_Session.SetPage(kPageModel, &model);
    ASSERT_TRUE(m_Session.WriteProjectFiles(m_Target + "/Oven.tcs"));
    EXPECT_TRUE(Exists(m_Work + "/Oven_Else.csv"));
    EXPECT_FALSE(Exists(m_Work + "/Oven_Set.csv"));   // no settings page
    EXPECT_EQ(logging.lastFolder, m_Work);
    EXPECT_EQ(model.calls, 1);
    EXPECT_EQ(m_Session.GetState(), kStateNew);   // only a whole save makes it saved
}

// Guards against a save reporting success while a log the project had is no
// longer in the work folder: the saved archive would silently lose it.
TEST_F(SaveProjectFixture, ALiveFileThatWentMissingFailsTheSave) {
    ASSERT_EQ(m_Session.SaveProject(m_Target + "/Oven.tcs", false), kAnswerYes);
    const std::string archiveBefore = ReadBytes(m_Target + "/Oven.tcs");
    std::filesystem::remove(m_Work + "/Oven_Log_AT.csv");
    S().SetModified(true);
    EXPECT_EQ(m_Session.SaveProject(m_Session.ProjectPath(), true), kAnswerNo);
    EXPECT_EQ(m_Ui.errors, std::vector<int>{3005});
    EXPECT_EQ(ReadBytes(m_Target + "/Oven.tcs"), archiveBefore);
    EXPECT_EQ(m_Session.GetSaveState(), kStateSavedModified);
    EXPECT_EQ(m_Session.SaveProject(m_Target + "/Other.tcs", false), kAnswerNo);
    EXPECT_FALSE(Exists(m_Target + "/Other.tcs"));
}

// Guards against the simulation series being dropped by a save under a new
// name when no simulation page exists to rewrite it.
TEST_F(SaveProjectFixture, SavingUnderANewNameKeepsTheSimulationSeriesWithoutItsPage) {
    ASSERT_EQ(m_Session.SaveProject(m_Target + "/Oven.tcs", false), kAnswerYes);
    const std::string sim = ReadBytes(m_Work + "/Oven_Sim_data.csv");
    ASSERT_FALSE(sim.empty());
    m_Session.UseStorePages(kPageModel);
    ASSERT_EQ(m_Session.SaveProject(m_Target + "/Oven2.tcs", false), kAnswerYes);
    EXPECT_EQ(ZipEntryData(m_Target + "/Oven2.tcs", "Oven2_Sim_data.csv"), sim);
    EXPECT_EQ(ReadBytes(m_Target + "/Oven2_Sim_data.csv"), sim);
}

// Guards against the staging files of a save cut short by a crash piling up
// beside the archive (each as large as the archive), and against removing
// anything that is not such a leftover of ours.
TEST_F(SaveProjectFixture, StaleStagingFilesOfTheTargetGoAtTheNextSave) {
    // The id of a process that has ended.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string alive = std::to_string(::getppid());
    const std::vector<std::string> stale = {".Oven.tcs.part-" + dead + "-3", ".Oven.tcs.part-" + dead + "-4.Ab12Cd",
                                            ".Oven_Log_data.csv.part-" + dead + "-0"};
    const std::vector<std::string> kept = {".Oven.tcs.part-" + alive + "-1", ".Oven.tcs.part-x-1",
                                           ".Other.tcs.part-" + dead + "-1", "Oven.tcs.part-" + dead + "-1",
                                           ".Oven.tcs.part-" + dead + "-1.toolong", ".Oven.tcs.keep-" + dead + "-1"};
    for (const std::string& folder : {m_Target, m_Work}) {
        for (const std::string& name : stale) WriteBytes(folder + "/" + name, std::string(4096, 'z'));
        for (const std::string& name : kept) WriteBytes(folder + "/" + name, "not ours to remove");
    }
    ASSERT_EQ(m_Session.SaveProject(m_Target + "/Oven.tcs", false), kAnswerYes);
    for (const std::string& folder : {m_Target, m_Work}) {
        for (const std::string& name : stale) EXPECT_FALSE(Exists(folder + "/" + name)) << folder << "/" << name;
        for (const std::string& name : kept) EXPECT_TRUE(Exists(folder + "/" + name)) << folder << "/" << name;
    }
    EXPECT_TRUE(ArchiveHas(m_Target + "/Oven.tcs", "Oven_Log_AT.csv"));
}
