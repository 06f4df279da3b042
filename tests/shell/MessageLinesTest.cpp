#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/MessageLines.h"

namespace {

using Lines = std::vector<std::string>;

// Guards against a message area that grows past its limit, drops the newest
// line instead of the oldest, or drops more than one.
TEST(MessageLines, AppendKeepsTheLimitByDroppingTheOldest) {
    struct Case { Lines before; int max; Lines after; };
    const Case cases[] = {
        {{}, 3, {"new"}},
        {{"a"}, 3, {"a", "new"}},
        {{"a", "b"}, 3, {"a", "b", "new"}},
        {{"a", "b", "c"}, 3, {"b", "c", "new"}},
        {{"a"}, 1, {"new"}},
        {{"a", "b", "c", "d"}, 3, {"b", "c", "d", "new"}},   // one line goes per append
    };
    for (const Case& c : cases) {
        Lines lines = c.before;
        varnex::AppendMessageLine(lines, "new", c.max);
        EXPECT_EQ(lines, c.after) << "before " << c.before.size() << " lines, max " << c.max;
    }
}

// Guards against a removal that leaves duplicates, removes partial matches
// or reorders the rest.
TEST(MessageLines, RemoveTakesEveryEqualLineOnly) {
    struct Case { Lines before; Lines after; };
    const Case cases[] = {
        {{"a", "x", "b"}, {"a", "b"}},
        {{"x", "a", "x", "x"}, {"a"}},
        {{"xx", "x ", "a"}, {"xx", "x ", "a"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Lines lines = c.before;
        varnex::RemoveMessageLine(lines, "x");
        EXPECT_EQ(lines, c.after);
    }
}

// Guards against a leading or trailing line break in the shown text.
TEST(MessageLines, JoinedWithoutOuterLineBreaks) {
    EXPECT_EQ(varnex::JoinMessageLines({}), "");
    EXPECT_EQ(varnex::JoinMessageLines({"a"}), "a");
    EXPECT_EQ(varnex::JoinMessageLines({"a", "", "b"}), "a\n\nb");
}

}  // namespace
