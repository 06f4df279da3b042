#include <gtest/gtest.h>

#include "ui/controls/ProgressLayout.h"

namespace {

using varnex::ui::MakeProgressLayout;
using varnex::ui::PixelRect;
using varnex::ui::ProgressLayout;

struct LayoutCase {
    int baseX, baseY;
    bool allowAbort;
    int clientW, clientH;
    PixelRect text, bar, button;
};

// Guards against a window of the wrong size, controls that drift from the
// template, and a text line that is not moved (or moved with the wrong
// rounding) when the abort button is hidden.
TEST(ProgressLayout, TemplateInPixelsAndTextLineAboveTheMiddleWithoutAbort) {
    const LayoutCase cases[] = {
        // 6 x 12 base units: 230 x 89 -> 345 x 133.5, rounded away from zero.
        {6, 12, true, 345, 134, {11, 11, 323, 24}, {11, 50, 324, 23}, {116, 99, 104, 24}},
        // Without abort the line's lower edge sits at 134 / 2 = 67.
        {6, 12, false, 345, 134, {11, 43, 323, 24}, {11, 50, 324, 23}, {116, 99, 104, 24}},
        // Odd client height: 167 / 2 = 83 (towards zero), minus 30.
        {7, 15, false, 403, 167, {12, 53, 376, 30}, {12, 62, 378, 28}, {135, 124, 121, 30}},
        {7, 15, true, 403, 167, {12, 13, 376, 30}, {12, 62, 378, 28}, {135, 124, 121, 30}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baseX << "x" << c.baseY << " abort " << c.allowAbort);
        const ProgressLayout layout = MakeProgressLayout(c.baseX, c.baseY, c.allowAbort);
        EXPECT_EQ(layout.clientWidth, c.clientW);
        EXPECT_EQ(layout.clientHeight, c.clientH);
        EXPECT_EQ(layout.text, c.text);
        EXPECT_EQ(layout.bar, c.bar);
        EXPECT_EQ(layout.button, c.button);
    }
}

}  // namespace
