#pragma once
// The arithmetic of the live logging charts, without any window: the shared
// time scale (one tick = TimeInterval seconds = 5 pixels), the value scales
// of the PV and MV plots, the grids, the scale ticks and labels, the time
// bar's ticks and labels, the scroll bar and the page's scrolling, and the
// visible part of the display series. The chart widgets only draw what
// these functions give them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnex::logchart {

inline constexpr int kTickPixels = 5;        // one time tick
inline constexpr int kLabelEvery = 10;       // ticks between two time labels
inline constexpr int kLeadTicks = 10;        // the right edge runs this far ahead of the newest sample
inline constexpr int kPvDivisions = 20;      // horizontal divisions of the PV plot
inline constexpr int kMvDivisions = 12;      // horizontal divisions of the MV plot
inline constexpr double kMvMin = -10.0;      // MV axis, percent
inline constexpr double kMvMax = 110.0;

// The view of the charts: written by the page on the UI thread, read by the
// charts when they paint.
struct LoggingView {
    std::int64_t startTime = 0;   // calendar seconds: start of the run or of the loaded log
    std::int64_t nowTime = 0;     // calendar seconds: now, or the loaded log's last record
    float leftEdge = 0.0f;        // pixels from the start time
    float rightEdge = 0.0f;
    bool scrolled = false;        // the user moved the window away from the live end
    float heightMin = 0.0f;       // PV axis
    float heightMax = 1300.0f;
    int timeInterval = 1;         // seconds per tick
};

// ---- time scale

// 5 x ((now - start + 10 x interval) div interval) pixels; 0 for an
// interval of 0 or less.
float RightEdge(std::int64_t now, std::int64_t start, int timeInterval);

// The left edge that shows the live end in a window `width` pixels wide.
inline float LiveLeftEdge(float rightEdge, int width) { return rightEdge - static_cast<float>(width); }

// The same, never below 0 (after a log was loaded and after the graph
// settings changed).
float LiveLeftEdgeFromZero(float rightEdge, int width);

// Where the ticks of a drawing `width` pixels wide begin: the first time
// shown is now - (width div 5 - 10) x interval, not before the start, or,
// when the user scrolled, the start plus the left edge's whole ticks. The
// plots place samples by t0 (calendar seconds); the time bar labels its
// ticks by elapsed0 (time since the start).
struct FirstTick {
    std::int64_t t0 = 0;        // calendar seconds of the last 10-tick boundary (counted from start) at or before the left side
    int tickPhase = 0;          // ticks from t0 to the left side, 0..9
    std::int64_t elapsed0 = 0;  // t0 - start (the labels' time base)
};
FirstTick ComputeFirstTick(const LoggingView& view, int width);

// x of a sample taken at calendar second `t`:
// trunc((t - t0) x 5 / interval - 5 x tick phase).
int SampleX(std::int64_t t, const FirstTick& first, int timeInterval);

// ---- value scale

// y of a value in a plot `height` pixels high with `divisions` divisions
// over [min, max]: above max 0, below min `height`, else
// h - ceil((v - min) / step x (h / n)) with n = 5 x divisions and
// step = (max - min) / n, in float arithmetic; n or step 0 gives `height`.
int ValueToY(double value, double min, double max, int height, int divisions);

// ---- grids

// y of the PV plot's horizontal lines: trunc(i x height / 20), i = 0..20.
std::vector<int> PvGridRows(int height);
// y of the MV plot's lines at 100 %, 50 % and 0 %: i = 1, 6, 11 of 12.
std::vector<int> MvGridRows(int height);
// x of the vertical lines on every fifth tick: (5 - tick phase) x 5, then
// every 25 pixels while x < width.
std::vector<int> GridColumns(int width, int tickPhase);

// ---- value scales beside the plots

struct ScaleTick {
    int y = 0;             // from the scale window's top
    int length = 0;        // pixels left of the axis
    bool labelled = false;
    std::string label;     // unshortened text
};

