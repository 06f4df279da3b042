/*
 * Simulates a temperature controller with a heated process behind it and answers request frames
 * and command texts from its variables. Calls that touch the state take the mutex, and those that
 * depend on the process first run the 50 ms steps due by the clock. A write goes through
 * CheckWrite and then ApplyWrite, which keeps raw settings in m_Values by table index and the set
 * point in degC. Control itself works in the display unit, so a change of unit also converts the
 * ramp set point. The private methods do not lock; their callers must hold the mutex.
 */
#include "comm/emulator/VirtualController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "store/ValueTable.h"

namespace varnex::emu {

using q7r::ParsedCommand;

namespace {

// The kind decides how ReadRaw gets a value, whether CheckWrite lets it be written and whether
// ApplyWrite marks a restart as pending. The first four refuse writes, kSP is converted to and
// from m_SpC, and the last two are stored raw in m_Values.
enum class Kind {
    kPV,         // C0 0000
    kStatus,     // C0 0001
    kMV,         // C0 0004
    kCommCheck,  // C0 FFFE
    kSP,         // C1 0003
    kSetting,    // other C1 variables: take effect at once
    kSetup,      // C3 variables: a change sets "restart pending"
};

// 0.05 s. The process and the PID are constructed with this step and the tuner is passed it, so
// they all count the same time.
constexpr double kStepS = CVirtualController::kStepMs / 1000.0;
// ON/OFF control switches the heater on this far below SP (display units).
constexpr double kOnOffHysteresis = 1.0;
// Model texts are answered padded with blanks to this length.
constexpr size_t kModelFieldLength = 30;

// Indexes into the variable table below (same order).
enum Index {
    // The static_assert in the constructor checks how many names there are, not their order
    // against the table. A new variable needs a name and a row at the same position, and a higher
    // asserted count.
    iPV, iStatus, iMV, iCommCheck, iSP,
    iSensorType, iTempUnit, iSPRampUnit, iAlpha, iIDTimeUnit,
    iP, iI, iD, iSPRampSet, iSPRampFall, iMVHigh, iMVLow,
    iPIDOnOff, iST, iHeatCool, iDirect, iEV1, iEV2, iEV3, iEV4, iEV5, iEV6,
    iRateLimit, iManualReset, iControlPeriod, iSaveHold, iSaveFlag,
    kIndexCount
};

// The range is used for kSetting and kSetup. It stays zero for the other kinds: four are
// read-only, and the limits of the set point depend on the input type and unit.
struct VarEntry {
    q7r::Variable var;
    Kind kind;
    std::int32_t initial;   // factory value
    std::int32_t min;       // accepted raw range
    std::int32_t max;
};

// Built on first use (the variable constants are then initialised); never
// changed afterwards.
const std::vector<VarEntry>& Entries() {
    static const std::vector<VarEntry> table = {
        {q7r::kPV, Kind::kPV, 0, 0, 0},
        {q7r::kStatus, Kind::kStatus, 0, 0, 0},
        {q7r::kMV, Kind::kMV, 0, 0, 0},
        {q7r::kCommCheck, Kind::kCommCheck, 0, 0, 0},
        {q7r::kSP, Kind::kSP, 0, 0, 0},
        {q7r::kSensorType, Kind::kSetup, 5, 0, 29},
        {q7r::kTempUnit, Kind::kSetup, 0, 0, 1},
        {q7r::kSPRampUnit, Kind::kSetup, 1, 0, 2},
        {q7r::kAlpha, Kind::kSetup, 65, 0, 100},
        {q7r::kIDTimeUnit, Kind::kSetup, 0, 0, 1},
        {q7r::kP, Kind::kSetting, 80, 1, 9999},
        {q7r::kI, Kind::kSetting, 233, 0, 9999},
        {q7r::kD, Kind::kSetting, 40, 0, 9999},
        {q7r::kSPRampSet, Kind::kSetting, 0, 0, 9999},
        {q7r::kSPRampFall, Kind::kSetting, -1, -1, 9999},
        {q7r::kMVHigherLimit, Kind::kSetting, 1000, 1, 1000},
        {q7r::kMVLowerLimit, Kind::kSetting, 0, 0, 999},
        {q7r::kPIDOnOff, Kind::kSetup, 1, 0, 1},
        {q7r::kST, Kind::kSetup, 0, 0, 1},
        {q7r::kStandardHeatCool, Kind::kSetup, 0, 0, 1},
        {q7r::kDirectReverse, Kind::kSetup, 0, 0, 1},
        {q7r::kEV1, Kind::kSetup, 0, 0, 13},
        {q7r::kEV2, Kind::kSetup, 0, 0, 13},
        {q7r::kEV3, Kind::kSetup, 0, 0, 13},
        {q7r::kEV4, Kind::kSetup, 0, 0, 13},
        {q7r::kEV5, Kind::kSetup, 0, 0, 13},
        {q7r::kEV6, Kind::kSetup, 0, 0, 13},
        {q7r::kMVChangeRateLimit, Kind::kSetting, 0, 0, 1000},
        {q7r::kManualResetValue, Kind::kSetting, 500, 0, 1000},
        {q7r::kControlPeriod, Kind::kSetup, 20, -2, 99},
        {q7r::kSaveHold, Kind::kSetting, 0, 0, 2},
        {q7r::kSaveFlag, Kind::kSetting, 0, 0, 1},
    };
    return table;
}

// Linear search; -1 means the variable is not in the table. ReadRaw and ApplyWrite index with the
// result untested, so their callers must rule out -1 first.
int IndexOf(const q7r::Variable& v) {
    const auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].var == v) return static_cast<int>(i);
    return -1;
}

