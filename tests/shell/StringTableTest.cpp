#include <gtest/gtest.h>

#include <fstream>

#include "resources/StringTable.h"

namespace {

using namespace varnex;

TEST(StringTable, BuiltinJapaneseTexts) {
    UseBuiltinLanguage();
    EXPECT_EQ(LoadString(3001), "Halvane Simulator\n\nVersion 1.00");
    EXPECT_EQ(LoadString(12020), "20:熱電対[RL-Ⅱ](0～1300℃/0～2300ﾟF)");
    EXPECT_EQ(LoadString(99999), "");
    for (int id = 12000; id <= 12024; ++id) EXPECT_TRUE(HasString(id)) << id;
}

// A language table overrides by id; ids it lacks fall back to Japanese; a bad
// file leaves the current language in place.
TEST(StringTable, LanguageTableOverridesAndFallsBack) {
    const std::string good = testing::TempDir() + "/en.txt";
    const std::string bad = testing::TempDir() + "/bad.txt";
    {
        std::ofstream(good) << "# test table\n3004\tThe file could not be opened.\n3001\tHalvane Simulator\\n\\nVersion 1.00\n";
        std::ofstream(bad) << "3004\tOther\nnot-a-line\n";
    }
    ASSERT_TRUE(LoadLanguageTable(good));
    EXPECT_EQ(LoadString(3004), "The file could not be opened.");
    EXPECT_EQ(LoadString(3001), "Halvane Simulator\n\nVersion 1.00");
    EXPECT_EQ(LoadString(3005), "ファイルを保存することができませんでした。");
    std::string error;
    EXPECT_FALSE(LoadLanguageTable(bad, &error));
    EXPECT_NE(error.find(":2:"), std::string::npos);
    EXPECT_EQ(LoadString(3004), "The file could not be opened.");
    UseBuiltinLanguage();
    EXPECT_EQ(LoadString(3004), "ファイルを開くことができませんでした。");
}

}  // namespace
