/*
 * Computes the model page's geometry, picks label ids and writes the graph dialog's axis values to
 * the store. The layout and label functions depend on their arguments alone, while
 * StoreGraphRanges changes the shared settings object. It passes each axis through StorePair,
 * which chooses the order of the two setters from the minimum stored so far.
 */
#include "ui/pages/ModelPageRules.h"

#include "store/Store.h"

namespace varnex::modelpage {

std::vector<Place> PageLayout(int width, int height) {
    const int w = width;
    // Integer division rounds the heights down. A height of 910 gives h1 = 500 and h2 = 200, so
    // the middle chart starts at y = 509 and the bottom one at y = 713.
    const int h1 = 5 * (height - 10) / 9;
    const int h2 = 2 * (height - 10) / 9;
    // The charts stop short of the control column: at width 1000 they are 655 wide and end at x =
    // 660, and the column starts at x = 670.
    const int chartWidth = w - 345;
    return {
        {kChartTop, 5, 5, chartWidth, h1},
        {kChartMiddle, 5, h1 + 9, chartWidth, h2},
        {kChartBottom, 5, h1 + h2 + 13, chartWidth, h2},
        {kButtonSimulation, w - 268, 5, 200, 22},
        {kButtonGraph, w - 330, 31, 100, 22},
        {kButtonCondition, w - 218, 31, 100, 22},
        {kButtonCreate, w - 106, 31, 100, 22},
        {kStaticMessages, w - 330, 57, 325, 100},
        {kStaticStart, w - 217, 177, 60, 22},
        {kStaticEnd, w - 154, 177, 60, 22},
        {kStaticRange, w - 330, 203, 110, 22},
        {kEditStart, w - 217, 203, 60, 22},
        {kEditEnd, w - 154, 203, 60, 22},
        {kButtonReset, w - 91, 203, 50, 22},
        {kStaticErrAverage, w - 330, h1 + 29, 110, 22},
        {kEditErrAverage, w - 217, h1 + 29, 60, 22},
        {kStaticErrLimit, w - 154, h1 + 29, 80, 22},
        {kEditErrLimit, w - 71, h1 + 29, 60, 22},
    };
}

// In these three functions a unit other than 1 gets the degC label.
int MeanErrorLabelId(int tempUnit) { return tempUnit == 1 ? 20010 : 20009; }
int OffsetLabelId(int tempUnit) { return tempUnit == 1 ? 22003 : 22002; }
int ErrLimitLabelId(int tempUnit) { return tempUnit == 1 ? 22006 : 22005; }

namespace {

// Sets a minimum and a maximum through setters that each check the other
// end: the maximum first when the old minimum lets it in, else the minimum.
template <typename SetMin, typename SetMax>
bool StorePair(float min, float max, float oldMin, SetMin setMin, SetMax setMax) {
    // Storing 0..100 over an old 200..300 fails this test (100 < 201), so the minimum goes first
    // and the maximum then meets a stored minimum of 0.
    if (max >= oldMin + 1.0f) {
        const bool maxOk = setMax(max);
        // The setter stands left of && so that it runs even when the first one was refused;
        // swapped, a refusal would skip it.
        return setMin(min) && maxOk;
    }
    const bool minOk = setMin(min);
    return setMax(max) && minOk;
}

}  // namespace

bool StoreGraphRanges(double pvMin, double pvMax, double timeMin, double timeMax) {
    CSettingData& s = *GetSettingData();
    const bool pv = StorePair(
        static_cast<float>(pvMin), static_cast<float>(pvMax), s.GetPV_Range_Min(),
        [&](float v) { return s.SetPV_Range_Min(v); }, [&](float v) { return s.SetPV_Range_Max(v); });
    // The time pair is stored even when the PV pair was refused; the results are joined only at
    // the end.
    const bool time = StorePair(
        static_cast<float>(timeMin), static_cast<float>(timeMax), s.GetTime_Range_Min(),
        [&](float v) { return s.SetTime_Range_Min(v); }, [&](float v) { return s.SetTime_Range_Max(v); });
    return pv && time;
}

}  // namespace varnex::modelpage