// The echo has exactly four characters whatever came in: a text "01" gives "0100" and an empty one
// "0000".
std::string Echo(std::string_view text) {
    std::string echo(text.substr(0, std::min<size_t>(4, text.size())));
    echo.resize(4, '0');
    return echo;
}

// The end code keeps its default "00": the command was understood as such, and the response code
// says why it was refused.
AnswerParts Refused(std::string_view text, const char* responseCode) {
    AnswerParts a;
    a.echo = Echo(text);
    a.responseCode = responseCode;
    return a;
}

}  // namespace

// m_LastMs starts at the clock's present, so time before construction is not simulated.
CVirtualController::CVirtualController(IClock& clock, const ProcessParams& process)
    : m_Clock(clock), m_LastMs(clock.NowMs()), m_Process(process, kStepS), m_Pid(kStepS), m_SpC(0.0) {
    static_assert(kIndexCount == 32, "one index per table entry");
    // The values must be filled before the ramp SP is set below, because ToDisplay reads the unit
    // from them.
    for (const VarEntry& e : Entries()) m_Values.push_back(e.initial);
    m_RampSp = ToDisplay(m_Process.Temperature());
}

// ---- Units ----

bool CVirtualController::IsDecimal() const { return IsDecimalType(Raw(iSensorType)); }

double CVirtualController::ToDisplay(double c) const {
    return Raw(iTempUnit) == 1 ? c * 1.8 + 32.0 : c;
}

double CVirtualController::FromDisplay(double d) const {
    return Raw(iTempUnit) == 1 ? (d - 32.0) / 1.8 : d;
}

// A PV of 23.46 becomes 235 for a type with one decimal and 23 otherwise. The clamp comes before
// the cast because converting a double outside the 32-bit range is undefined.
std::int32_t CVirtualController::DisplayToRaw(double d) const {
    const double scaled = IsDecimal() ? d * 10.0 : d;
    return static_cast<std::int32_t>(std::clamp(std::round(scaled), -2.0e9, 2.0e9));
}

double CVirtualController::RawToDisplay(std::int32_t raw) const {
    return IsDecimal() ? raw / 10.0 : static_cast<double>(raw);
}

