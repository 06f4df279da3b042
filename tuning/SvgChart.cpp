/*
 * Turns chart data into one SVG string and writes text to disk. ChartSvg lays out the page, takes
 * data ranges from Extent and rounds them with MakeAxis, which starts from the tick step found by
 * ChooseStep. DrawPanel and DrawSeries then append markup to the same string, mapping values to
 * pixels with ToPixel. Elements appended later paint over earlier ones, so the order of the calls
 * decides what stays visible.
 */
#include "tuning/SvgChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "store/NumberFormat.h"

namespace varnex::tuning {

namespace {

double PowerOfTen(int exponent) {
    double p = 1.0;
    for (int i = 0; i < exponent; ++i) p *= 10.0;
    return p;
}

// The next larger nice step: 1 -> 2 -> 5 -> 10.
NiceStep Larger(NiceStep s) {
    if (s.mantissa == 1) return {2, s.exponent};
    if (s.mantissa == 2) return {5, s.exponent};
    return {1, s.exponent + 1};
}

// Tolerance for values that are multiples of the step up to rounding.
constexpr double kSlack = 1e-9;

std::string Num(double v) { return FormatFixed(v, 1); }

}  // namespace

double NiceStep::Value() const { return Multiple(1); }

double NiceStep::Multiple(long long k) const {
    // k * mantissa is formed as an integer and then divided by a whole power of ten, so rounding
    // happens once. Three steps of 2 x 10^-1 are 6 / 10, while 3 * 0.2 in doubles gives
    // 0.6000000000000001.
    const double units = static_cast<double>(k * mantissa);
    return exponent >= 0 ? units * PowerOfTen(exponent) : units / PowerOfTen(-exponent);
}

NiceStep ChooseStep(double span, int maxIntervals) {
    if (!(span > 0.0) || !std::isfinite(span) || maxIntervals < 1) return {};
    // Example: span 10 with 8 intervals gives raw 1.25, so the search starts at 0.1 and climbs to
    // 2, the first step with 8 x step >= 10. The factor 1 - 1e-12 accepts a total that falls short
    // by rounding alone.
    const double raw = span / maxIntervals;
    // One decade below the estimate, in case log10 rounds up at a power of ten.
    NiceStep step{1, static_cast<int>(std::floor(std::log10(raw))) - 1};
    while (step.Value() * maxIntervals < span * (1.0 - 1e-12)) step = Larger(step);
    return step;
}

Axis MakeAxis(double lo, double hi, int maxIntervals) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0.0;
        hi = 1.0;
    }
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi) {
        lo -= 1.0;
        hi += 1.0;
    }
    const int intervals = std::max(1, maxIntervals);
    Axis axis;
    axis.step = ChooseStep(hi - lo, intervals);
    long long first = 0;
    long long last = 0;
    // Example: 1..11 with 5 intervals starts at step 2, whose ends 0 and 12 need 6 intervals; step
    // 5 then gives 0..15 with 3.
    for (;;) {
        const double v = axis.step.Value();
        // Without kSlack, 0.6 / 0.2 = 2.9999999999999996 would floor to 2 and add a needless
        // interval below the data.
        first = static_cast<long long>(std::floor(lo / v + kSlack));
        last = static_cast<long long>(std::ceil(hi / v - kSlack));
        // Widening the ends may add an interval; then the next step is taken.
        if (last - first <= intervals) break;
        axis.step = Larger(axis.step);
    }
    axis.min = axis.step.Multiple(first);
    axis.max = axis.step.Multiple(last);
    for (long long k = first; k <= last; ++k) axis.ticks.push_back(axis.step.Multiple(k));
    return axis;
}

std::string TickLabel(double value, const NiceStep& step) {
    std::string text = FormatFixed(value, step.Decimals());
    // A small negative value can round to a text such as "-0.0"; when no nonzero digit is left,
    // the sign goes.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

// p0 may exceed p1: the panels pass their bottom edge as p0 so that larger values lie higher.
// Nothing is clamped.
double ToPixel(double v, double vmin, double vmax, double p0, double p1) {
    if (vmax == vmin) return (p0 + p1) / 2.0;
    return p0 + (v - vmin) * (p1 - p0) / (vmax - vmin);
}

std::vector<ChartPoint> ReduceToColumns(const std::vector<ChartPoint>& points, double x0, double x1, int columns) {
    std::vector<ChartPoint> out;
    if (points.empty()) return out;
    const int n = std::max(1, columns);
    // Bounds are tested on the double, because casting an out-of-range double to int is undefined.
    // With 0..10 cut into 100 columns, x = 10 gives c = 100 and goes into column 99.
    auto columnOf = [&](double x) {
        if (!(x1 > x0)) return 0;
        const double c = std::floor((x - x0) / (x1 - x0) * n);
        if (!(c >= 0.0)) return 0;   // also NaN
        return c >= n ? n - 1 : static_cast<int>(c);
    };
    size_t begin = 0;
    while (begin < points.size()) {
        const int column = columnOf(points[begin].x);
        size_t end = begin + 1;
        while (end < points.size() && columnOf(points[end].x) == column) ++end;
        size_t low = begin;
        size_t high = begin;
        for (size_t i = begin + 1; i < end; ++i) {
            if (points[i].y < points[low].y) low = i;
            if (points[i].y > points[high].y) high = i;
        }
        // Sorting restores series order and brings duplicate indices together. The y values 5, 9,
        // 7, 2 in one column give first 0, low 3, high 1, last 3, sorted 0, 1, 3, 3, so three
        // points are kept.
        size_t keep[4] = {begin, low, high, end - 1};
        std::sort(keep, keep + 4);
        for (size_t i = 0; i < 4; ++i)
            if (i == 0 || keep[i] != keep[i - 1]) out.push_back(points[keep[i]]);
        begin = end;
    }
    return out;
}

// One pass over the input, so the ampersands it writes are not escaped again. The cast to unsigned
// char keeps UTF-8 bytes from 0x80 up, which are negative where char is signed.
std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // Control characters other than tab have no place in an XML 1.0 document.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out.push_back(c);
                break;
        }
    }
    return out;
}

