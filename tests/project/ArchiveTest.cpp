#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include "files/project/ProjectArchive.h"
#include "files/project/ProjectPaths.h"
#include "tests/project/ProjectFixture.h"

using namespace varnex::project;

extern char** environ;

class Archive : public ProjectTest {};

// Guards against files lost or changed by packing and unpacking, and against
// an archive that other zip tools could not read (entries '<prefix>_<name>').
TEST_F(Archive, PackAndUnpackRoundTripEveryFileByteForByte) {
    const std::string dir = Sub("w");
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "10:00:00.00," + std::to_string(i) + ",20.5,33.0\r\n";
    WriteBytes(dir + "/Oven_Set.csv", "Version\r\n1.00\r\n");
    WriteBytes(dir + "/Oven_Log_AT.csv", std::string("\x93\xfa\x95\x74,\x5c\r\n", 8));   // CP932 bytes
    WriteBytes(dir + "/Oven_Log_data.csv", big);
    WriteBytes(dir + "/Oven_Else.csv", "");
    WriteBytes(dir + "/Oven_notes.txt", "not part of the project");
    std::string error;
    ASSERT_TRUE(PackProject(dir, "Oven", &error)) << error;

    const std::string archive = dir + "/Oven.tcs";
    EXPECT_EQ(ZipNames(archive), (std::vector<std::string>{"Oven_Set.csv", "Oven_Log_AT.csv", "Oven_Log_data.csv",
                                                           "Oven_Else.csv"}));
    EXPECT_EQ(ZipEntryData(archive, "Oven_Log_data.csv"), big);

    const std::string out = Sub("out");
    ASSERT_TRUE(UnpackArchive(archive, out, "Oven", &error)) << error;
    EXPECT_EQ(Names(out), (std::set<std::string>{"Oven_Set.csv", "Oven_Log_AT.csv", "Oven_Log_data.csv",
                                                 "Oven_Else.csv"}));
    for (const char* name : {"Oven_Set.csv", "Oven_Log_AT.csv", "Oven_Log_data.csv", "Oven_Else.csv"})
        EXPECT_EQ(ReadBytes(out + "/" + name), ReadBytes(dir + "/" + name)) << name;
}

// Guards against packing an empty archive (libzip would not even write it)
// being reported as a saved project.
TEST_F(Archive, PackWithoutProjectFilesFails) {
    const std::string dir = Sub("w");
    WriteBytes(dir + "/Other_Set.csv", "x");
    std::string error;
    EXPECT_FALSE(PackProject(dir, "Oven", &error));
    EXPECT_NE(error.find("no project file"), std::string::npos) << error;
    EXPECT_FALSE(Exists(dir + "/Oven.tcs"));
}

// Guards against a failed pack damaging the existing archive or leaving a
// temporary file behind.
TEST_F(Archive, FailedPackKeepsTheExistingArchive) {
    const std::string dir = Sub("w");
    WriteBytes(dir + "/Oven_Set.csv", "settings");
    ASSERT_EQ(::symlink((dir + "/missing").c_str(), (dir + "/Oven_Model.csv").c_str()), 0);
    WriteBytes(dir + "/Oven.tcs", "previous archive");
    EXPECT_FALSE(PackProject(dir, "Oven"));
    EXPECT_EQ(ReadBytes(dir + "/Oven.tcs"), "previous archive");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"Oven.tcs", "Oven_Model.csv", "Oven_Set.csv"}));
}

