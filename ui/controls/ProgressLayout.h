#pragma once
// Geometry of the progress window without any window: the dialog template
// in dialog units (230 x 89; text line, bar, abort button) turned into
// pixels for the dialog font's base units, and where the text line goes
// when there is no abort button (its lower edge at half the client height,
// so the line stands just above the middle).

namespace varnex::ui {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct ProgressLayout {
    int clientWidth = 0;
    int clientHeight = 0;
    PixelRect text;     // the message line
    PixelRect bar;      // the progress bar (placed even when hidden)
    PixelRect button;   // the abort button (placed even when hidden)
};

// Dialog units to pixels for a font whose average character width is
// `baseX` and height `baseY`: x * baseX / 4 and y * baseY / 8, rounded
// half away from zero (as the dialog manager does).
int DialogUnitsToPixelsX(int units, int baseX);
int DialogUnitsToPixelsY(int units, int baseY);

// The window's layout for those base units. Without the abort button the
// text line keeps its size and moves so that its lower edge lies at half the
// client height (rounded towards zero).
ProgressLayout MakeProgressLayout(int baseX, int baseY, bool allowAbort);

}  // namespace varnex::ui
