/*
 * Holds the decisions of the logging page as functions that touch no widget: which controls are
 * enabled, what a phase changes, which message number an error code gets, and how set points, the
 * time axis and stored logs are worked out. The page passes in plain values and applies the
 * returned structures itself. Most functions keep no state; CLogCalendar does, because it carries
 * the hour and day from one record to the next, so a log's records must be given to it in order.
 */
#include "ui/pages/LoggingPageRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "comm/ComService.h"
#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/ValueTable.h"

namespace varnex::logpage {

// ---------------------------------------------------------------- controls

IdleState IdleControls(bool controllerKnown, double spRising, bool atTicked, bool logLoaded) {
    // Browsing a log and running one exclude each other: with a controller known, browse is off
    // and a loaded log is to be dropped; without one, browse is the only thing enabled. A rising
    // set point of exactly 0 keeps START off even with a controller.
    IdleState idle;
    idle.browse = !controllerKnown;
    idle.dropLoadedLog = controllerKnown && logLoaded;
    ControlState& c = idle.controls;
    c.start = controllerKnown && spRising != 0.0;
    c.stop = false;
    c.skip = false;
    c.atBox = controllerKnown;
    c.stopControlBox = controllerKnown;
    c.spStart = controllerKnown;
    c.spRising = controllerKnown;
    c.spAt = controllerKnown && atTicked;
    return idle;
}

ControlState RunControls(bool idle, bool atTicked) {
    ControlState c;
    c.start = idle;
    c.stop = !idle;
    // Off in both states; during a run it is phase 2 that switches SKIP on and phase 3 that
    // switches it off again.
    c.skip = false;
    c.atBox = idle;
    c.stopControlBox = idle;
    c.spStart = idle;
    c.spRising = idle;
    c.spAt = idle && atTicked;
    return c;
}

// ---------------------------------------------------------------- phases

PhaseReaction ReactionToPhase(int phase, bool atTicked) {
    // A phase sets just the fields it changes, and an unlisted phase returns the reaction with its
    // defaults.
    PhaseReaction r;
    switch (phase) {
    case 1:
        r.label = kLabelAt;
        r.markModified = true;
        break;
    case 2:
        r.label = kLabelStart;
        r.skip = Toggle::kOn;
        // Without the AT box ticked, phase 2 asks for no stop of the AT writer.
        r.stopAtWriter = atTicked;
        break;
    case 3:
        r.label = kLabelRising;
        r.skip = Toggle::kOff;
        r.markModified = true;
        r.startRisingWriter = true;
        break;
    case 4:
        // Shares its label with phase 5 and already enables the model button, but the run goes on
        // until phase 5 sets endRun.
        r.label = kLabelEnd;
        r.enableModelButton = true;
        break;
    case 5:
        r.label = kLabelEnd;
        r.enableModelButton = true;
        r.endRun = true;
        break;
    default: break;
    }
    return r;
}

// ---------------------------------------------------------------- messages

int StartFailureMessage(int code) {
    // The same code can mean another message here than during a run: -12 gives 18001 at the start
    // and 18007 in RunErrorMessage.
    if (code == -11 || code == -13) return 13006;
    if (code == -12) return 18001;
    return 13000;
}

int RunErrorMessage(int code) {
    switch (code) {
    case kComControllerSilent: return 18005;
    case kComControllerChanged: return 18006;
    case -12: return 18007;
    case -9999: return 18009;
    default: return 18008;
    }
}

// The search resumes behind each inserted argument, so a "%s" inside an argument is not filled:
// "%s/%s" with "a%s" and "b" gives "a%s/b". Surplus arguments are dropped and surplus placeholders
// stay in the text.
std::string FillArguments(std::string text, const std::vector<std::string>& arguments) {
    std::size_t from = 0;
    for (const std::string& argument : arguments) {
        const std::size_t at = text.find("%s", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, argument);
        from = at + argument.size();
    }
    return text;
}

namespace {

int SafetyWord(SafetyResult result) {
    switch (result) {
    case SafetyResult::kAcknowledged: return 18017;
    case SafetyResult::kFailed: return 18018;
    case SafetyResult::kNotRunning: return 18020;
    case SafetyResult::kNotNeeded: break;
    }
    // Reached by kNotNeeded and by a value outside the listed ones.
    return 18019;
}

}  // namespace

std::string SafeStopText(const SafeStopReport& report) {
    // An empty text tells the caller that there is no report to show.
    if (!report.made) return std::string();
    return FillArguments(LoadString(18016), {LoadString(SafetyWord(report.stop)), LoadString(SafetyWord(report.atCancel)),
                                             LoadString(SafetyWord(report.writeEnable))});
}

// ---------------------------------------------------------------- set points

SetPointField SetPointFieldFor(int sensorType, int tempUnit) {
    SetPointField field;
    const std::optional<SetPointLimits> limits = GetSetPointLimits(sensorType, tempUnit);
    if (!limits) {
        // No range for this input type: nothing is accepted.
        field.min = 1.0;
        // With the low limit above the high one, no value can lie in the range.
        field.max = 0.0;
        return field;
    }
    field.known = true;
    field.decimals = IsDecimalType(sensorType) ? 1 : 0;
    field.min = limits->low;
    field.max = limits->high;
    return field;
}

// The two branches treat the fraction differently: with decimals 99.96 is rounded to "100.0",
// without them it is cut to "99". Any positive count of decimals prints one digit.
std::string SetPointText(double value, int decimals) {
    char text[64];
    if (decimals > 0)
        std::snprintf(text, sizeof text, "%.1f", value);
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::trunc(value)));
    return text;
}