// Built afresh from the flags and the tuner at each call, so the word cannot lag behind them.
std::int32_t CVirtualController::Status() const {
    std::int32_t s = 0;
    if (m_RestartPending) s |= 1 << q7r::kBitHold;
    if (m_Tuner.Active()) s |= 1 << q7r::kBitAtRunning;
    if (m_WriteEnable) s |= 1 << q7r::kBitWriteEnable;
    return s;
}

PidParams CVirtualController::CurrentPid() const {
    PidParams k;
    const bool tenths = Raw(iIDTimeUnit) != 0;
    k.p = Raw(iP) / 10.0;
    k.i = tenths ? Raw(iI) / 10.0 : Raw(iI);
    k.d = tenths ? Raw(iD) / 10.0 : Raw(iD);
    k.alpha = Raw(iAlpha) / 100.0;
    k.mvHigh = Raw(iMVHigh) / 10.0;
    k.mvLow = Raw(iMVLow) / 10.0;
    k.rateLimit = Raw(iRateLimit) / 10.0;
    k.manualReset = Raw(iManualReset) / 10.0;
    return k;
}

// ---- Time ----

void CVirtualController::StartPid(double integral) {
    // The current m_Mv is handed over as the last output, so a caller that changes the power must
    // set m_Mv before calling this.
    m_Pid.Reset(ToDisplay(m_Process.Temperature()), integral, m_Mv);
}

// One 50 ms step: the power is worked out from the temperature before the step, then the process
// moves on under that power.
void CVirtualController::StepOnce() {
    const double pv = ToDisplay(m_Process.Temperature());
    const PidParams k = CurrentPid();
    double mv = 0.0;
    // When stopped, mv stays 0 but the process still steps below, so it goes on losing heat. The
    // ramp SP follows the PV.
    if (!m_Running) {
        m_RampSp = pv;
    } else if (m_Tuner.Active()) {
        mv = m_Tuner.Step(pv, kStepS);
        // The tuner was active before this step, so finding it inactive here means it has just
        // ended. This branch therefore runs once per tuning.
        if (!m_Tuner.Active()) {
            if (m_Tuner.Succeeded()) {
                const AtResult r = m_Tuner.Result(Raw(iIDTimeUnit));
                m_Values[iP] = r.pTenths;
                m_Values[iI] = r.iRaw;
                m_Values[iD] = r.dRaw;
                ++m_AtCompleted;
                // Control goes on from the cycle's mean power, without a bump.
                m_Mv = mv;
                StartPid(std::clamp(r.meanMv, k.mvLow, k.mvHigh));
            } else {
                ++m_AtFailed;
                m_Mv = mv;
                StartPid(mv);
            }
            // After a tuning the ramp is skipped and the full set point applies at once.
            m_RampSp = ToDisplay(m_SpC);
        }
    } else {
        // SP ramp towards the target, in display units per ramp time unit.
        const double target = ToDisplay(m_SpC);
        const int unit = Raw(iSPRampUnit);
        // The divisor turns a rate per second, minute or hour into one per second. A raw rate of
        // 30 in whole degrees with unit 1 is 0.5 degrees per second, or 0.025 per step.
        const double divisor = unit == 0 ? 1.0 : (unit == 1 ? 60.0 : 3600.0);
        const std::int32_t riseRaw = Raw(iSPRampSet);
        const std::int32_t fallRaw = Raw(iSPRampFall);
        if (m_RampSp < target) {
            const double rate = RawToDisplay(riseRaw) / divisor;
            // A rate of 0 means no ramp, so the SP jumps to the target. Otherwise min stops the
            // last step from overshooting it; the falling branch mirrors this with max.
            m_RampSp = rate > 0.0 ? std::min(target, m_RampSp + rate * kStepS) : target;
        } else if (m_RampSp > target) {
            // A fall of -1 (-0.1 for one decimal) falls at the rise rate.
            const double rate = RawToDisplay(fallRaw == -1 ? riseRaw : fallRaw) / divisor;
            m_RampSp = rate > 0.0 ? std::max(target, m_RampSp - rate * kStepS) : target;
        }
        if (Raw(iPIDOnOff) == 0) {
            // ON/OFF control between the MV limits.
            if (pv >= m_RampSp) m_OnOffHeating = false;
            else if (pv <= m_RampSp - kOnOffHysteresis) m_OnOffHeating = true;
            // Between the two thresholds the heater keeps its state. With a ramp SP of 100 it goes
            // on at 99 or below, off at 100 or above, and at 99.5 stays as it was.
            mv = m_OnOffHeating ? k.mvHigh : k.mvLow;
            // The PID is kept in line with the present PV and power in each ON/OFF step, so a
            // change to PID control does not start from stale history.
            m_Pid.Reset(pv, mv, mv);
        } else {
            mv = m_Pid.Step(pv, m_RampSp, k);
        }
    }
    m_Mv = mv;
    m_Process.Step(mv);
    m_TimeS += kStepS;
}

