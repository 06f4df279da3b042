#pragma once
// Where the simulation page puts its controls for a client area of W x H
// pixels (no window needed): the buttons and the message area at the top
// right, the result block anchored to the right and the bottom, the four
// slider rows along the bottom and the two trend frames filling the rest
// (PV above MV, about 5 : 2).

namespace varnex::pages {

struct PageRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The three result columns: current, recorded, base.
inline constexpr int kSimColumns = 3;
// Rows of the result block: settling time, MV integral, overshoot, start SP,
// SP, SP change time.
inline constexpr int kSimResultRows = 6;
// Slider rows: P, I, D, alpha.
inline constexpr int kSimSliderRows = 4;

struct SimSliderRowRects {
    PageRect name;
    PageRect leftEnd;
    PageRect slider;
    PageRect rangeEdit;   // none (width 0) for alpha
    PageRect rightEnd;
    PageRect columns[kSimColumns];
};

struct SimPageRects {
    PageRect graphButton, conditionButton, writeButton;
    PageRect messages;
    PageRect zoomButton;
    PageRect columnHeads[kSimColumns];   // current head, record button, base head
    PageRect waveformLabel;
    PageRect recordedCheck, baseCheck;
    PageRect rowLabels[kSimResultRows];
    PageRect results[kSimResultRows][kSimColumns];
    SimSliderRowRects sliders[kSimSliderRows];
    PageRect atButton;
    PageRect dCheck, alphaCheck;
    PageRect pvFrame, mvFrame;
};

SimPageRects LayoutSimPage(int width, int height);

}  // namespace varnex::pages
