#include <gtest/gtest.h>

#include "files/project/ProjectPaths.h"

using namespace varnex::project;

struct SplitCase {
    const char* path;
    const char* folder;
    const char* fileName;
    const char* title;
};

class SplitProjectPathCases : public ::testing::TestWithParam<SplitCase> {};

// Guards against a wrong prefix (title) or a folder with a trailing separator.
TEST_P(SplitProjectPathCases, SplitsIntoFolderFileNameAndTitle) {
    const ProjectPathParts parts = SplitProjectPath(GetParam().path);
    EXPECT_EQ(parts.folder, GetParam().folder);
    EXPECT_EQ(parts.fileName, GetParam().fileName);
    EXPECT_EQ(parts.title, GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitProjectPathCases,
    ::testing::Values(SplitCase{"/p/Oven.tcs", "/p", "Oven.tcs", "Oven"},
                      SplitCase{"/home/u/My Projects/Oven.tcs", "/home/u/My Projects", "Oven.tcs", "Oven"},
                      SplitCase{"/Oven.tcs", "/", "Oven.tcs", "Oven"},
                      SplitCase{"Oven.tcs", ".", "Oven.tcs", "Oven"},
                      SplitCase{"/p/a.b.tcs", "/p", "a.b.tcs", "a.b"},
                      SplitCase{"/p/Oven", "/p", "Oven", "Oven"},
                      SplitCase{"/p/炉.tcs", "/p", "炉.tcs", "炉"}));

// Guards against an unquoted path with blanks being cut at the first blank.
TEST(ProjectPathFromArguments, JoinsArgumentsWithBlanksAndTrims) {
    EXPECT_EQ(ProjectPathFromArguments({"/home/u/My", "Projects/Oven.tcs"}), "/home/u/My Projects/Oven.tcs");
    EXPECT_EQ(ProjectPathFromArguments({"  /p/Oven.tcs\t"}), "/p/Oven.tcs");
    EXPECT_EQ(ProjectPathFromArguments({"/p/a", "", "b.tcs"}), "/p/a  b.tcs");
    EXPECT_EQ(ProjectPathFromArguments({}), "");
    EXPECT_EQ(ProjectPathFromArguments({" ", ""}), "");
}

// Guards against the AT log being outside the set when spelt as the writer spells it.
TEST(ProjectFileSetNames, CompareWithoutRegardToCase) {
    EXPECT_STREQ(CanonicalProjectFileName("Log_at.csv"), "Log_AT.csv");
    EXPECT_STREQ(CanonicalProjectFileName("SET.CSV"), "Set.csv");
    EXPECT_EQ(CanonicalProjectFileName("Set.csv.bak"), nullptr);
    EXPECT_EQ(CanonicalProjectFileName("Log_AT"), nullptr);
    int live = 0;
    for (const ProjectFile& f : ProjectFileSet()) live += f.live ? 1 : 0;
    EXPECT_EQ(live, 3);
    EXPECT_STREQ(ProjectFileSet().front().name, "Set.csv");
    EXPECT_STREQ(ProjectFileSet().back().name, "Else.csv");
}

// Guards against a prefix that would place files in another folder, break a
// file name, or be accepted by one command and refused by another (every
// command and the project commands use this one rule).
TEST(ProjectPrefix, OneRuleForEveryUser) {
    struct Case {
        std::string prefix;
        bool usable;
    };
    const Case cases[] = {
        {"Oven", true},
        {"a,b", true},                        // a comma is part of ordinary file names
        {"Oven 2 (copy)", true},
        {"炉の調整", true},
        {std::string(128, 'x'), true},        // the longest
        {std::string(129, 'x'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"../Oven", false},
        {"a/b", false},
        {"a\\b", false},                      // a folder separator where the project may be opened
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\x7f", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(IsUsableProjectPrefix(c.prefix, &why), c.usable) << c.prefix;
        EXPECT_EQ(why.empty(), c.usable) << c.prefix;
    }
}