// The caller must hold the mutex, which is not recursive; public methods therefore call this and
// not AdvanceToNow.
void CVirtualController::AdvanceLocked() {
    const std::int64_t now = m_Clock.NowMs();
    while (m_LastMs + kStepMs <= now) {
        StepOnce();
        // Adding the step instead of storing the present time keeps the remainder. From 1000 to
        // 1120 ms two steps run, m_LastMs becomes 1100 and the other 20 ms count towards the next
        // call.
        m_LastMs += kStepMs;
    }
}

void CVirtualController::AdvanceToNow() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    AdvanceLocked();
}

// The whole snapshot is taken under one lock, so its fields belong to the same moment.
ControllerSnapshot CVirtualController::Snapshot() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    AdvanceLocked();
    ControllerSnapshot s;
    s.timeS = m_TimeS;
    s.processC = m_Process.Temperature();
    s.pv = ToDisplay(s.processC);
    s.sp = ToDisplay(m_SpC);
    // While stopped, m_RampSp holds the PV from before the last step, so the present PV is
    // reported instead.
    s.rampSp = m_Running ? m_RampSp : s.pv;
    s.mv = m_Mv;
    s.running = m_Running;
    s.atRunning = m_Tuner.Active();
    s.writeEnabled = m_WriteEnable;
    s.restartPending = m_RestartPending;
    s.status = Status();
    s.atCompleted = m_AtCompleted;
    s.atFailed = m_AtFailed;
    return s;
}

// ---- Variables ----

std::int32_t CVirtualController::ReadRaw(const q7r::Variable& v) {
    // The variable must be in the table; callers check this with IndexOf first.
    const int i = IndexOf(v);
    switch (Entries()[static_cast<size_t>(i)].kind) {
        case Kind::kPV: return DisplayToRaw(ToDisplay(m_Process.Temperature()));
        case Kind::kStatus: return Status();
        // MV is answered in tenths of a percent: 45.67 % reads as 457.
        case Kind::kMV: return static_cast<std::int32_t>(std::lround(m_Mv * 10.0));
        case Kind::kCommCheck: return 0;
        case Kind::kSP: return DisplayToRaw(ToDisplay(m_SpC));
        case Kind::kSetting:
        case Kind::kSetup: return Raw(i);
    }
    return 0;
}

// Judges one value against the present state and changes nothing. Write enable and the relation
// between the two MV limits are checked in AnswerTo, as they concern the command as a whole.
std::string CVirtualController::CheckWrite(const q7r::Variable& v, std::int32_t raw) {
    const int index = IndexOf(v);
    if (index < 0) return kRespNoVariable;
    const VarEntry* e = &Entries()[static_cast<size_t>(index)];
    switch (e->kind) {
        case Kind::kPV:
        case Kind::kStatus:
        case Kind::kMV:
        case Kind::kCommCheck: return kRespNotWritable;
        case Kind::kSP: {
            // The input range of the input type in the current unit; a type
            // without a table entry takes what 32 bits of display hold.
            if (auto range = GetSetPointRange(Raw(iSensorType))) {
                const bool f = Raw(iTempUnit) == 1;
                const int low = f ? range->lowF : range->lowC;
                const int high = f ? range->highF : range->highC;
                // The table is in tenths exactly when the type has one decimal.
                if (raw < low || raw > high) return kRespRange;
            } else if (raw < -19999 || raw > 99999) {
                return kRespRange;
            }
            return {};
        }
        case Kind::kSetting:
        case Kind::kSetup:
            if (raw < e->min || raw > e->max) return kRespRange;
            return {};
    }
    return kRespNoVariable;
}

