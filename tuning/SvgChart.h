#pragma once
// A trend chart as an SVG image: PV and SP of one or more simulated runs in
// an upper panel, their MV in a lower panel, against one time axis, with
// tick labels, axis titles and a legend.
//
// The axis and tick arithmetic and the thinning of long series are pure
// functions, so that they can be tested to the exact value.

#include <string>
#include <string_view>
#include <vector>

namespace varnex::tuning {

// ---- Axis arithmetic ----

// A tick step m x 10^e with m in {1, 2, 5}.
struct NiceStep {
    int mantissa = 1;
    int exponent = 0;
    double Value() const;
    // Value of k steps, formed so that e.g. 3 x 0.2 gives exactly 0.6.
    double Multiple(long long k) const;
    // Decimals needed to print every multiple (0 for steps of 1 and more).
    int Decimals() const { return exponent < 0 ? -exponent : 0; }
};

// The smallest step m x 10^e (m in 1, 2, 5) that cuts `span` into at most
// `maxIntervals` intervals. A span that is not positive and finite, or
// fewer than one interval, gives the step 1.
NiceStep ChooseStep(double span, int maxIntervals);

struct Axis {
    double min = 0.0;
    double max = 1.0;
    NiceStep step;
    std::vector<double> ticks;   // min, min + step, ..., max
};

// An axis covering [lo, hi] whose ends are multiples of its step. Reversed
// ends are swapped; equal ends are widened by 1 either side; ends that are
// not finite give 0..1.
Axis MakeAxis(double lo, double hi, int maxIntervals);

// A tick label: the value with the axis's decimals; "-0" reads "0".
std::string TickLabel(double value, const NiceStep& step);

// Linear map of v from [vmin, vmax] onto [p0, p1]; the middle of the
// pixels for an empty range.
double ToPixel(double v, double vmin, double vmax, double p0, double p1);

// ---- Series thinning ----

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
};

// For points sorted by x: per pixel column of [x0, x1] cut into `columns`,
// only the first, lowest, highest and last point, in their original order.
// Drawn as one line, the result looks exactly like the whole series.
// Points outside [x0, x1] fall into the nearest end column.
std::vector<ChartPoint> ReduceToColumns(const std::vector<ChartPoint>& points, double x0, double x1, int columns);

// ---- The chart ----

struct ChartSeries {
    std::string label;     // legend text
    std::string colour;    // "#rrggbb"
    bool dashed = false;
    bool lowerPanel = false;   // MV panel (else PV/SP panel)
    std::vector<ChartPoint> points;
};

struct ChartSpec {
    std::string title;
    std::string upperTitle = "PV, SP";
    std::string lowerTitle = "MV %";
    std::string timeTitle = "time s";
    // Fixed MV axis (the controller's range); the PV axis and the time axis
    // follow the data.
    double lowerMin = 0.0;
    double lowerMax = 100.0;
    std::vector<ChartSeries> series;
    int width = 960;
    int height = 640;
};

// The whole SVG document.
std::string ChartSvg(const ChartSpec& spec);

// XML text escaping for text content and attribute values.
std::string EscapeXml(std::string_view text);

// Writes `text` to `path` (through a temporary file renamed when complete).
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error = nullptr);

}  // namespace varnex::tuning
