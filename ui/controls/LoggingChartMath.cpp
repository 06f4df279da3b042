/*
 * Turns the view's times, limits and pixel edges into positions and label texts, and keeps no
 * state between calls. ComputeFirstTick is the common start: its result feeds SampleX,
 * VisibleRange, GridColumns and TimeBarTicks, so samples, grid lines and time labels agree as long
 * as they are worked out from the same view and width. A series passes through VisibleRange, then
 * SampleX and ValueToY, then ReduceToColumns. Scroll goes from a user action to a new left edge,
 * and ScrollBarFor from the edges to a thumb.
 */
#include "ui/controls/LoggingChartMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace varnex::logchart {

namespace {

std::string Format(const char* format, double value) {
    // Text beyond 63 characters is cut. The decimal point follows LC_NUMERIC, which main sets back
    // to "C" after QApplication has taken the user's locale.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- time scale

float RightEdge(std::int64_t now, std::int64_t start, int timeInterval) {
    if (timeInterval <= 0) return 0.0f;
    // The integer division moves the edge in whole ticks: 25 s after the start at 2 s per tick
    // gives (25 + 20) / 2 = 22 ticks, so 110 pixels.
    const std::int64_t ticks = (now - start + static_cast<std::int64_t>(kLeadTicks) * timeInterval) / timeInterval;
    return static_cast<float>(kTickPixels * ticks);
}

float LiveLeftEdgeFromZero(float rightEdge, int width) {
    const float left = LiveLeftEdge(rightEdge, width);
    return left < 0.0f ? 0.0f : left;
}

FirstTick ComputeFirstTick(const LoggingView& view, int width) {
    FirstTick first;
    first.t0 = view.startTime;
    const int interval = view.timeInterval;
    if (interval <= 0) return first;
    const std::int64_t span = static_cast<std::int64_t>(width / kTickPixels - kLeadTicks) * interval;
    const std::int64_t candidate = view.nowTime - span;
    std::int64_t t = view.startTime;
    // The left edge counts only once the run has outgrown the window; until then the drawing
    // begins at the start time, scrolled or not.
    if (candidate > view.startTime) {
        t = view.scrolled ? view.startTime + static_cast<std::int64_t>(std::trunc(view.leftEdge / kTickPixels)) * interval
                          : candidate;
    }
    // A left edge below 0 (never kept by the page) shows the start.
    if (t < view.startTime) t = view.startTime;
    // With t held at or after the start, e is not negative and the remainders below stay in range.
    // Example: e = 83 s at 2 s per tick is tick 41, so the phase is 1 and t0 goes back 83 % 20 = 3
    // s to second 80, a labelled tick.
    const std::int64_t e = t - view.startTime;
    first.tickPhase = static_cast<int>((e / interval) % kLabelEvery);
    first.t0 = t - e % (static_cast<std::int64_t>(kLabelEvery) * interval);
    first.elapsed0 = first.t0 - view.startTime;
    return first;
}

int SampleX(std::int64_t t, const FirstTick& first, int timeInterval) {
    if (timeInterval <= 0) return 0;
    // Continuing with t0 at second 80, phase 1 and 2 s per tick, a sample at second 83 lands on 3
    // x 5 / 2 - 5 = 2.5, so x = 2. Samples between t0 and the left side get an x of 0 or below.
    const double x = static_cast<double>(t - first.t0) * kTickPixels / timeInterval -
                     static_cast<double>(kTickPixels * first.tickPhase);
    return static_cast<int>(std::trunc(x));
}

// ---------------------------------------------------------------- value scale

int ValueToY(double value, double min, double max, int height, int divisions) {
    if (value > max) return 0;
    if (value < min) return height;
    // Example: 650 on an axis of 0 to 1300, 400 pixels high with 20 divisions: n = 100, a step is
    // 13 units or 4 pixels, up = 200 and y = 200. Rounding up lifts a value just above the minimum
    // one pixel off the bottom.
    const int n = kTickPixels * divisions;
    if (n == 0) return height;
    const float fmin = static_cast<float>(min);
    const float step = (static_cast<float>(max) - fmin) / static_cast<float>(n);
    if (step == 0.0f) return height;
    const float pixelsPerStep = static_cast<float>(height) / static_cast<float>(n);
    const float up = std::ceil((static_cast<float>(value) - fmin) / step * pixelsPerStep);
    return height - static_cast<int>(up);
}

// ---------------------------------------------------------------- grids

std::vector<int> PvGridRows(int height) {
    std::vector<int> rows;
    for (int i = 0; i <= kPvDivisions; ++i) rows.push_back(i * height / kPvDivisions);
    return rows;
}

std::vector<int> MvGridRows(int height) {
    std::vector<int> rows;
    // The axis runs from 110 down to -10 in 12 divisions of 10 percent, so line i stands for 110 -
    // 10 x i. MvScaleTicks uses the same three numbers; change both together.
    for (int i : {1, 6, 11}) rows.push_back(i * height / kMvDivisions);
    return rows;
}

std::vector<int> GridColumns(int width, int tickPhase) {
    std::vector<int> columns;
    // For phases above 5 the first x is negative and falls outside the drawing: phase 7 gives -10,
    // then 15, which is where tick 10 stands. Phase 0 starts at 25, without a line on the left
    // border.
    for (int x = (5 - tickPhase) * kTickPixels; x < width; x += 5 * kTickPixels) columns.push_back(x);
    return columns;
}

// ---------------------------------------------------------------- scales

int ScaleAxisX(int width) { return width - static_cast<int>(0.03 * width); }

// For a width of 72 the axis is at 70 and a long tick is 3 pixels, so labels end at 64, one tick
// length clear of the tick's outer end.
int ScaleLabelRight(int width) { return ScaleAxisX(width) - 2 * static_cast<int>(0.05 * width); }

std::vector<ScaleTick> PvScaleTicks(int top, int height, int width, double heightMin, double heightMax) {
    std::vector<ScaleTick> ticks;
    const int longTick = static_cast<int>(0.05 * width);
    const int shortTick = static_cast<int>(0.02 * width);
    // The limits are floats in the view; the label values are worked out in float too.
    const float min = static_cast<float>(heightMin);
    const float perLabel = (static_cast<float>(heightMax) - min) / static_cast<float>(kPvDivisions);
    // k counts from the top down while the label number j counts from the bottom up, so k = 0 has
    // j = 20 and carries the upper limit. On an axis of 0 to 1300 a label step is 65: k = 95 gives
    // "65.00".
    for (int k = 0; k <= 100; ++k) {
        ScaleTick tick;
        // The 0.02 x k term draws the ticks slightly together towards the top: over 400 pixels the
        // lowest one stands at 398 instead of 400.
        tick.y = top + static_cast<int>(std::trunc(k * height / 100.0 - 0.02 * k));
        const bool isLong = (100 - k) % 5 == 0;
        tick.length = isLong ? longTick : shortTick;
        if (isLong) {
            const int j = (100 - k) / 5;
            tick.labelled = true;
            tick.label = Format("%.2f", static_cast<double>(min + perLabel * static_cast<float>(j)));
        }
        ticks.push_back(tick);
    }
    return ticks;
}

std::vector<ScaleTick> MvScaleTicks(int top, int height, int width) {
    std::vector<ScaleTick> ticks;
    for (int k : {1, 6, 11}) {
        ScaleTick tick;
        tick.y = top + static_cast<int>(std::trunc(k * height / 12.0 - 0.02 * k));
        tick.length = static_cast<int>(0.05 * width);
        tick.labelled = true;
        tick.label = Format("%.0f", (12 - k) * 10.0 - 10.0);
        ticks.push_back(tick);
    }
    return ticks;
}

// The width is measured again after each cut, and the text must end up strictly narrower than the
// box. A box of width 0 ends with an empty text, which is what stops the loop.
std::string ShortenLabel(std::string text, int boxWidth, const std::function<int(const std::string&)>& textWidth) {
    // Whole UTF-8 characters go (the labels are ASCII digits in practice).
    while (!text.empty() && textWidth(text) >= boxWidth) {
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
        // begins it.
        std::size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.erase(cut);
    }
    return text;
}

// ---------------------------------------------------------------- time bar

std::string ElapsedLabel(std::int64_t seconds) {
    // The remainder of a negative number is negative in C++, hence the correction. With s in
    // 0..86399 the text has eight characters: 90061 s gives 3661 s, "01:01:01".
    std::int64_t s = seconds % 86400;
    if (s < 0) s += 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    return text;
}

std::vector<TimeBarTick> TimeBarTicks(const LoggingView& view, int width, int height, int labelHeight, bool labels) {
    std::vector<TimeBarTick> ticks;
    const int space = height - 2 - labelHeight - 2;
    const FirstTick first = ComputeFirstTick(view, width);
    // c counts ticks from t0, not from the left side, so it selects the tick length and gives the
    // label's time. With phase 1, elapsed0 80 and 2 s per tick, the first label is at x = 45,
    // where c = 10: 80 + 20 s, "00:01:40".
    int c = first.tickPhase;
    for (int x = 0; x < width; x += kTickPixels, ++c) {
        TimeBarTick tick;
        tick.x = x;
        if (c % kLabelEvery == 0) {
            tick.bottom = static_cast<int>(0.8 * space);
            if (labels) {
                tick.labelled = true;
                tick.label = ElapsedLabel(first.elapsed0 + static_cast<std::int64_t>(c) * view.timeInterval);
            }
        } else if (c % 5 == 0) {
            tick.bottom = static_cast<int>(0.5 * space);
        } else {
            tick.bottom = static_cast<int>(0.25 * space);
        }
        ticks.push_back(tick);
    }
    return ticks;
}

// ---------------------------------------------------------------- scrolling

ScrollBarState ScrollBarFor(float leftEdge, float rightEdge, int width) {
    ScrollBarState state;
    state.max = width < 0 ? 0 : width;
    if (rightEdge == 0.0f) {
        state.page = leftEdge == 0.0f ? state.max : 0;
        return state;
    }
    const double right = rightEdge;
    const double page = std::ceil(state.max / right * state.max);
    // The page comes first because it limits the position. Width 600, left 600 and right 1200 give
    // page 300 and position 300, the live end. The clamps absorb the rounding up, and a right edge
    // smaller than the width, where the thumb fills the bar.
    state.page = static_cast<int>(std::clamp(page, 0.0, static_cast<double>(state.max)));
    const double pos = std::ceil(leftEdge / right * state.max);
    state.pos = static_cast<int>(std::clamp(pos, 0.0, static_cast<double>(state.max - state.page)));
    return state;
}

ScrollResult Scroll(ScrollCode code, int thumbPosition, float leftEdge, float rightEdge, int width) {
    ScrollResult result;
    const float halfPage = std::ceil(static_cast<float>(width) * 0.5f);
    float left = leftEdge;
    switch (code) {
    case ScrollCode::kLineLeft:
        if (leftEdge < 1.0f) return result;
        left = leftEdge - kTickPixels;
        break;
    case ScrollCode::kLineRight: left = leftEdge + kTickPixels; break;
    case ScrollCode::kPageLeft: left = std::max(leftEdge - halfPage, 0.0f); break;
    case ScrollCode::kPageRight: left = leftEdge + halfPage; break;
    case ScrollCode::kThumbTrack:
        // Reverses ScrollBarFor's position: thumb 300 of width 600 with the right edge at 1200
        // gives a left edge of 600.
        left = width == 0 ? 0.0f
                          : static_cast<float>(std::ceil(static_cast<double>(thumbPosition) / width * rightEdge));
        break;
    case ScrollCode::kOther: return result;
    }
    // Negative while the run is shorter than the window. The limit to 0 must therefore come last;
    // the result is then 0 and not scrolled.
    const float liveLeft = rightEdge - static_cast<float>(width);
    left = std::min(left, liveLeft);
    left = std::max(left, 0.0f);
    result.changed = true;
    result.leftEdge = left;
    // Reaching the live end clears the flag, and with it cleared ComputeFirstTick goes by nowTime
    // again instead of the left edge.
    result.scrolled = left < liveLeft;
    return result;
}

// ---------------------------------------------------------------- visible samples

IndexRange VisibleRange(const std::int64_t* times, std::size_t count, const FirstTick& first, int timeInterval,
                        int width) {
    IndexRange range;
    const std::int64_t* end = times + count;
    const std::int64_t* from = std::lower_bound(times, end, first.t0);
    if (from == end) return range;
    const std::size_t i = static_cast<std::size_t>(from - times);
    // The sample before t0 is kept so that the line enters from outside the drawing instead of
    // beginning at the first sample inside.
    range.first = i > 0 ? i - 1 : 0;
    // This binary search works because x does not decrease with time. The first sample past the
    // right side is included, so the line runs out of the drawing; without one, the range ends at
    // the newest sample.
    const std::int64_t* beyond = std::partition_point(
        from, end, [&](std::int64_t t) { return SampleX(t, first, timeInterval) < width; });
    range.last = beyond == end ? count - 1 : static_cast<std::size_t>(beyond - times);
    return range;
}

void ReduceToColumns(const int* xs, const int* ys, std::size_t count, std::vector<ColumnPoints>& out) {
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
        // Only neighbours are merged, so the points must come in drawing order. Example: x 3, 3,
        // 3, 4 with y 10, 7, 12, 9 gives column 3 with first 10, min 7, max 12, last 12, and
        // column 4 with 9 throughout.
        if (out.empty() || out.back().x != xs[i]) {
            out.push_back({xs[i], ys[i], ys[i], ys[i], ys[i]});
            continue;
        }
        ColumnPoints& column = out.back();
        column.min = std::min(column.min, ys[i]);
        column.max = std::max(column.max, ys[i]);
        column.last = ys[i];
    }
}

}  // namespace varnex::logchart
