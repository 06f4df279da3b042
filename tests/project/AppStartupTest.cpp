#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/SettingFiles.h"
#include "files/project/AppStartup.h"
#include "files/project/ProjectPaths.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "tests/project/ProjectFixture.h"

using namespace varnex::project;

class CRecordedStartup : public IStartupMessages {
public:
    void ShowMessage(int id, const std::string&) override { shown.push_back(id); }
    std::vector<int> shown;
};

class AppStartup : public ProjectTest {
protected:
    void TearDown() override {
        varnex::UseBuiltinLanguage();
        ProjectTest::TearDown();
    }
    // A program folder whose Else.csv names the language.
    std::string ProgramFolder(const std::string& language) {
        const std::string dir = Sub("program-" + language);
        GetSettingData()->SetLanguage(language);
        EXPECT_TRUE(CElse().SaveData(dir, "x"));
        std::filesystem::rename(dir + "/x_Else.csv", dir + "/Else.csv");
        DeleteProjectData();
        DeleteSettingData();
        return dir;
    }
    CRecordedStartup m_Messages;
    varnex::CInstanceLock m_Lock;
};

// Guards against a language name being accepted loosely.
TEST(Language, OnlyTheThreeNamesAreKnown) {
    EXPECT_EQ(LanguageFromName("Japanese"), UiLanguage::Japanese);
    EXPECT_EQ(LanguageFromName("English"), UiLanguage::English);
    EXPECT_EQ(LanguageFromName("Chinese"), UiLanguage::Chinese);
    EXPECT_EQ(LanguageFromName("english"), UiLanguage::Unknown);
    EXPECT_EQ(LanguageFromName("French"), UiLanguage::Unknown);
    EXPECT_EQ(LanguageFromName(""), UiLanguage::Unknown);
}

// Guards against a start that stops without a configuration file instead of
// continuing in Japanese, or that forgets the default folder and the path.
TEST_F(AppStartup, MissingConfigurationShows3004AndRunsInJapanese) {
    const StartupResult r =
        StartApplication({"/home/u/My", "Projects/Oven.tcs"}, m_Messages, m_Lock, Sub("empty-program"));
    EXPECT_TRUE(r.run) << r.reason;
    EXPECT_FALSE(r.configRead);
    EXPECT_EQ(r.language, "Japanese");
    EXPECT_EQ(m_Messages.shown, std::vector<int>{3004});
    EXPECT_EQ(r.projectPath, "/home/u/My Projects/Oven.tcs");
    EXPECT_TRUE(std::filesystem::is_directory(Root() + "/docs/Halvane Simulator"));
    EXPECT_TRUE(m_Lock.IsHeld());
}

// Guards against an unknown language starting the program or showing a message.
TEST_F(AppStartup, UnknownLanguageEndsWithoutAMessage) {
    const StartupResult r = StartApplication({}, m_Messages, m_Lock, ProgramFolder("French"));
    EXPECT_FALSE(r.run);
    EXPECT_TRUE(r.configRead);
    EXPECT_TRUE(m_Messages.shown.empty());
    EXPECT_FALSE(m_Lock.IsHeld());
}

// Guards against the language table not replacing the texts, or a missing
// table stopping the program.
TEST_F(AppStartup, EnglishLoadsItsTableBesideTheProgram) {
    const std::string dir = ProgramFolder("English");
    const StartupResult noTable = StartApplication({}, m_Messages, m_Lock, dir);
    EXPECT_TRUE(noTable.run);
    EXPECT_EQ(varnex::LoadString(3004), "ファイルを開くことができませんでした。");
    m_Lock.Release();

    WriteBytes(dir + "/LanguageEN.txt", "3004\tThe file could not be opened.\n");
    const StartupResult r = StartApplication({}, m_Messages, m_Lock, dir);
    EXPECT_TRUE(r.run);
    EXPECT_EQ(r.language, "English");
    EXPECT_EQ(varnex::LoadString(3004), "The file could not be opened.");
    EXPECT_TRUE(m_Messages.shown.empty());
}

// Guards against a language other than Japanese starting when the program's
// own folder is unknown (its table cannot be found).
TEST_F(AppStartup, UnknownProgramFolderFallsBackToJapaneseConfiguration) {
    const StartupResult r = StartApplication({}, m_Messages, m_Lock, "");
    EXPECT_TRUE(r.run);
    EXPECT_EQ(r.language, "Japanese");
    EXPECT_EQ(m_Messages.shown, std::vector<int>{3004});
}

// Guards against a second instance running beside the first (both would
// empty the same work folder).
TEST_F(AppStartup, SecondInstanceShows3003AndEnds) {
    varnex::CInstanceLock first;
    ASSERT_EQ(first.Acquire(varnex::InstanceLockPath(kInstanceName)), varnex::LockResult::Acquired);
    const StartupResult r = StartApplication({}, m_Messages, m_Lock, ProgramFolder("Japanese"));
    EXPECT_FALSE(r.run);
    EXPECT_EQ(m_Messages.shown, std::vector<int>{3003});
    first.Release();
    EXPECT_TRUE(StartApplication({}, m_Messages, m_Lock, ProgramFolder("Japanese")).run);
}

// Guards against a default folder that cannot be created letting the program start.
TEST_F(AppStartup, DefaultFolderThatCannotBeMadeEnds) {
    WriteBytes(Root() + "/docs", "a file where the documents folder should be");
    const StartupResult r = StartApplication({}, m_Messages, m_Lock, ProgramFolder("Japanese"));
    EXPECT_FALSE(r.run);
    EXPECT_NE(r.reason.find("Halvane Simulator"), std::string::npos);
}

// Guards against a lock that outlives a crashed program, or one that can be
// redirected through a planted link.
TEST_F(AppStartup, InstanceLockIsReleasedWhenTheHolderEnds) {
    const std::string path = Root() + "/lock-test.lock";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        varnex::CInstanceLock held;
        _exit(held.Acquire(path) == varnex::LockResult::Acquired ? 0 : 1);   // ends without releasing
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    varnex::CInstanceLock lock;
    EXPECT_EQ(lock.Acquire(path), varnex::LockResult::Acquired);
    varnex::CInstanceLock second;
    EXPECT_EQ(second.Acquire(path), varnex::LockResult::HeldElsewhere);

    const std::string link = Root() + "/planted.lock";
    ASSERT_EQ(::symlink((Root() + "/elsewhere").c_str(), link.c_str()), 0);
    EXPECT_EQ(second.Acquire(link), varnex::LockResult::Failed);
    EXPECT_FALSE(Exists(Root() + "/elsewhere"));
}

// Guards against the shipped configuration drifting from the program's
// defaults, or not being placed beside the built programs.
TEST_F(AppStartup, ShippedElseCsvHoldsTheDefaultsAndJapanese) {
    const std::string dir = Sub("defaults");
    ASSERT_TRUE(CElse().SaveData(dir, "x"));
    EXPECT_EQ(ReadBytes(VARNEX_SHIPPED_ELSE_CSV), ReadBytes(dir + "/x_Else.csv"));
    EXPECT_EQ(ReadBytes(varnex::ExecutableFolder() + "/Else.csv"), ReadBytes(VARNEX_SHIPPED_ELSE_CSV));
    GetSettingData()->SetLanguage("English");
    ASSERT_TRUE(CElse().LoadAppConfig());
    EXPECT_EQ(GetSettingData()->GetLanguage(), "Japanese");
}