// Stores without any check, so CheckWrite must have accepted the value. The set point is turned
// into degC at once, using the input type and unit in force at that moment.
void CVirtualController::ApplyWrite(const q7r::Variable& v, std::int32_t raw) {
    const int i = IndexOf(v);
    const VarEntry& e = Entries()[static_cast<size_t>(i)];
    if (e.kind == Kind::kSP) {
        m_SpC = FromDisplay(RawToDisplay(raw));
        return;
    }
    std::int32_t& slot = m_Values[static_cast<size_t>(i)];
    // Writing the value already held changes nothing and does not set "restart pending".
    if (slot == raw) return;
    // The SP keeps its temperature when the input type or unit changes
    // (it is held in degC); the ramp SP follows the new display unit.
    const double rampC = FromDisplay(m_RampSp);
    // The order matters: the line above converts with the old unit, the one below with the new
    // one. When Temp_Unit goes from 1 to 0, a ramp SP of 212 becomes 100 degC and then 100 on the
    // display.
    slot = raw;
    m_RampSp = ToDisplay(rampC);
    if (e.kind == Kind::kSetup) m_RestartPending = true;
}

bool CVirtualController::SetVariable(const q7r::Variable& v, std::int32_t raw, std::string* error) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    AdvanceLocked();
    const std::string why = CheckWrite(v, raw);
    if (!why.empty()) {
        if (error != nullptr)
            *error = q7r::VariableText(v) + (why == kRespNoVariable     ? ": no such variable"
                                             : why == kRespNotWritable ? ": read-only"
                                                                       : ": value out of range");
        return false;
    }
    // ApplyWrite may set the flag for a C3 variable, so its earlier state is kept and put back
    // afterwards.
    const bool pending = m_RestartPending;
    ApplyWrite(v, raw);
    m_RestartPending = pending;   // set-up in-process is not a change over the line
    return true;
}

std::optional<std::int32_t> CVirtualController::Variable(const q7r::Variable& v) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    AdvanceLocked();
    // This test must come before ReadRaw, which cannot handle an unknown variable.
    if (IndexOf(v) < 0) return std::nullopt;
    return ReadRaw(v);
}

void CVirtualController::SetModel(const std::string& model) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Model = model;
}

std::string CVirtualController::Model() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Model;
}

void CVirtualController::SetOption(int option) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The option is a single byte in the answer, so higher bits are dropped: 256 becomes 0.
    m_Option = option & 0xFF;
}

int CVirtualController::Option() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Option;
}

void CVirtualController::SetWriteEnable(bool on) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // No time step is needed first, as the flag affects answers and the status word but not the
    // control.
    m_WriteEnable = on;
}

void CVirtualController::PowerCycle() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The time up to now must run in the old state; otherwise the next call would simulate it as
    // if control had already been stopped.
    AdvanceLocked();
    m_Running = false;
    m_Tuner.Cancel();
    m_Mv = 0.0;
    m_WriteEnable = false;
    m_RestartPending = false;
}

void CVirtualController::SetRestartPending(bool on) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_RestartPending = on;
}

void CVirtualController::PlaceProcess(double temperatureC, double mv) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Catching up first keeps time that has already passed from being run on the newly placed
    // temperature.
    AdvanceLocked();
    m_Process.Place(temperatureC, mv);
    if (!m_Running) m_RampSp = ToDisplay(temperatureC);
}