// Guards against an archive renamed after saving (entries of the old name)
// opening as an empty project, and against a Windows spelling of a name
// reaching the readers under another name.
TEST_F(Archive, UnpackMapsEntriesToTheGivenPrefixAndTheSetsNames) {
    const std::string dir = Sub("w");
    MakeZip(dir + "/Furnace.tcs", {{"Oven_Set.csv", "s"}, {"OVEN_log_at.csv", "a"}, {"Oven_Log_data.csv", "d"}});
    // Two prefixes that differ only in case are still two projects.
    EXPECT_FALSE(UnpackProject(dir, "Furnace"));
    MakeZip(dir + "/Furnace.tcs", {{"Oven_Set.csv", "s"}, {"Oven_log_at.csv", "a"}, {"Oven_Log_data.csv", "d"}});
    std::string error;
    ASSERT_TRUE(UnpackProject(dir, "Furnace", &error)) << error;
    EXPECT_EQ(ReadBytes(dir + "/Furnace_Set.csv"), "s");
    EXPECT_EQ(ReadBytes(dir + "/Furnace_Log_AT.csv"), "a");
    EXPECT_EQ(ReadBytes(dir + "/Furnace_Log_data.csv"), "d");
    EXPECT_FALSE(Exists(dir + "/Oven_Set.csv"));
}

// Guards against another project's or foreign entries being written beside ours.
TEST_F(Archive, UnpackIgnoresEntriesOutsideTheProject) {
    const std::string dir = Sub("w");
    MakeZip(dir + "/PJ1.tcs", {{"PJ1_Set.csv", "s"}, {"Evil_Set.csv", "e"}, {"readme.txt", "r"},
                               {"pj1_Model.csv", "m"}});
    ASSERT_TRUE(UnpackProject(dir, "PJ1"));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"PJ1.tcs", "PJ1_Set.csv", "PJ1_Model.csv"}));
    std::vector<ArchiveMember> members;
    ASSERT_TRUE(InspectArchive(dir + "/PJ1.tcs", "PJ1", members));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].setName, "Set.csv");
    EXPECT_EQ(members[1].setName, "Model.csv");
    EXPECT_EQ(members[1].storedName, "pj1_Model.csv");
}

// Guards against a project zipped on Windows being refused because a second
// byte of its CP932 names is 0x5C (表 is 95 5C, 示 8E A6): the names are
// decoded before they are searched for separators.
TEST_F(Archive, Cp932EntryNamesAreDecodedBeforeTheChecks) {
    const std::string dir = Sub("w");
    const std::string title = "表示";   // the archive's own file name, in UTF-8
    MakeZip(dir + "/" + title + ".tcs", {{"\x95\x5C\x8E\xA6_Set.csv", "s"}, {"\x95\x5C\x8E\xA6_Log_AT.csv", "a"}});
    std::vector<ArchiveMember> members;
    std::string error;
    ASSERT_TRUE(InspectArchive(dir + "/" + title + ".tcs", title, members, &error)) << error;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].storedName, "表示_Set.csv");
    ASSERT_TRUE(UnpackProject(dir, title, &error)) << error;
    EXPECT_EQ(ReadBytes(dir + "/表示_Set.csv"), "s");
    EXPECT_EQ(ReadBytes(dir + "/表示_Log_AT.csv"), "a");
}

// One hostile or damaged archive and what it must not do.
struct HostileCase {
    const char* label;
    std::vector<ZipEntry> entries;
    const char* expectedError;   // part of the reason
};

class HostileArchive : public ProjectTest, public ::testing::WithParamInterface<HostileCase> {};

// Guards against an archive writing outside the folder, through a link, or
// beyond the bounds, and against a refused archive leaving partial files.
TEST_P(HostileArchive, IsRefusedAndWritesNothing) {
    const std::string outside = Sub("outside");
    const std::string dir = Sub("outside/w");
    WriteBytes(dir + "/PJ1_Set.csv", "previous settings");
    MakeZip(dir + "/PJ1.tcs", GetParam().entries);
    const std::set<std::string> before = Tree(Root());
    std::string error;
    EXPECT_FALSE(UnpackProject(dir, "PJ1", &error));
    EXPECT_NE(error.find(GetParam().expectedError), std::string::npos) << error;
    EXPECT_EQ(Tree(Root()), before);
    EXPECT_EQ(ReadBytes(dir + "/PJ1_Set.csv"), "previous settings");
}

