#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/ShellRules.h"

namespace {

using namespace varnex::shell;

// Guards against the port dialog proposing another port than the one in
// use, ignoring the cable's model, or choosing a later cable port.
TEST(PortChoice, PortInUseElseFirstCablePortElseFirstPort) {
    struct Case {
        const char* name;
        std::vector<PortChoiceItem> items;
        int current;
        int expected;
    };
    const Case cases[] = {
        {"in use beats an earlier cable port", {{3, "COM3", "USB K31-UAXR5"}, {5, "COM5", "serial"}}, 5, 1},
        {"no port chosen: the cable", {{1, "COM1", "serial"}, {7, "COM7", "K31-UAXR5 cable"}}, 0, 1},
        {"in use missing, no cable: first", {{1, "COM1", "a"}, {2, "COM2", "b"}}, 9, 0},
        {"first of two cable ports", {{1, "a", "x"}, {2, "b", "K31-UAXR5"}, {3, "c", "K31-UAXR5"}}, 0, 1},
        {"in use before a cable port", {{2, "b", "x"}, {4, "d", "K31-UAXR5"}}, 2, 0},
        {"model must match exactly", {{1, "a", "k31-uaxr5"}, {2, "b", "K31-UAXR"}}, 0, 0},
        {"empty list", {}, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ChoosePortIndex(c.items, c.current), c.expected) << c.name;
}

// Guards against a port number above 100, or a negative one, reaching the
// store.
TEST(PortChoice, OnlyNumbersUpToHundredAreStored) {
    struct Case { int number; bool stored; };
    const Case cases[] = {{0, true}, {1, true}, {100, true}, {101, false}, {-1, false}, {-100, false}};
    for (const Case& c : cases) EXPECT_EQ(IsStorablePortNumber(c.number), c.stored) << c.number;
}

TEST(PortChoice, ItemTextIsNameAndDescription) {
    EXPECT_EQ(PortItemText({3, "/dev/ttyUSB0", "USB Serial Port"}), "/dev/ttyUSB0(USB Serial Port)");
}

// Guards against commands enabled during a logging run, or Save offered
// without a project.
TEST(CommandState, FollowsProjectStateAndLock) {
    struct Case { int state; bool locked; bool menuBar; bool saveCommands; };
    const Case cases[] = {
        {0, false, true, false}, {1, false, true, true}, {2, false, true, true}, {3, false, true, true},
        {4, false, true, true},  {3, true, false, true},  {0, true, false, false},
    };
    for (const Case& c : cases) {
        const CommandState s = ComputeCommandState(c.state, c.locked);
        EXPECT_EQ(s.menuBar, c.menuBar) << c.state << c.locked;
        EXPECT_EQ(s.closeBox, !c.locked) << c.state << c.locked;
        EXPECT_EQ(s.saveCommands, c.saveCommands) << c.state << c.locked;
    }
}

// Guards against a manual path with a doubled or missing separator, or a
// path made up when the program's folder is unknown.
TEST(ManualPath, BesideTheProgram) {
    EXPECT_EQ(ManualPath("/opt/varnex/bin"), "/opt/varnex/bin/Manual.pdf");
    EXPECT_EQ(ManualPath("/opt/varnex/bin/"), "/opt/varnex/bin/Manual.pdf");
    EXPECT_EQ(ManualPath(""), "");
}

// Guards against a '%' in a path or translation being taken as a format, or
// the argument being placed twice.
TEST(WithArgument, ReplacesTheFirstPlaceholderOnly) {
    EXPECT_EQ(WithArgument("%s.tcsへの変更を保存しますか？", "Oven"), "Oven.tcsへの変更を保存しますか？");
    EXPECT_EQ(WithArgument("open %s", "/p/100%s%d"), "open /p/100%s%d");
    EXPECT_EQ(WithArgument("no argument", "x"), "no argument");
}

// Guards against screenshot names that leave the target folder or collide
// with an empty name.
TEST(ShotFileName, KeepsNamesInTheFolder) {
    EXPECT_EQ(ShotFileName("main_settings"), "main_settings.png");
    EXPECT_EQ(ShotFileName("../x/y"), "___x_y.png");
    EXPECT_EQ(ShotFileName(""), "shot.png");
}

}  // namespace
