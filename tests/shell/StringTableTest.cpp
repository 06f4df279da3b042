#include <gtest/gtest.h>

#include <fstream>
#include <set>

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

namespace {

// Guards against a shipped language table that fails to load or lacks a text
// of the built-in table (that text would then show in Japanese).
TEST(StringTable, ShippedLanguageTablesAreCompleteAndLoad) {
    const std::string source = VARNEX_SOURCE_DIR;
    const std::string lang = source + "/resources/lang/";
    std::set<int> builtin;
    {
        std::ifstream in(source + "/resources/StringsJa.inc");
        std::string line;
        while (std::getline(in, line))
            if (line.size() > 1 && line[0] == '{') builtin.insert(std::stoi(line.substr(1)));
    }
    ASSERT_FALSE(builtin.empty());
    for (const char* file : {"LanguageEN.txt", "LanguageCH.txt"}) {
        SCOPED_TRACE(file);
        std::string error;
        ASSERT_TRUE(varnex::LoadLanguageTable(lang + file, &error)) << error;
        std::ifstream in(lang + file);
        std::set<int> ids;
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#') ids.insert(std::stoi(line));
        EXPECT_EQ(ids, builtin);
        EXPECT_EQ(varnex::LoadString(3001), "Halvane Simulator\n\nVersion 1.00");
    }
    varnex::UseBuiltinLanguage();
}

}  // namespace
