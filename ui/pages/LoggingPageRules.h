#pragma once
// The logging page's rules without any window: which controls are enabled
// when, what each phase of a run changes on the page, which message a
// failed start shows, the set-point fields' range and text, the time-bar
// size rule, and how a loaded log file is placed on a calendar for the
// charts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comm/SafeStop.h"
#include "logging/DisplaySeries.h"
#include "store/Series.h"
#include "ui/controls/LoggingChartMath.h"

namespace varnex::logpage {

// ---- controls

// Enabled state of the page's run controls.
struct ControlState {
    bool start = false;
    bool stop = false;
    bool skip = false;
    bool atBox = false;
    bool stopControlBox = false;
    bool spAt = false;
    bool spStart = false;
    bool spRising = false;
};

struct IdleState {
    ControlState controls;
    bool browse = false;
    // The model-creation button goes off and the log-file-loaded flag is
    // cleared: a controller is known now, so a loaded log no longer counts.
    bool dropLoadedLog = false;
};

// The page at rest: Browse only without a known controller (TC_Type empty);
// START with a known controller and SP_Rising != 0; the run inputs with a
// known controller, SP_AT when the AT box is ticked too.
IdleState IdleControls(bool controllerKnown, double spRising, bool atTicked, bool logLoaded);

// Around a run: START = idle, STOP = not idle, SKIP off, the inputs = idle
// (SP_AT also needs the AT box).
ControlState RunControls(bool idle, bool atTicked);

// ---- phases

// The phase labels, in page order; kNoLabel: none highlighted.
enum PhaseLabel : int { kLabelAt = 0, kLabelStart = 1, kLabelRising = 2, kLabelEnd = 3, kNoLabel = -1 };

enum class Toggle { kKeep, kOn, kOff };

// What a phase notification changes on the page.
struct PhaseReaction {
    int label = kNoLabel;            // the highlighted label
    bool markModified = false;       // the project gets new log data
    Toggle skip = Toggle::kKeep;
    bool enableModelButton = false;
    bool stopAtWriter = false;       // 2: the AT log is complete (when the AT phase ran)
    bool startRisingWriter = false;  // 3: the data log begins
    bool endRun = false;             // 5: the run is over
};
PhaseReaction ReactionToPhase(int phase, bool atTicked);

// ---- messages

// The message of a failed start by its code: 13006 for -11 and -13 (model
// not supported, no command set), 18001 for -12 (another model than the one
// set), 13000 for every other failure.
int StartFailureMessage(int code);

// The message of a run ended by an error (OnLoggingError's code): 18005 the
// controller stayed silent, 18006 it was restarted or replaced, 18007 another
// device answers, 18009 an internal failure, 18008 a set-point write that
// failed (with the code).
int RunErrorMessage(int code);

// A text of the string table with each "%s" replaced by the next argument.
std::string FillArguments(std::string text, const std::vector<std::string>& arguments);

// The controller's state after a run's safe stop, one line (18016), each
// safety command as acknowledged, failed, not needed or - for the AT
// cancel - not needed because no AT ran. "" when no stop was made.
std::string SafeStopText(const SafeStopReport& report);

// ---- set points

// Range and decimals of the set-point fields by input type and unit (the
// set-point range table); an input type without an entry takes no value.
struct SetPointField {
    int decimals = 0;
    double min = 0.0;
    double max = 0.0;
    bool known = false;
};
SetPointField SetPointFieldFor(int sensorType, int tempUnit);

// A set point as its field shows it: "%.1f" with decimals, else "%d" of the
// value cut toward zero.
std::string SetPointText(double value, int decimals);

// ---- time bar size

// After the time bar's width changed: the live end stays in view when it
// was; a scrolled window keeps its right end. The left edge never goes below 0.
logchart::ScrollResult KeepRightEnd(float leftEdge, float rightEdge, bool scrolled, int oldWidth, int newWidth);

// ---- loaded log files

// Places the time texts of a loaded log on the calendar: the first record on
// 2014/01/01 with its hour as written; for each later one an hour of 24 or
// more loses 24, and once an hour is smaller than the previous record's the
// date is 2014/01/02 for the rest. The fraction of a second is dropped.
class CLogCalendar {
public:
    // Calendar seconds (local time) of the next record's time text
    // "hh:mm:ss[.ff]"; false when the text does not convert (the record is
    // skipped).
    bool Place(std::string_view timeText, std::int64_t& seconds);
    bool OnSecondDay() const { return m_SecondDay; }

private:
    bool m_First = true;
    bool m_SecondDay = false;
    int m_PreviousHour = 0;
};

// Calendar seconds of a local date and time; false when it does not exist.
bool LocalCalendarSeconds(int year, int month, int day, int hour, int minute, int second, std::int64_t& seconds);

struct LogDisplayResult {
    long shown = 0;      // records in the display series
    long skipped = 0;    // records whose time did not convert
    std::int64_t firstTime = 0;
    std::int64_t lastTime = 0;
};

// Replaces the display series by the log's records (at most the first
// 60000), each at its calendar place.
LogDisplayResult ShowLogRecords(const CLogSeries& log, CLoggingDisplay& display);

}  // namespace varnex::logpage