ProcessParams CVirtualController::Process() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Process.Params();
}

// ---- Answers ----

std::string CVirtualController::AnswerFrame(frame::RequestParse parsed, const frame::RequestFrame& request) {
    // An empty string means silence on the line. Incomplete frames and those with a bad BCC get
    // none of the error answers, while a malformed one is answered with a fixed echo, without
    // using the request's fields.
    switch (parsed) {
        case frame::RequestParse::kIncomplete:
        case frame::RequestParse::kBadBcc:
            return {};
        case frame::RequestParse::kMalformed:
            return frame::BuildAnswerFrame("0000", "", kEndFormatError);
        case frame::RequestParse::kOk:
            break;
    }
    // Frames for another node are not ours to answer.
    if (request.node != 1) return {};
    // The frame is for this node but its header is not the expected one, so the command text is
    // echoed and not carried out.
    if (request.subAddress != 0 || request.serviceId != 0)
        return frame::BuildAnswerFrame(Echo(request.commandText), "", kEndFormatError, kRespOk, request.node,
                                       request.subAddress);
    const AnswerParts a = AnswerTo(request.commandText);
    return frame::BuildAnswerFrame(a.echo, a.data, a.endCode, a.responseCode);
}

// Time is advanced before the text is parsed, so even a refused command brings the process up to
// the present.
AnswerParts CVirtualController::AnswerTo(std::string_view text) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    AdvanceLocked();
    AnswerParts a;
    a.echo = Echo(text);

    ParsedCommand cmd;
    if (!q7r::ParseCommandText(text, cmd)) {
        const std::string_view head = text.substr(0, std::min<size_t>(4, text.size()));
        // Separates a known command with a bad layout from an unknown one. "0101" with the wrong
        // length is refused with response code "1001", while "9999" gets end code "0F".
        const bool knownHead = text.size() >= 4 && (head == "0101" || head == "0102" || head == "0104" ||
                                                    head == "0113" || head == "3005" || head == "05A0" ||
                                                    head == "2001");
        if (!knownHead) {
            a.endCode = kEndUnknownCommand;
            return a;
        }
        return Refused(text, kRespFormat);
    }
    switch (cmd.kind) {
        case ParsedCommand::kModelRead: {
            std::string model = m_Model;
            // Shorter models are padded; a longer one is sent whole, not cut.
            if (model.size() < kModelFieldLength) model.resize(kModelFieldLength, ' ');
            a.data = model;
            return a;
        }
        case ParsedCommand::kOptionRead:
            a.data = q7r::HexValue(m_Option);
            return a;
        case ParsedCommand::kReadOne:
        case ParsedCommand::kReadMany: {
            std::vector<std::int32_t> values;
            for (const q7r::Variable& v : cmd.variables) {
                // One unknown variable refuses the whole read, so no partial data is answered.
                if (IndexOf(v) < 0) return Refused(text, kRespNoVariable);
                values.push_back(ReadRaw(v));
            }
            a.data = cmd.kind == ParsedCommand::kReadOne ? q7r::HexValue(values[0])
                                                         : q7r::ReadManyAnswerData(cmd.variables, values);
            return a;
        }
        case ParsedCommand::kWriteOne:
        case ParsedCommand::kWriteMany: {
            // All or nothing: every item is checked before anything is written.
            for (size_t i = 0; i < cmd.variables.size(); ++i) {
                // Unknown variables are looked for before write enable, so they are reported as
                // such even while writing is off.
                if (IndexOf(cmd.variables[i]) < 0) return Refused(text, kRespNoVariable);
            }
            if (!m_WriteEnable) return Refused(text, kRespNotWritable);
            for (size_t i = 0; i < cmd.variables.size(); ++i) {
                const std::string why = CheckWrite(cmd.variables[i], cmd.values[i]);
                if (!why.empty()) return Refused(text, why.c_str());
            }
            // The MV limits must keep low below high after the write.
            std::int32_t high = Raw(iMVHigh);
            // The limits are judged as they would stand after the write, with the stored value for
            // one that is not in it. With 1000 and 0 stored, writing 300 and 400 together passes,
            // but 500 for the higher and 600 for the lower is refused. If a limit is repeated the
            // last value counts, as it does when applied.
            std::int32_t low = Raw(iMVLow);
            for (size_t i = 0; i < cmd.variables.size(); ++i) {
                if (cmd.variables[i] == q7r::kMVHigherLimit) high = cmd.values[i];
                if (cmd.variables[i] == q7r::kMVLowerLimit) low = cmd.values[i];
            }
            if (low >= high) return Refused(text, kRespRange);
            for (size_t i = 0; i < cmd.variables.size(); ++i) ApplyWrite(cmd.variables[i], cmd.values[i]);
            return a;
        }
        case ParsedCommand::kOperation: {
            AnswerParts r = Operation(cmd.operation);
            // Operation leaves the echo empty, so it is filled in here.
            r.echo = a.echo;
            return r;
        }
    }
    a.endCode = kEndUnknownCommand;
    return a;
}

