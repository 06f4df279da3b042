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

// Guards against a prefix that would place files in another folder.
TEST(ProjectPrefix, PlainPrefixHasNoSeparator) {
    EXPECT_TRUE(IsPlainPrefix("Oven"));
    EXPECT_TRUE(IsPlainPrefix(".."));   // '.._Set.csv' is a plain name
    EXPECT_FALSE(IsPlainPrefix(""));
    EXPECT_FALSE(IsPlainPrefix("../Oven"));
    EXPECT_FALSE(IsPlainPrefix(std::string("a\0b", 3)));
}