constexpr unsigned kRegular = 0100644;
constexpr unsigned kLink = 0120777;
constexpr unsigned kFolder = 040755;

INSTANTIATE_TEST_SUITE_P(
    Archives, HostileArchive,
    ::testing::Values(
        HostileCase{"ParentPath", {{"PJ1_Model.csv", "m"}, {"../PJ1_Set.csv", "evil"}}, "not a plain file name"},
        HostileCase{"DeepParentPath", {{"a/../../PJ1_Set.csv", "evil"}}, "not a plain file name"},
        HostileCase{"AbsolutePath", {{"/tmp/PJ1_Set.csv", "evil"}}, "not a plain file name"},
        HostileCase{"BackslashPath", {{"..\\PJ1_Set.csv", "evil"}}, "not a plain file name"},
        // A real backslash after a CP932 character is still a separator.
        HostileCase{"Cp932BackslashPath", {{"\x95\x5C\\PJ1_Set.csv", "evil"}}, "not a plain file name"},
        HostileCase{"DrivePath", {{"C:PJ1_Set.csv", "evil"}}, "not a plain file name"},
        HostileCase{"DotDot", {{"..", "evil"}}, "not a plain file name"},
        HostileCase{"SymlinkEntry", {{"PJ1_Model.csv", "m", kRegular}, {"PJ1_Set.csv", "/etc/passwd", kLink}},
                    "not a regular file"},
        HostileCase{"FolderEntry", {{"PJ1_Set.csv", "", kFolder}}, "not a regular file"},
        HostileCase{"SameFileTwice", {{"PJ1_Log_at.csv", "a"}, {"PJ1_Log_AT.csv", "b"}}, "twice"},
        HostileCase{"SeveralForeignProjects", {{"A_Set.csv", "a"}, {"B_Log_condition.csv", "b"}}, "several"},
        HostileCase{"NoProjectFile", {{"readme.txt", "r"}}, "no project file"}),
    [](const auto& tc) { return std::string(tc.param.label); });

// Guards against a zip bomb: an entry above the bound is refused before a
// byte is written.
TEST_F(Archive, OversizeEntryIsRefused) {
    const std::string dir = Sub("w");
    MakeZip(dir + "/PJ1.tcs", {{"PJ1_Set.csv", "s"}, {"PJ1_Log_data.csv", std::string(4096, 'x')}});
    ArchiveLimits limits;
    limits.maxEntryBytes = 4095;
    std::string error;
    EXPECT_FALSE(UnpackArchive(dir + "/PJ1.tcs", dir, "PJ1", &error, limits));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    EXPECT_EQ(Names(dir), (std::set<std::string>{"PJ1.tcs"}));
    limits.maxEntryBytes = 4096;
    EXPECT_TRUE(UnpackArchive(dir + "/PJ1.tcs", dir, "PJ1", &error, limits)) << error;
}

// Guards against an archive with a huge number of entries being walked.
TEST_F(Archive, TooManyEntriesAreRefused) {
    const std::string dir = Sub("w");
    std::vector<ZipEntry> entries{{"PJ1_Set.csv", "s"}};
    for (int i = 0; i < 64; ++i) entries.push_back({"extra" + std::to_string(i) + ".txt", "x"});
    MakeZip(dir + "/PJ1.tcs", entries);
    std::string error;
    EXPECT_FALSE(UnpackProject(dir, "PJ1", &error));
    EXPECT_NE(error.find("65 entries"), std::string::npos) << error;
    EXPECT_EQ(Names(dir), (std::set<std::string>{"PJ1.tcs"}));
}

