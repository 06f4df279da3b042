#pragma once
// The simulation page's slider arithmetic without a window: the integer
// scales of its four sliders (P, I, D, alpha), how a position reads as a
// value and back, and the string ids of the labels that depend on the
// settings. What a value or range digits do to the current run (ranges,
// the linked D) is the simulation step's (tuning/SimulationStep.h); the
// slider maxima here equal its SliderMaximum.
//
// Slider positions: P in tenths of P from 1; I and D in whole seconds (I/D
// time unit 0) or tenths of a second (unit 1) from 0; alpha in hundredths
// 0..100. The P, I and D sliders end at d * 100 + 99 positions for range
// digits d (0..99): P then reads 10 d + 9.9; I and D 100 d + 99 (unit 0) or
// 10 d + 9.9 (unit 1). The page step is a twentieth of the maximum (5 for
// alpha).

namespace varnex::pages {

enum class SimSlider { kP, kI, kD, kAlpha };

inline constexpr int kMaxRangeDigits = 99;

struct SliderScale {
    int minPosition = 0;
    int maxPosition = 0;
    int pageStep = 1;
    double positionsPerUnit = 1.0;   // positions per unit of the value
    int decimals = 0;                // of the value's text
};

// The scale of a slider for range digits d (limited to 0..99; ignored for
// alpha) and the I/D time unit (1: tenths of a second).
SliderScale ScaleOf(SimSlider slider, int digits, int idTimeUnit);

// The value at the slider's maximum.
double MaxValueOf(const SliderScale& scale);
// The value a position stands for.
double ValueAtPosition(const SliderScale& scale, int position);
// The position of a value: rounded to the nearest position, kept within the
// slider's ends.
int PositionOfValue(const SliderScale& scale, double value);

// String ids of the texts that depend on the settings.
struct SliderEndLabelIds {
    int left = 0;
    int right = 0;   // the fixed tail after the range digits
};
SliderEndLabelIds EndLabelIdsOf(SimSlider slider, bool idDecimal);

struct SimPageLabelIds {
    int mvTotal = 0;     // 25006 MV integral, 25007 energy Wh
    int overshoot = 0;   // 25008 / 25009 by temperature unit
    int startSp = 0;     // 25010 / 25011
    int sp = 0;          // 25012 / 25013
};
SimPageLabelIds LabelIdsFor(int tempUnit, bool energy);

}  // namespace varnex::pages