namespace {

struct Panel {
    // Pixel coordinates with y growing downwards. ChartSvg fills the struct by position, so the
    // member order matters. clipId must be unique in the document, as DrawSeries refers to it.
    double left, top, right, bottom;
    Axis y;
    std::string clipId;
};

void DrawPanel(std::string& svg, const Panel& p, const Axis& x, const std::string& title, bool timeLabels) {
    svg += "<clipPath id=\"" + p.clipId + "\"><rect x=\"" + Num(p.left) + "\" y=\"" + Num(p.top) + "\" width=\"" +
           Num(p.right - p.left) + "\" height=\"" + Num(p.bottom - p.top) + "\"/></clipPath>\n";
    svg += "<g stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
    for (double t : x.ticks) {
        const double px = ToPixel(t, x.min, x.max, p.left, p.right);
        svg += "<line x1=\"" + Num(px) + "\" y1=\"" + Num(p.top) + "\" x2=\"" + Num(px) + "\" y2=\"" + Num(p.bottom) +
               "\"/>\n";
    }
    for (double v : p.y.ticks) {
        const double py = ToPixel(v, p.y.min, p.y.max, p.bottom, p.top);
        svg += "<line x1=\"" + Num(p.left) + "\" y1=\"" + Num(py) + "\" x2=\"" + Num(p.right) + "\" y2=\"" + Num(py) +
               "\"/>\n";
    }
    svg += "</g>\n<g fill=\"#333333\" text-anchor=\"end\">\n";
    for (double v : p.y.ticks) {
        const double py = ToPixel(v, p.y.min, p.y.max, p.bottom, p.top);
        svg += "<text x=\"" + Num(p.left - 6) + "\" y=\"" + Num(py + 4) + "\">" + TickLabel(v, p.y.step) + "</text>\n";
    }
    svg += "</g>\n";
    if (timeLabels) {
        svg += "<g fill=\"#333333\" text-anchor=\"middle\">\n";
        for (double t : x.ticks) {
            const double px = ToPixel(t, x.min, x.max, p.left, p.right);
            svg += "<text x=\"" + Num(px) + "\" y=\"" + Num(p.bottom + 16) + "\">" + TickLabel(t, x.step) +
                   "</text>\n";
        }
        svg += "</g>\n";
    }
    svg += "<text x=\"" + Num(p.left) + "\" y=\"" + Num(p.top - 7) + "\" fill=\"#333333\">" + EscapeXml(title) +
           "</text>\n";
    svg += "<rect x=\"" + Num(p.left) + "\" y=\"" + Num(p.top) + "\" width=\"" + Num(p.right - p.left) +
           "\" height=\"" + Num(p.bottom - p.top) + "\" fill=\"none\" stroke=\"#555555\"/>\n";
}

void DrawSeries(std::string& svg, const ChartSeries& s, const Panel& p, const Axis& x) {
    // One column per pixel: at the default width of 960 the panel spans 864 px, so a series sorted
    // by time shrinks to at most 4 x 864 = 3456 points.
    const int columns = std::max(1, static_cast<int>(p.right - p.left));
    const std::vector<ChartPoint> kept = ReduceToColumns(s.points, x.min, x.max, columns);
    if (kept.empty()) return;
    svg += "<polyline fill=\"none\" stroke=\"" + EscapeXml(s.colour) + "\" stroke-width=\"1.6\"";
    if (s.dashed) svg += " stroke-dasharray=\"6 4\"";
    svg += " clip-path=\"url(#" + p.clipId + ")\" points=\"";
    bool first = true;
    for (const ChartPoint& pt : kept) {
        // A non-finite point is left out without breaking the line, so its neighbours are joined
        // directly.
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) continue;
        if (!first) svg += ' ';
        first = false;
        svg += Num(ToPixel(pt.x, x.min, x.max, p.left, p.right)) + "," +
               Num(ToPixel(pt.y, p.y.min, p.y.max, p.bottom, p.top));
    }
    svg += "\"/>\n";
}

