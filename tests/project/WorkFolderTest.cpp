#include <gtest/gtest.h>

#include <set>
#include <string>

#include "files/project/ProjectPaths.h"
#include "files/project/WorkFolder.h"
#include "tests/project/ProjectFixture.h"

using namespace varnex::project;

class WorkFolderFiles : public ProjectTest {
protected:
    // Every file of the set and the archive for the prefix, each holding its own name.
    void WriteSet(const std::string& folder, const std::string& prefix) {
        for (const ProjectFile& f : ProjectFileSet()) WriteBytes(folder + "/" + prefix + "_" + f.name, f.name);
        WriteBytes(folder + "/" + prefix + ".tcs", "archive");
    }
};

// Guards against a check that misses the archive alone, a case variant, or
// that counts another project whose name merely starts alike.
TEST_F(WorkFolderFiles, AnyProjectFileExistsSeesOnlyThePrefixsFiles) {
    const std::string dir = Sub("w");
    EXPECT_FALSE(AnyProjectFileExists(dir, "PJ1"));
    WriteBytes(dir + "/PJ10_Set.csv", "x");
    WriteBytes(dir + "/pj1_Set.csv", "x");
    WriteBytes(dir + "/PJ1_Set.csv.bak", "x");
    EXPECT_FALSE(AnyProjectFileExists(dir, "PJ1"));
    WriteBytes(dir + "/PJ1_log_at.CSV", "x");
    EXPECT_TRUE(AnyProjectFileExists(dir, "PJ1"));
    std::filesystem::remove(dir + "/PJ1_log_at.CSV");
    WriteBytes(dir + "/PJ1.tcs", "x");
    EXPECT_TRUE(AnyProjectFileExists(dir, "PJ1"));
}

// Guards against the live series being deleted when they must stay, or kept
// when they must go, and against touching another project's files.
TEST_F(WorkFolderFiles, DeleteProjectFilesKeepsLiveSubsetUnlessAsked) {
    const std::string dir = Sub("w");
    WriteSet(dir, "PJ1");
    WriteSet(dir, "Oven");
    WriteBytes(dir + "/PJ1_Log_at.csv", "variant");
    ASSERT_TRUE(DeleteProjectFiles(dir, "PJ1", false));
    std::set<std::string> left;
    for (const std::string& n : Names(dir))
        if (n.rfind("PJ1", 0) == 0) left.insert(n);
    EXPECT_EQ(left, (std::set<std::string>{"PJ1_Log_AT.csv", "PJ1_Log_at.csv", "PJ1_Log_data.csv",
                                           "PJ1_Sim_data.csv"}));
    ASSERT_TRUE(DeleteProjectFiles(dir, "PJ1", true));
    for (const std::string& n : Names(dir)) EXPECT_EQ(n.rfind("PJ1", 0), std::string::npos) << n;
    EXPECT_EQ(Names(dir).size(), 12u);   // Oven's 11 files and archive
    EXPECT_TRUE(DeleteProjectFiles(dir, "Absent", true));
}

// Guards against the logs not following the project to its new name, or an
// old target log surviving the copy.
TEST_F(WorkFolderFiles, CopyLogFilesCopiesBothLogsToTheNewPrefix) {
    const std::string dir = Sub("w");
    WriteBytes(dir + "/PJ1_Log_AT.csv", "at log");
    WriteBytes(dir + "/PJ1_Log_data.csv", "step log");
    WriteBytes(dir + "/Oven_Log_data.csv", "old step log");
    ASSERT_TRUE(CopyLogFiles(dir, dir, "PJ1", "Oven"));
    EXPECT_EQ(ReadBytes(dir + "/Oven_Log_AT.csv"), "at log");
    EXPECT_EQ(ReadBytes(dir + "/Oven_Log_data.csv"), "step log");
    EXPECT_EQ(ReadBytes(dir + "/PJ1_Log_data.csv"), "step log");
    // Nothing to copy is no failure; same folder and prefix copies nothing.
    EXPECT_TRUE(CopyLogFiles(dir, dir, "Absent", "Other"));
    EXPECT_FALSE(Exists(dir + "/Other_Log_AT.csv"));
    EXPECT_TRUE(CopyLogFiles(dir, dir, "PJ1", "PJ1"));
    EXPECT_EQ(ReadBytes(dir + "/PJ1_Log_AT.csv"), "at log");
}

// Guards against a copy that fails silently (source unreadable).
TEST_F(WorkFolderFiles, CopyLogFilesReportsAFailedCopy) {
    const std::string dir = Sub("w");
    ASSERT_EQ(::symlink((dir + "/missing").c_str(), (dir + "/PJ1_Log_AT.csv").c_str()), 0);
    EXPECT_FALSE(CopyLogFiles(dir, dir, "PJ1", "Oven"));
    EXPECT_FALSE(Exists(dir + "/Oven_Log_AT.csv"));
}

