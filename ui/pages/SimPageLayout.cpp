/*
 * Computes the rectangles of the simulation page from the client size alone. Most positions are
 * offsets from the right or bottom edge, so the result block and slider rows move with the window
 * while the sliders and trend frames take up the change in size.
 */
#include "ui/pages/SimPageLayout.h"

#include <algorithm>

namespace varnex::pages {

namespace {

// In a small window the differences go negative; width and height stop at 0, but x and y may still
// be negative.
PageRect R(int x, int y, int w, int h) { return {x, y, std::max(0, w), std::max(0, h)}; }

}  // namespace

SimPageRects LayoutSimPage(int W, int H) {
    SimPageRects r;
    r.graphButton = R(W - 330, 31, 100, 22);
    r.conditionButton = R(W - 218, 31, 100, 22);
    r.writeButton = R(W - 106, 31, 100, 22);
    r.messages = R(W - 330, 57, 325, 100);
    r.zoomButton = R(W - 330, 5, 22, 22);

    const int labelX = W - 332;
    const int columnX[kSimColumns] = {W - 198, W - 133, W - 68};
    for (int c = 0; c < kSimColumns; ++c) r.columnHeads[c] = R(columnX[c], H - 326, 63, 22);
    r.waveformLabel = R(labelX, H - 300, 130, 22);
    r.recordedCheck = R(W - 109, H - 300, 15, 22);
    r.baseCheck = R(W - 44, H - 300, 15, 22);
    const int rowY[kSimResultRows] = {H - 274, H - 248, H - 222, H - 190, H - 164, H - 138};
    for (int row = 0; row < kSimResultRows; ++row) {
        r.rowLabels[row] = R(labelX, rowY[row], 130, 22);
        for (int c = 0; c < kSimColumns; ++c) r.results[row][c] = R(columnX[c], rowY[row], 63, 22);
    }

    const int sliderY[kSimSliderRows] = {H - 106, H - 80, H - 54, H - 27};
    for (int row = 0; row < kSimSliderRows; ++row) {
        const int y = sliderY[row];
        SimSliderRowRects& s = r.sliders[row];
        s.name = R(39, y, 94, 22);
        s.leftEnd = R(135, y, 30, 22);
        // Ends 2 px before the range edit: with W = 1000 it runs from 167 to 734 and the edit
        // starts at 736.
        s.slider = R(167, y + 1, W - 433, 20);
        s.rangeEdit = row == kSimSliderRows - 1 ? PageRect{W - 264, y, 0, 0} : R(W - 264, y, 30, 22);
        s.rightEnd = R(W - 232, y, 30, 22);
        for (int c = 0; c < kSimColumns; ++c) s.columns[c] = R(columnX[c], y, 63, 22);
    }
    r.atButton = R(5, H - 106, 30, 22);
    r.dCheck = R(20, H - 51, 15, 15);
    r.alphaCheck = R(20, H - 24, 15, 15);

    // Trend frames between y = 5 and y = H - 116, about 5 : 2, 5 px apart.
    const int frameWidth = W - 345;
    // Example: H = 826 gives a PV height of (5 * 710 - 50) / 7 = 500, ending at 505; MV is 200
    // high and starts at 510.
    r.pvFrame = R(5, 5, frameWidth, (5 * (H - 116) - 50) / 7);
    // Limited here and not only in R, because the frame's y is computed from it.
    const int mvHeight = std::max(0, 2 * (H - 126) / 7);
    r.mvFrame = R(5, H - 116 - mvHeight, frameWidth, mvHeight);
    return r;
}

}  // namespace varnex::pages