// The axis of a scale `width` pixels wide: width - trunc(0.03 x width).
int ScaleAxisX(int width);
// Right end of the label boxes: axis - 2 x trunc(0.05 x width).
int ScaleLabelRight(int width);

// The PV scale: 101 ticks from `top` over `height` pixels at
// top + trunc(k x height / 100 - 0.02 x k); every fifth (counted from the
// bottom) long and labelled "%.2f" from heightMin at the bottom to heightMax
// at the top, the others short.
std::vector<ScaleTick> PvScaleTicks(int top, int height, int width, double heightMin, double heightMax);
// The MV scale: ticks at k = 1, 6, 11 of 12 divisions, labelled "100", "50", "0".
std::vector<ScaleTick> MvScaleTicks(int top, int height, int width);

// Removes the last character while the text is at least as wide as the box.
std::string ShortenLabel(std::string text, int boxWidth, const std::function<int(const std::string&)>& textWidth);

// ---- time bar

struct TimeBarTick {
    int x = 0;
    int bottom = 0;         // the tick runs from y 0 down to here
    bool labelled = false;
    std::string label;      // "%H:%M:%S" of the time since the start
};

// Ticks of a time bar `width` x `height` pixels whose two-line labels are
// `labelHeight` high (label box from height - 2 - labelHeight to height - 2;
// tick space a = box top - 2): every tenth tick long (0.8 a) and labelled,
// every fifth middle (0.5 a), the others short (0.25 a).
std::vector<TimeBarTick> TimeBarTicks(const LoggingView& view, int width, int height, int labelHeight,
                                      bool labels);
// "%H:%M:%S" of `seconds` since the start, wrapping after 24 hours.
std::string ElapsedLabel(std::int64_t seconds);

// ---- scroll bar and scrolling

struct ScrollBarState {
    int max = 0;    // range 0..max (the time bar's width)
    int page = 0;   // thumb size, at most max
    int pos = 0;    // thumb position, 0..max - page
};
// The scroll bar of a time bar `width` pixels wide for the window edges:
// right 0 -> position 0, page 0 (page `width` when left is 0 too); else
// position ceil(left / right x width), page ceil(width / right x width) and
// not above width.
ScrollBarState ScrollBarFor(float leftEdge, float rightEdge, int width);

enum class ScrollCode { kLineLeft, kLineRight, kPageLeft, kPageRight, kThumbTrack, kOther };

struct ScrollResult {
    bool changed = false;   // false: nothing happens
    float leftEdge = 0.0f;
    bool scrolled = false;
};
// The page's reaction to a scroll of the time bar: the new left edge,
// limited to 0 .. right - width; scrolled when it lies below right - width.
ScrollResult Scroll(ScrollCode code, int thumbPosition, float leftEdge, float rightEdge, int width);

// ---- the visible samples

// Indices [first, last] of the samples a plot draws: from one before the
// first sample not earlier than t0 to the first sample whose x lies beyond
// the width (x >= width; inclusive). Empty (first > last) when no sample is at or after
// t0. `times` must be in time order (binary search).
struct IndexRange {
    std::size_t first = 1;
    std::size_t last = 0;
    bool Empty() const { return first > last; }
};
IndexRange VisibleRange(const std::int64_t* times, std::size_t count, const FirstTick& first, int timeInterval,
                        int width);

// One pixel column of a series: the first, lowest, highest and last y of
// the points that fall on it, in drawing order.
struct ColumnPoints {
    int x = 0;
    int first = 0, min = 0, max = 0, last = 0;
};
// Reduces a polyline to its pixel columns: consecutive points with the same
// x become one column. Drawing first -> min -> max -> last per column covers
// exactly what the full polyline covers.
void ReduceToColumns(const int* xs, const int* ys, std::size_t count, std::vector<ColumnPoints>& out);

}  // namespace varnex::logchart