// Guards against the export leaving out the readable copies, creating ones
// that do not exist, or keeping a stale copy of the archive being replaced.
TEST_F(WorkFolderFiles, ExportProjectPlacesArchiveAndReadableCopies) {
    const std::string work = Sub("w");
    const std::string target = Sub("p");
    WriteBytes(work + "/Oven.tcs", "new archive");
    WriteBytes(work + "/Oven_Log_data.csv", "new log");
    WriteBytes(work + "/Oven_Set.csv", "settings");
    WriteBytes(target + "/Oven.tcs", "old archive");
    WriteBytes(target + "/Oven_Sim_data.csv", "old simulation");
    WriteBytes(target + "/Oven_Log_data.csv", "old log");
    WriteBytes(target + "/Other.tcs", "someone else");
    ASSERT_TRUE(ExportProject(work, target, "Oven"));
    EXPECT_EQ(Names(target), (std::set<std::string>{"Oven.tcs", "Oven_Log_data.csv", "Other.tcs"}));
    EXPECT_EQ(ReadBytes(target + "/Oven.tcs"), "new archive");
    EXPECT_EQ(ReadBytes(target + "/Oven_Log_data.csv"), "new log");
    // Equal folders: nothing to do.
    EXPECT_TRUE(ExportProject(work, work + "/.", "Oven"));
}

// Guards against an export that fails half-way leaving the previous saved
// project damaged: every copy is staged before anything is replaced.
TEST_F(WorkFolderFiles, FailedExportLeavesThePreviousProjectIntact) {
    const std::string work = Sub("w");
    const std::string target = Sub("p");
    WriteBytes(work + "/Oven.tcs", "new archive");
    ASSERT_EQ(::symlink((work + "/missing").c_str(), (work + "/Oven_Log_data.csv").c_str()), 0);
    WriteBytes(target + "/Oven.tcs", "old archive");
    WriteBytes(target + "/Oven_Sim_data.csv", "old simulation");
    const std::set<std::string> before = Names(target);
    EXPECT_FALSE(ExportProject(work, target, "Oven"));
    EXPECT_EQ(Names(target), before);   // no temporary file left either
    EXPECT_EQ(ReadBytes(target + "/Oven.tcs"), "old archive");
    EXPECT_EQ(ReadBytes(target + "/Oven_Sim_data.csv"), "old simulation");
    // Without an archive to export nothing happens either.
    std::filesystem::remove(work + "/Oven_Log_data.csv");
    std::filesystem::remove(work + "/Oven.tcs");
    EXPECT_FALSE(ExportProject(work, target, "Oven"));
    EXPECT_EQ(ReadBytes(target + "/Oven.tcs"), "old archive");
}

// Guards against files of an earlier run mixing with this one, and against
// the start-up deleting sub-folders or failing on a missing folder.
TEST_F(WorkFolderFiles, InitWorkFolderEmptiesOrCreatesTheWorkFolder) {
    ASSERT_TRUE(InitWorkFolder());
    const std::string work = WorkFolderPath();
    EXPECT_EQ(work, Root() + "/docs/Halvane Simulator/system");
    EXPECT_EQ(GetSettingData()->GetWorkFolder(), work);
    EXPECT_TRUE(std::filesystem::is_directory(work));
    WriteBytes(work + "/PJ1_Set.csv", "old");
    WriteBytes(work + "/.PJ1_Set.csv.part-1-1", "old temp");
    std::filesystem::create_directories(work + "/keep");
    WriteBytes(work + "/keep/inner.csv", "inner");
    ASSERT_TRUE(InitWorkFolder());
    EXPECT_EQ(Names(work), (std::set<std::string>{"keep"}));
    EXPECT_TRUE(Exists(work + "/keep/inner.csv"));
}

// Guards against files moved aside being lost: put back they hold their
// bytes under their names (replacing what took their place); released they
// are gone; left alone the destructor puts them back. Other prefixes stay.
TEST_F(WorkFolderFiles, SetAsideRestoresReleasesOrPutsBackOnItsOwn) {
    const std::string dir = Sub("w");
    WriteSet(dir, "PJ1");
    WriteBytes(dir + "/PJ2_Set.csv", "other");
    const std::set<std::string> before = Names(dir);
    {
        CSetAside aside;
        ASSERT_TRUE(aside.MoveAside(dir, "PJ1"));
        EXPECT_FALSE(AnyProjectFileExists(dir, "PJ1"));
        EXPECT_TRUE(Exists(dir + "/PJ2_Set.csv"));
        WriteBytes(dir + "/PJ1_Set.csv", "what replaced it");
        EXPECT_TRUE(aside.Restore());
    }
    EXPECT_EQ(Names(dir), before);
    EXPECT_EQ(ReadBytes(dir + "/PJ1_Set.csv"), "Set.csv");
    {
        CSetAside aside;
        ASSERT_TRUE(aside.MoveAside(dir, "PJ1"));
    }
    EXPECT_EQ(Names(dir), before);
    {
        CSetAside aside;
        ASSERT_TRUE(aside.MoveAside(dir, "PJ1"));
        aside.Release();
    }
    EXPECT_EQ(Names(dir), (std::set<std::string>{"PJ2_Set.csv"}));
}