// ---------------------------------------------------------------- time bar size

logchart::ScrollResult KeepRightEnd(float leftEdge, float rightEdge, bool scrolled, int oldWidth, int newWidth) {
    // Finds the left edge after a width change. A view at the live end stays there; a scrolled one
    // keeps its right end in place: left 200 at width 600 ends at 800, so at width 500 the left
    // becomes 300.
    logchart::ScrollResult r;
    r.changed = true;
    const float liveLeft = logchart::LiveLeftEdge(rightEdge, newWidth);
    if (!scrolled) {
        r.leftEdge = liveLeft;
        return r;
    }
    float left = leftEdge + static_cast<float>(oldWidth - newWidth);
    left = std::min(left, liveLeft);
    // Applied after the live limit, so 0 wins when the two conflict. Widening from 500 to 700 at
    // left 100 would give -100 and ends at 0 here.
    left = std::max(left, 0.0f);
    r.leftEdge = left;
    r.scrolled = left < liveLeft;
    return r;
}

// ---------------------------------------------------------------- loaded logs

bool LocalCalendarSeconds(int year, int month, int day, int hour, int minute, int second, std::int64_t& seconds) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime find out whether daylight saving applies at that time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // Failure leaves the caller's seconds untouched, here and in the check below.
    if (t == static_cast<std::time_t>(-1)) return false;
    // A time the local clock skips (a daylight-saving gap) comes back moved.
    if (tm.tm_hour != hour || tm.tm_min != minute || tm.tm_mday != day) return false;
    seconds = static_cast<std::int64_t>(t);
    return true;
}

namespace {

// Two digits at `text[at]`; -1 when they are not.
int TwoDigits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size()) return -1;
    // The cast is needed because isdigit is undefined for negative char values.
    const unsigned char a = static_cast<unsigned char>(text[at]);
    const unsigned char b = static_cast<unsigned char>(text[at + 1]);
    if (!std::isdigit(a) || !std::isdigit(b)) return -1;
    return (a - '0') * 10 + (b - '0');
}

}  // namespace

// Turns clock times without a date into increasing seconds across midnight: "23:59:58" followed by
// "00:00:03" lands on the second day, five seconds later.
bool CLogCalendar::Place(std::string_view timeText, std::int64_t& seconds) {
    // "hh:mm:ss" then, optionally, a fraction that is dropped.
    const std::size_t colon = timeText.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 3) return false;
    int hour = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(timeText[i]);
        if (!std::isdigit(c)) return false;
        hour = hour * 10 + (c - '0');
    }
    // Hours that run on past midnight are folded back, so 25 becomes 1, and the comparison below
    // then sees the day change. The first record gets no such folding: an opening hour of 25 is
    // refused.
    if (!m_First && hour >= 24) hour -= 24;
    // An hour that is still not one of the day's leaves the calendar as it is.
    if (hour > 23) return false;
    if (!m_First && hour < m_PreviousHour) m_SecondDay = true;
    // The hour is remembered before the minutes and seconds are checked, so a record refused for
    // those still counts for the day change.
    m_First = false;
    m_PreviousHour = hour;
    const int minute = TwoDigits(timeText, colon + 1);
    // A missing second colon gives -1, which the range check below refuses.
    const bool secondColon = colon + 3 < timeText.size() && timeText[colon + 3] == ':';
    const int second = secondColon ? TwoDigits(timeText, colon + 4) : -1;
    const std::size_t rest = colon + 6;
    if (rest < timeText.size() && timeText[rest] != '.') return false;
    if (minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    // The date is an arbitrary anchor, the same for every record, so only differences between the
    // times carry meaning.
    return LocalCalendarSeconds(2014, 1, m_SecondDay ? 2 : 1, hour, minute, second, seconds);
}

// Replaces the display's series with the log's records, up to kSeriesCapacity; records beyond that
// are counted neither as shown nor as skipped.
LogDisplayResult ShowLogRecords(const CLogSeries& log, CLoggingDisplay& display) {
    LogDisplayResult result;
    const long count = std::min(log.GetCount(), kSeriesCapacity);
    CLogCalendar calendar;
    display.Write([&](DisplaySeriesData& data) {
        // Clearing first means that an empty or wholly unreadable log leaves an empty display, not
        // the previous curves.
        data = DisplaySeriesData();
        for (long i = 0; i < count; ++i) {
            const LogRecord& r = log.Records()[i];
            std::int64_t seconds = 0;
            if (!calendar.Place(r.TimeText(), seconds)) {
                DebugTrace("[ERROR] GetBaseData_TBL() failed.");
                ++result.skipped;
                continue;
            }
            // Tested before the push, so the first time comes from the first readable record: if
            // record 0 of three is unreadable, skipped is 1, shown is 2 and firstTime is that of
            // record 1.
            if (data.Count() == 0) result.firstTime = seconds;
            result.lastTime = seconds;
            data.time.push_back(seconds);
            data.pv.push_back(r.PV);
            data.mv.push_back(r.MV);
            data.sp.push_back(r.SP);
        }
        result.shown = static_cast<long>(data.Count());
    });
    return result;
}

}  // namespace varnex::logpage