// Extent of the finite y values of the series of one panel.
bool Extent(const ChartSpec& spec, bool lower, double& lo, double& hi, bool xs) {
    // The inverted start makes lo <= hi fail when no finite value was found; both are then
    // infinite and the caller must replace them. With xs set, x values of both panels count and
    // lower is ignored.
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (const ChartSeries& s : spec.series) {
        if (!xs && s.lowerPanel != lower) continue;
        for (const ChartPoint& pt : s.points) {
            const double v = xs ? pt.x : pt.y;
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return lo <= hi;
}

}  // namespace

std::string ChartSvg(const ChartSpec& spec) {
    const double width = std::max(320, spec.width);
    const double height = std::max(240, spec.height);
    const double left = 72.0;
    const double right = width - 24.0;

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
           "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += "<text x=\"" + Num(width / 2) + "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">" +
           EscapeXml(spec.title) + "</text>\n";

    // Legend: items flow left to right, wrapping at the right edge.
    double lx = left;
    double ly = 44.0;
    svg += "<g>\n";
    for (const ChartSeries& s : spec.series) {
        // Text width is estimated at 6.6 px per byte: "PV base" takes 36 + 46.2 = 82.2 px. An item
        // wider than the row stays at its start instead of leaving an empty row.
        const double itemWidth = 36.0 + 6.6 * static_cast<double>(s.label.size());
        if (lx > left && lx + itemWidth > right) {
            lx = left;
            ly += 18.0;
        }
        svg += "<line x1=\"" + Num(lx) + "\" y1=\"" + Num(ly - 4) + "\" x2=\"" + Num(lx + 24) + "\" y2=\"" +
               Num(ly - 4) + "\" stroke=\"" + EscapeXml(s.colour) + "\" stroke-width=\"2\"" +
               (s.dashed ? " stroke-dasharray=\"6 4\"" : "") + "/>\n";
        svg += "<text x=\"" + Num(lx + 30) + "\" y=\"" + Num(ly) + "\">" + EscapeXml(s.label) + "</text>\n";
        lx += itemWidth + 12.0;
    }
    svg += "</g>\n";

    const double top = ly + 34.0;
    const double gap = 34.0;
    const double bottomMargin = 48.0;
    const double available = std::max(60.0, height - top - gap - bottomMargin);
    // Example at 960 x 640 with one legend row: top is 78 and available 480, so the upper panel
    // runs from 78 to 414 and the lower from 448 to 592, leaving the 48 px margin.
    const double upperHeight = std::floor(available * 0.7);

    double tLo = 0.0;
    double tHi = 1.0;
    if (!Extent(spec, false, tLo, tHi, true)) tLo = 0.0, tHi = 1.0;
    const Axis x = MakeAxis(tLo, tHi, 8);

    double yLo = 0.0;
    double yHi = 1.0;
    if (!Extent(spec, false, yLo, yHi, false)) yLo = 0.0, yHi = 1.0;
    // The pad keeps extremes off the frame: 20..120 becomes 17..123, for which MakeAxis returns
    // 0..150 in steps of 50. Flat data has pad 0 and is widened by MakeAxis.
    const double pad = (yHi - yLo) * 0.03;
    Panel upper{left, top, right, top + upperHeight, MakeAxis(yLo - pad, yHi + pad, 6), "upper"};

    // The given range is the least that is shown; data outside it widens the axis rather than
    // being cut off.
    double mLo = spec.lowerMin;
    double mHi = spec.lowerMax;
    double dLo = 0.0;
    double dHi = 0.0;
    if (Extent(spec, true, dLo, dHi, false)) {
        mLo = std::min(mLo, dLo);
        mHi = std::max(mHi, dHi);
    }
    Panel lower{left, upper.bottom + gap, right, top + available + gap, MakeAxis(mLo, mHi, 5), "lower"};

    DrawPanel(svg, upper, x, spec.upperTitle, false);
    DrawPanel(svg, lower, x, spec.lowerTitle, true);
    svg += "<text x=\"" + Num((left + right) / 2) + "\" y=\"" + Num(lower.bottom + 38) +
           "\" text-anchor=\"middle\" fill=\"#333333\">" + EscapeXml(spec.timeTitle) + "</text>\n";
    for (const ChartSeries& s : spec.series) DrawSeries(svg, s, s.lowerPanel ? lower : upper, x);
    svg += "</svg>\n";
    return svg;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        if (error) *error = "cannot create " + temp;
        return false;
    }
    // The file is closed even after a short write, and the result of fclose counts too, because
    // buffered data may fail to be written only then. The rename comes last, so path never names a
    // half-written text.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace varnex::tuning
