#pragma once
// The model-creation page's rules without a window: where its controls
// stand for a given page size, the string ids that follow the temperature
// unit, the ranges of its two dialogs and how the graph dialog stores its
// four axis values.

#include <vector>

namespace varnex::modelpage {

// Control ids of the page (the ids of its dialog template).
enum ControlId : int {
    kStaticMessages = 1018,
    kStaticRange = 1019,
    kStaticStart = 1020,
    kStaticEnd = 1021,
    kEditStart = 1022,
    kEditEnd = 1023,
    kButtonReset = 1024,
    kButtonCreate = 1025,
    kButtonSimulation = 1026,
    kStaticErrAverage = 1027,
    kEditErrAverage = 1028,
    kChartTop = 1029,
    kChartMiddle = 1030,
    kChartBottom = 1031,
    kStaticErrLimit = 1032,
    kEditErrLimit = 1033,
    kButtonGraph = 1124,
    kButtonCondition = 1125,
};

struct Place {
    int id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Place&) const = default;
};

// Every control's place for a page client area `width` x `height`: the three
// charts fill the left part (5/9 and twice 2/9 of the height), the controls
// stand in a column 325 px wide at the right edge, the mean-error row level
// with the top of the middle chart.
std::vector<Place> PageLayout(int width, int height);

// Labels that follow Temp_Unit (0 degC, 1 degF).
int MeanErrorLabelId(int tempUnit);        // 20009 / 20010
int OffsetLabelId(int tempUnit);           // 22002 / 22003
int ErrLimitLabelId(int tempUnit);         // 22005 / 22006

// Graph settings dialog: PV axis -999..9999, time axis 0..60000, whole
// numbers, minimum below maximum.
inline constexpr double kGraphPvLowest = -999.0;
inline constexpr double kGraphPvHighest = 9999.0;
inline constexpr double kGraphTimeLowest = 0.0;
inline constexpr double kGraphTimeHighest = 60000.0;

// Stores the graph dialog's axis values into the store's model graph group.
// The store's setters check a minimum against the stored maximum and the
// other way round, so the four values are set in the order in which each
// check sees the other end already in place (a new PV range 400..500 over an
// old 0..300 sets the maximum first). False when a value is refused even so
// (a minimum not below its maximum, or outside the setters' ranges); what
// was accepted stays.
bool StoreGraphRanges(double pvMin, double pvMax, double timeMin, double timeMax);

// Condition settings dialog: one row per model condition.
struct ConditionRow {
    double min;
    double max;
};
inline constexpr ConditionRow kOffsetRow{-300.0, 1000.0};
inline constexpr ConditionRow kLagHighRow{0.0, 1000.0};
inline constexpr ConditionRow kErrLimitRow{0.1, 100.0};
inline constexpr int kConditionDecimals = 1;

}  // namespace varnex::modelpage
