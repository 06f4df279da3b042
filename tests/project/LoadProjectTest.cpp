#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "files/project/ProjectArchive.h"
#include "files/project/ProjectLoad.h"
#include "files/project/ProjectPaths.h"
#include "tests/project/ProjectData.h"
#include "tests/project/ProjectFixture.h"

using namespace varnex::project;

// Records the messages an open shows.
class CRecordedMessages : public IProjectMessages {
public:
    int AskYesNoCancel(int id, const std::string&) override {
        asked.push_back(id);
        return kAnswerNo;
    }
    void ShowError(int id, const std::string&) override { errors.push_back(id); }
    std::vector<int> asked;
    std::vector<int> errors;
};

class LoadProjectFixture : public ProjectTest {
protected:
    // Packs a complete project 'Oven' in the work folder; `edit` may remove or
    // spoil files before packing. Then resets the store and the folder to what
    // an open finds: only the archive.
    template <typename Edit>
    void PrepareArchive(Edit edit) {
        m_Work = Sub("work");
        FillProject();
        WriteAllProjectFiles(m_Work, "Oven");
        edit(m_Work);
        ASSERT_TRUE(PackProject(m_Work, "Oven"));
        for (const std::string& n : Names(m_Work))
            if (n != "Oven.tcs") std::filesystem::remove(m_Work + "/" + n);
        DeleteProjectData();
        DeleteSettingData();
    }
    void Remove(const std::string& name) { std::filesystem::remove(m_Work + "/Oven_" + name); }
    void Spoil(const std::string& name) { WriteBytes(m_Work + "/Oven_" + name, "Nothing,Here\r\nx,y\r\n"); }

    std::string m_Work;
    CRecordedMessages m_Messages;
};

// Guards against a complete project not reaching the simulation page or a
// file not being read into the store.
TEST_F(LoadProjectFixture, CompleteProjectOpensUpToTheSimulationPage) {
    PrepareArchive([](const std::string&) {});
    int highest = -1;
    ASSERT_TRUE(LoadProject(m_Work, "Oven", &m_Messages, highest));
    EXPECT_EQ(highest, 3);
    EXPECT_TRUE(m_Messages.errors.empty());
    EXPECT_FLOAT_EQ(S().GetP(), 12.5f);
    EXPECT_EQ(S().GetLogInterval(), 2);
    EXPECT_EQ(P().LogData().GetCount(), 50);
    EXPECT_EQ(P().Data1().GetCount(), 40);
    EXPECT_EQ(P().Data2().GetCount(), 30);
    EXPECT_DOUBLE_EQ(P().GetDelta_t(), 2.0);
    EXPECT_EQ(P().NowRun().GetCount(), 5);
    EXPECT_FLOAT_EQ(S().GetGraphPVMax(), 250.0f);
    EXPECT_FALSE(S().GetLogConditionReset());
}

struct LoadCase {
    const char* label;
    const char* file;   // file to change
    bool spoil;         // spoil it (else remove it)
    int highestPage;
    int errors;         // count of message 3004
    bool logLoaded;
};

class LoadProjectTable : public LoadProjectFixture, public ::testing::WithParamInterface<LoadCase> {};

// Guards against the highest page, the messages or the loaded log differing
// from the step table of the open.
TEST_P(LoadProjectTable, StopsAtTheFirstMissingOrBadFile) {
    const LoadCase& c = GetParam();
    PrepareArchive([&](const std::string&) { c.spoil ? Spoil(c.file) : Remove(c.file); });
    S().SetLogConditionReset(true);   // the open clears it unless it ends at the settings
    int highest = -1;
    ASSERT_TRUE(LoadProject(m_Work, "Oven", &m_Messages, highest));
    EXPECT_EQ(highest, c.highestPage);
    EXPECT_EQ(m_Messages.errors, std::vector<int>(static_cast<size_t>(c.errors), 3004));
    EXPECT_EQ(P().LogData().GetCount(), c.logLoaded ? 50 : 0);
    EXPECT_EQ(S().GetLogConditionReset(), c.highestPage == 0);
    if (c.highestPage == 0) {
        // Only the settings page stays reachable: the unpacked files are gone.
        EXPECT_TRUE(Names(m_Work).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LoadProjectTable,
    ::testing::Values(LoadCase{"SetMissing", "Set.csv", false, 0, 1, false},
                      LoadCase{"SetBad", "Set.csv", true, 0, 1, false},
                      LoadCase{"LogConditionMissing", "Log_condition.csv", false, 0, 0, false},
                      LoadCase{"LogConditionBad", "Log_condition.csv", true, 0, 1, false},
                      LoadCase{"LogMissing", "Log_data.csv", false, 1, 0, false},
                      LoadCase{"LogBad", "Log_data.csv", true, 1, 0, false},
                      LoadCase{"ModelMissing", "Model.csv", false, 1, 0, true},
                      LoadCase{"ModelBad", "Model.csv", true, 1, 1, true},
                      LoadCase{"Data1Bad", "Data1.csv", true, 1, 1, true},
                      LoadCase{"Data2Missing", "Data2.csv", false, 2, 0, true},
                      LoadCase{"Data3Bad", "Data3.csv", true, 2, 1, true},
                      LoadCase{"SimConditionMissing", "Sim_condition.csv", false, 2, 0, true},
                      LoadCase{"SimDataMissing", "Sim_data.csv", false, 2, 0, true},
                      LoadCase{"SimDataBad", "Sim_data.csv", true, 2, 1, true},
                      LoadCase{"ElseMissingDoesNotMatter", "Else.csv", false, 3, 0, true}),
    [](const auto& tc) { return std::string(tc.param.label); });

// Guards against values of the previously open project surviving an open
// of a project that lacks them.
TEST_F(LoadProjectFixture, OpenStartsFromTheDefaults) {
    PrepareArchive([&](const std::string&) { Remove("Model.csv"); });
    FillProject();   // the "previous project"
    int highest = -1;
    ASSERT_TRUE(LoadProject(m_Work, "Oven", &m_Messages, highest));
    EXPECT_EQ(highest, 1);
    EXPECT_DOUBLE_EQ(P().GetDelta_t(), 0.0);
    EXPECT_EQ(P().Data1().GetCount(), 0);
    EXPECT_EQ(P().NowRun().GetCount(), 0);
    EXPECT_FLOAT_EQ(S().GetGraphPVMax(), 0.0f);
    EXPECT_EQ(P().GetModel_Range_End(), 0);
}

// Guards against a damaged archive leaving partial files in the work folder
// or being reported as opened.
TEST_F(LoadProjectFixture, DamagedArchiveFailsAndLeavesTheWorkFolderClean) {
    m_Work = Sub("work");
    WriteBytes(m_Work + "/Oven.tcs", "PK\x03\x04 but nothing after");
    WriteBytes(m_Work + "/Other_Set.csv", "another project's file");
    int highest = -1;
    EXPECT_FALSE(LoadProject(m_Work, "Oven", &m_Messages, highest));
    EXPECT_EQ(Names(m_Work), (std::set<std::string>{"Other_Set.csv"}));
    EXPECT_FALSE(LoadProject(m_Work, "", &m_Messages, highest));
    EXPECT_FALSE(LoadProject("", "Oven", &m_Messages, highest));
}