// Runs with the mutex held and the time already advanced by AnswerTo. Write enable on and off are
// handled first because they must work while writing is off.
AnswerParts CVirtualController::Operation(const std::string& op) {
    AnswerParts a;
    if (op == q7r::kOpWriteEnableOn) {
        m_WriteEnable = true;
        return a;
    }
    if (op == q7r::kOpWriteEnableOff) {
        m_WriteEnable = false;
        return a;
    }
    const bool known = op == q7r::kOpRun || op == q7r::kOpStop || op == q7r::kOpAtExecute ||
                       op == q7r::kOpAtCancel || op == q7r::kOpSave || op == q7r::kOpReset ||
                       op == q7r::kOpSetupBegin || op == q7r::kOpSetupLevel;
    // An unknown operation is reported before write enable is looked at.
    if (!known) {
        a.responseCode = kRespUnknownOperation;
        return a;
    }
    if (!m_WriteEnable) {
        a.responseCode = kRespNotWritable;
        return a;
    }
    const PidParams k = CurrentPid();
    if (op == q7r::kOpRun) {
        // RUN while already running is accepted but changes nothing, so the ramp and the PID are
        // not restarted.
        if (!m_Running) {
            m_Running = true;
            m_Mv = 0.0;
            // The SP ramp starts from the present PV.
            m_RampSp = ToDisplay(m_Process.Temperature());
            StartPid(0.0);
        }
    } else if (op == q7r::kOpStop) {
        m_Running = false;
        m_Tuner.Cancel();
        m_Mv = 0.0;
    } else if (op == q7r::kOpAtExecute) {
        // AT needs control running, and PID control.
        if (!m_Running || Raw(iPIDOnOff) == 0) {
            // The response code alone marks the refusal; the state is left untouched.
            a.responseCode = kRespNotNow;
            return a;
        }
        // A second request during a tuning is accepted without starting it over.
        if (!m_Tuner.Active())
            m_Tuner.Start(ToDisplay(m_SpC), ToDisplay(m_Process.Temperature()), k.mvHigh, k.mvLow);
    } else if (op == q7r::kOpAtCancel || op == q7r::kOpReset) {
        if (m_Tuner.Active()) {
            m_Tuner.Cancel();
            // Control resumes from the tuner's last power, brought within the MV limits. Unlike
            // after a finished tuning, the SP then ramps from the present PV.
            StartPid(std::clamp(m_Mv, k.mvLow, k.mvHigh));
            m_RampSp = ToDisplay(m_Process.Temperature());
        }
        // The reset clears the flag whether or not a tuning was active; control that was running
        // goes on.
        if (op == q7r::kOpReset) m_RestartPending = false;
    }
    // "0500" (save), "0700" and "0800" (setting levels) are accepted; the
    // values are kept in memory either way.
    return a;
}

}  // namespace varnex::emu
