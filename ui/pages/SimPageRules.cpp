/*
 * Maps the integer positions of the P, I, D and alpha sliders to values and back, and picks the
 * label ids of the page. ScaleOf builds the scale that the conversion functions then use, so a
 * change of range digits or time unit needs a new scale.
 */
#include "ui/pages/SimPageRules.h"

#include <algorithm>
#include <cmath>

namespace varnex::pages {

namespace {

int ClampDigits(int digits) { return std::clamp(digits, 0, kMaxRangeDigits); }

}  // namespace

SliderScale ScaleOf(SimSlider slider, int digits, int idTimeUnit) {
    SliderScale s;
    // The digits are the leading part of the largest position: 0 gives 99 and 2 gives 299.
    const int top = ClampDigits(digits) * 100 + 99;
    switch (slider) {
    case SimSlider::kP:
        // Starts at 1, so the smallest P is 0.1 and never 0.
        s.minPosition = 1;
        s.maxPosition = top;
        s.positionsPerUnit = 10.0;
        s.decimals = 1;
        break;
    case SimSlider::kI:
    case SimSlider::kD:
        s.minPosition = 0;
        s.maxPosition = top;
        s.positionsPerUnit = idTimeUnit == 1 ? 10.0 : 1.0;
        s.decimals = idTimeUnit == 1 ? 1 : 0;
        break;
    case SimSlider::kAlpha:
        s.minPosition = 0;
        s.maxPosition = 100;
        s.positionsPerUnit = 100.0;
        s.decimals = 2;
        break;
    }
    // About a twentieth of the range, at least 1: a top of 299 gives 14.
    s.pageStep = slider == SimSlider::kAlpha ? 5 : std::max(1, s.maxPosition / 20);
    return s;
}

double MaxValueOf(const SliderScale& scale) { return scale.maxPosition / scale.positionsPerUnit; }

double ValueAtPosition(const SliderScale& scale, int position) { return position / scale.positionsPerUnit; }

int PositionOfValue(const SliderScale& scale, double value) {
    if (!std::isfinite(value)) return scale.minPosition;
    // Rounded to the nearest position, so 6.2 for P gives 62 even if the product is slightly off.
    // The limits are compared as doubles before the cast, so a huge value cannot overflow int.
    const double p = std::round(value * scale.positionsPerUnit);
    if (p <= scale.minPosition) return scale.minPosition;
    if (p >= scale.maxPosition) return scale.maxPosition;
    return static_cast<int>(p);
}

SliderEndLabelIds EndLabelIdsOf(SimSlider slider, bool idDecimal) {
    switch (slider) {
    case SimSlider::kP: return {25020, 25021};
    case SimSlider::kI: return idDecimal ? SliderEndLabelIds{25023, 25025} : SliderEndLabelIds{25022, 25024};
    case SimSlider::kD: return idDecimal ? SliderEndLabelIds{25027, 25029} : SliderEndLabelIds{25026, 25028};
    case SimSlider::kAlpha: return {25030, 25031};
    }
    return {};
}

SimPageLabelIds LabelIdsFor(int tempUnit, bool energy) {
    // In each pair the degF id directly follows the degC one; a unit other than 1 counts as degC.
    const int f = tempUnit == 1 ? 1 : 0;
    return {energy ? 25007 : 25006, 25008 + f, 25010 + f, 25012 + f};
}

}  // namespace varnex::pages
