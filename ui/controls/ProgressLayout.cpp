/*
 * Scales a fixed template from dialog units to pixels, horizontally by baseX / 4 and vertically by
 * baseY / 8, and then moves the text line if there is no abort button.
 */
#include "ui/controls/ProgressLayout.h"

namespace varnex::ui {

namespace {

// a * b / c rounded half away from zero, in 64 bits.
int MulDivRounded(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    // Adding half the divisor away from zero before the truncating division does the rounding; c
    // must be positive. 230 units at baseX 7 give 1610, then 1612 / 4 = 403.
    const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int>(q);
}

// The dialog template, in dialog units.
constexpr int kClientW = 230, kClientH = 89;
constexpr int kTextX = 7, kTextY = 7, kTextW = 215, kTextH = 16;
constexpr int kBarX = 7, kBarY = 33, kBarW = 216, kBarH = 15;
constexpr int kButtonX = 77, kButtonY = 66, kButtonW = 69, kButtonH = 16;

PixelRect ToPixels(int x, int y, int w, int h, int baseX, int baseY) {
    return {DialogUnitsToPixelsX(x, baseX), DialogUnitsToPixelsY(y, baseY), DialogUnitsToPixelsX(w, baseX),
            DialogUnitsToPixelsY(h, baseY)};
}

}  // namespace

int DialogUnitsToPixelsX(int units, int baseX) { return MulDivRounded(units, baseX, 4); }
int DialogUnitsToPixelsY(int units, int baseY) { return MulDivRounded(units, baseY, 8); }

ProgressLayout MakeProgressLayout(int baseX, int baseY, bool allowAbort) {
    ProgressLayout layout;
    layout.clientWidth = DialogUnitsToPixelsX(kClientW, baseX);
    layout.clientHeight = DialogUnitsToPixelsY(kClientH, baseY);
    layout.text = ToPixels(kTextX, kTextY, kTextW, kTextH, baseX, baseY);
    layout.bar = ToPixels(kBarX, kBarY, kBarW, kBarH, baseX, baseY);
    layout.button = ToPixels(kButtonX, kButtonY, kButtonW, kButtonH, baseX, baseY);
    // With baseY 16 the client height is 178 and the text height 32, so y becomes 89 - 32 = 57.
    if (!allowAbort) layout.text.y = layout.clientHeight / 2 - layout.text.height;
    return layout;
}

}  // namespace varnex::ui
