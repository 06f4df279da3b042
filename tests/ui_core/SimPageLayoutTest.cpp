// Where the simulation page places its controls.

#include <gtest/gtest.h>

#include <vector>

#include "ui/pages/SimPageLayout.h"

namespace {

using namespace varnex::pages;

void ExpectRect(const PageRect& r, int x, int y, int w, int h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

bool Overlap(const PageRect& a, const PageRect& b) {
    return a.width > 0 && b.width > 0 && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Guards against controls placed from the wrong edge (the result block and
// buttons hang on the right and bottom edges, the sliders stretch).
TEST(SimPageLayout, PlacesControlsFromTheClientSize) {
    const SimPageRects r = LayoutSimPage(994, 636);
    ExpectRect(r.graphButton, 664, 31, 100, 22);
    ExpectRect(r.conditionButton, 776, 31, 100, 22);
    ExpectRect(r.writeButton, 888, 31, 100, 22);
    ExpectRect(r.messages, 664, 57, 325, 100);
    ExpectRect(r.columnHeads[0], 796, 310, 63, 22);
    ExpectRect(r.columnHeads[1], 861, 310, 63, 22);
    ExpectRect(r.columnHeads[2], 926, 310, 63, 22);
    ExpectRect(r.recordedCheck, 885, 336, 15, 22);
    ExpectRect(r.baseCheck, 950, 336, 15, 22);
    ExpectRect(r.rowLabels[0], 662, 362, 130, 22);
    ExpectRect(r.results[2][1], 861, 414, 63, 22);
    ExpectRect(r.results[5][2], 926, 498, 63, 22);
    ExpectRect(r.sliders[0].name, 39, 530, 94, 22);
    ExpectRect(r.sliders[0].slider, 167, 531, 561, 20);
    ExpectRect(r.sliders[1].rangeEdit, 730, 556, 30, 22);
    ExpectRect(r.sliders[2].rightEnd, 762, 582, 30, 22);
    ExpectRect(r.sliders[3].columns[0], 796, 609, 63, 22);
    EXPECT_EQ(r.sliders[3].rangeEdit.width, 0);   // alpha has no range digits
    ExpectRect(r.atButton, 5, 530, 30, 22);
    ExpectRect(r.dCheck, 20, 585, 15, 15);
    ExpectRect(r.alphaCheck, 20, 612, 15, 15);
    ExpectRect(r.pvFrame, 5, 5, 649, 364);
    ExpectRect(r.mvFrame, 5, 375, 649, 145);
}

// Guards against frames that overlap each other or the controls beside and
// below them at the window sizes a user may choose, and negative sizes when
// the window is made very small.
TEST(SimPageLayout, FramesKeepClearOfTheControls) {
    for (int w : {700, 994, 1600}) {
        for (int h : {400, 636, 1000}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            const SimPageRects r = LayoutSimPage(w, h);
            EXPECT_LT(r.pvFrame.y + r.pvFrame.height, r.mvFrame.y);
            EXPECT_EQ(r.mvFrame.y + r.mvFrame.height, h - 116);
            std::vector<PageRect> others = {r.graphButton, r.messages, r.zoomButton, r.waveformLabel, r.atButton};
            for (const PageRect& l : r.rowLabels) others.push_back(l);
            for (const SimSliderRowRects& s : r.sliders) {
                others.push_back(s.name);
                others.push_back(s.slider);
            }
            for (const PageRect& o : others) {
                EXPECT_FALSE(Overlap(r.pvFrame, o));
                EXPECT_FALSE(Overlap(r.mvFrame, o));
            }
        }
    }
    const SimPageRects tiny = LayoutSimPage(100, 100);
    EXPECT_GE(tiny.pvFrame.width, 0);
    EXPECT_GE(tiny.pvFrame.height, 0);
    EXPECT_GE(tiny.mvFrame.height, 0);
    EXPECT_GE(tiny.sliders[0].slider.width, 0);
}

}  // namespace