// Guards against damaged bytes being unpacked as project data, or a partial
// unpack staying behind.
TEST_F(Archive, DamagedArchivesFailAndLeaveTheFolderClean) {
    const std::string dir = Sub("w");
    std::string data;
    for (int i = 0; i < 3000; ++i) data += "line " + std::to_string(i * 7919 % 10007) + "\r\n";
    MakeZip(dir + "/PJ1.tcs", {{"PJ1_Set.csv", "settings"}, {"PJ1_Log_data.csv", data}});
    const std::string good = ReadBytes(dir + "/PJ1.tcs");

    // Not a zip at all, an empty file, a cut-off archive, flipped data bytes.
    const size_t at = good.find("PJ1_Log_data.csv") + 16 + 40;
    std::string flipped = good;
    for (size_t i = at; i < at + 16; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    for (const std::string& bytes : {std::string("Version,P\r\n1.00,8\r\n"), std::string(),
                                     good.substr(0, good.size() / 2), flipped}) {
        WriteBytes(dir + "/PJ1.tcs", bytes);
        std::string error;
        EXPECT_FALSE(UnpackProject(dir, "PJ1", &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Names(dir), (std::set<std::string>{"PJ1.tcs"}));
    }
    WriteBytes(dir + "/PJ1.tcs", good);
    EXPECT_TRUE(UnpackProject(dir, "PJ1"));
    EXPECT_EQ(ReadBytes(dir + "/PJ1_Log_data.csv"), data);
}

// Guards against a prefix that reaches into another folder.
TEST_F(Archive, PrefixWithSeparatorIsRefused) {
    const std::string dir = Sub("w");
    WriteBytes(Root() + "/x_Set.csv", "s");
    EXPECT_FALSE(PackArchive(dir, "../x", dir + "/x.tcs"));
    MakeZip(dir + "/PJ1.tcs", {{"PJ1_Set.csv", "s"}});
    EXPECT_FALSE(UnpackArchive(dir + "/PJ1.tcs", dir, "../PJ1"));
    EXPECT_FALSE(Exists(Root() + "/PJ1_Set.csv"));
}

// Guards against the archiver modes being case-sensitive or an unknown mode doing anything.
TEST_F(Archive, RunArchiverDispatchesModes) {
    const std::string dir = Sub("w");
    WriteBytes(dir + "/PJ1_Set.csv", "s");
    EXPECT_FALSE(RunArchiver("x", dir, "PJ1"));
    EXPECT_FALSE(Exists(dir + "/PJ1.tcs"));
    EXPECT_FALSE(RunArchiver("c", dir, ""));
    ASSERT_TRUE(RunArchiver("C", dir, "PJ1"));
    std::filesystem::remove(dir + "/PJ1_Set.csv");
    ASSERT_TRUE(RunArchiver("E", dir, "PJ1"));
    EXPECT_EQ(ReadBytes(dir + "/PJ1_Set.csv"), "s");
}

namespace {

// Runs the archiver program directly (no shell) and returns its exit status.
int RunArchiverProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = VARNEX_ARCHIVER_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// Guards against the archiver program breaking its contract: 0 on success,
// non-zero on any failure, and blanks or quotes in arguments taken literally.
TEST_F(Archive, ArchiverProgramKeepsItsExitCodeContract) {
    const std::string dir = Sub("My \"Projects\" $HOME");
    WriteBytes(dir + "/Oven 2_Set.csv", "s");
    EXPECT_EQ(RunArchiverProgram({"c", dir, "Oven 2"}), 0);
    EXPECT_EQ(ZipNames(dir + "/Oven 2.tcs"), (std::vector<std::string>{"Oven 2_Set.csv"}));
    std::filesystem::remove(dir + "/Oven 2_Set.csv");
    EXPECT_EQ(RunArchiverProgram({"e", dir, "Oven 2"}), 0);
    EXPECT_EQ(ReadBytes(dir + "/Oven 2_Set.csv"), "s");

    WriteBytes(dir + "/Bad.tcs", "not a zip");
    EXPECT_NE(RunArchiverProgram({"e", dir, "Bad"}), 0);
    EXPECT_NE(RunArchiverProgram({"c", dir, "Absent"}), 0);
    EXPECT_NE(RunArchiverProgram({"x", dir, "Oven 2"}), 0);
    EXPECT_NE(RunArchiverProgram({"c", dir}), 0);
}
