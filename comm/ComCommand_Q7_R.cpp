/*
 * Runs a controller over a serial port by exchanging text commands. Small steps (Exchange,
 * Operation, ReadOne, ReadMany, WriteOne) return 0 to go on or a code that ends the command. The
 * commands of a logging run share one port: OnlineCommand opens it, and OfflineCommand or
 * LeaveSafeCommand closes it. The settings and single-operation commands connect for themselves
 * and disconnect on success. Exchange records in m_Link when the controller was last heard and
 * whether the last failed exchange was a refusal, which lets the safe stop choose between trying
 * again on the same port and reopening it.
 */
#include "comm/ComCommand_Q7_R.h"

#include <optional>

#include "comm/FrameProtocol.h"
#include "store/DebugTrace.h"
#include "store/Store.h"
#include "store/ValueTable.h"

using namespace varnex;
using namespace varnex::q7r;

namespace {

// Also the result when a value cannot be converted before sending, so 1 does not prove that
// anything went out on the line.
constexpr int kFailed = 1;

// Asks the store, not the controller: samples and set points are scaled by the input type the
// store holds at the moment of the call.
bool DecimalType() { return IsDecimalType(GetSettingData()->GetSensor_Type()); }

// Adds one converted value; false (traced) when it does not fit.
bool Add(CComCommand_Q7_R::ValueList& list, const Variable& v, std::optional<std::int32_t> value,
         double source) {
    // An empty value means the conversion gave nothing that can be sent. The list stays as it was,
    // and `source` serves only the trace.
    if (!value) {
        DebugTrace("[ERROR]Value=%f of %s cannot be sent.", source, VariableText(v).c_str());
        return false;
    }
    list.emplace_back(v, *value);
    return true;
}

// Raw 1234 becomes 123.4.
float Tenths(std::int32_t raw) { return static_cast<float>(raw) / 10.0f; }
// Raw 65 becomes 0.65.
float Hundredths(std::int32_t raw) { return static_cast<float>(raw) / 100.0f; }

}  // namespace

CComCommand_Q7_R::CComCommand_Q7_R() : m_Port(new CSerialPort()), m_Clock(RealClock()) {}

// Takes ownership of `port`, which must not be null: the steps use it without a test.
CComCommand_Q7_R::CComCommand_Q7_R(std::unique_ptr<ISerialPort> port, IClock& clock)
    : m_Port(std::move(port)), m_Clock(clock) {}

// Closes a port that a failed command or an unfinished run has left open. Nothing is sent to the
// controller here, so write enable stays as it is.
CComCommand_Q7_R::~CComCommand_Q7_R() {
    if (m_Port && m_Port->IsOpen()) m_Port->Disconnect();
}

// ---- Steps ----

int CComCommand_Q7_R::Exchange(const std::string& text, std::string& answer, int retries, int timeoutMs) {
    ExchangeOutcome outcome;
    const int rc = SendRecieve(*m_Port, text, answer, retries, timeoutMs, m_Clock, &outcome);
    // Noted before the result is looked at, because a failed exchange can also have heard
    // something from the controller.
    if (outcome.heard) m_Link.lastHeardMs = outcome.heardAtMs;
    if (rc != 0) {
        // Written only on failure and not cleared by a later success, so it has a meaning only
        // straight after an exchange that returned non-zero.
        m_Link.lastFailureRefused = outcome.refused;
        DebugTrace("[ERROR]SendRecieve() failed.");
        return kFailed;
    }
    return 0;
}

// The answer text is dropped: the result of the exchange alone tells whether the operation was
// acknowledged. The retry count is spelled out only because the time-out comes after it in the
// parameter list.
int CComCommand_Q7_R::Operation(const char* codeAndInfo, int timeoutMs) {
    std::string answer;
    return Exchange(OperationText(codeAndInfo), answer, 2, timeoutMs);
}

int CComCommand_Q7_R::ReadOne(const Variable& v, std::int32_t& value) {
    std::string answer;
    if (const int rc = Exchange(ReadOneText(v), answer)) return rc;
    // The exchange itself succeeded here, so a failure to parse returns 1 without touching
    // m_Link.lastFailureRefused.
    if (!ReadOneValue(answer, value)) {
        DebugTrace("[ERROR]Answer data of %s is invalid: %s", VariableText(v).c_str(), answer.c_str());
        return kFailed;
    }
    return 0;
}

int CComCommand_Q7_R::ReadMany(const std::vector<Variable>& vars, std::vector<std::int32_t>& values,
                               int retries) {
    std::string answer;
    if (const int rc = Exchange(ReadManyText(vars), answer, retries)) return rc;
    // Sized before the loop so that values[i] exists for each item; values[i] belongs to vars[i].
    // After a failure the items from the bad one on do not hold answers, so callers use the vector
    // only when the result is 0.
    values.assign(vars.size(), 0);
    for (size_t i = 0; i < vars.size(); ++i) {
        if (!ReadManyValue(answer, static_cast<int>(i), values[i])) {
            DebugTrace("[ERROR]Answer data of item %d is invalid: %s", static_cast<int>(i), answer.c_str());
            return kFailed;
        }
    }
    return 0;
}

int CComCommand_Q7_R::WriteOne(const Variable& v, std::int32_t value) {
    std::string answer;
    return Exchange(WriteOneText(v, value), answer);
}

int CComCommand_Q7_R::Connect() {
    const int rc = m_Port->Connect();
    if (rc != 0) DebugTrace("[ERROR]Connect() failed.");
    // Passes the port's own code through instead of kFailed, so the caller can tell an opening
    // failure from a failed exchange.
    return rc;
}

int CComCommand_Q7_R::ReopenChecked() {
    m_Port->Disconnect();
    if (const int rc = Connect()) return rc;
    // With no expected model set, the reopened port is accepted without any exchange.
    if (m_ExpectedModel.empty()) return 0;
    // The path may now lead to another device (a replugged cable, a reused
    // device name): nothing meant for the controller goes out before the
    // controller has been recognised.
    std::string answer;
    if (Exchange(kModelReadText, answer) != 0) {
        DebugTrace("[ERROR]No model number on the reopened port.");
        m_Port->Disconnect();
        return kFailed;
    }
    const std::string model = ModelFromAnswer(answer);
    // The whole text must match, so another supported model is rejected too.
    if (model != m_ExpectedModel) {
        DebugTrace("[ERROR]Another device answers on the reopened port: %s (expected %s).", model.c_str(),
                   m_ExpectedModel.c_str());
        m_Port->Disconnect();
        // Has its own code, apart from kFailed, because LeaveSafeCommand reports it as another
        // device on the line.
        return -12;
    }
    return 0;
}

// ---- Logging run ----

int CComCommand_Q7_R::OnlineCommand(bool& wasWriteEnabled) {
    DebugTrace("OnlineCommand START");
    try {
        // Starts as true so that a failure before the status word is read makes a later
        // OfflineCommand leave write enable alone. The real state replaces it once it is known.
        wasWriteEnabled = true;
        m_OnlineRunSent = false;
        if (const int rc = Connect()) return rc;
        std::string answer;
        // Only the success of the exchange counts; the answer's content is not looked at.
        if (const int rc = Exchange(ReadOneText(kCommCheck), answer)) return rc;
        std::int32_t status = 0;
        if (const int rc = ReadStatus(status)) return rc;
        // Taken from the status word before anything is changed. The hold and AT tests further
        // down use this same word, so they describe the controller as it was found.
        wasWriteEnabled = StatusBit(status, kBitWriteEnable);
        if (!wasWriteEnabled)
            if (const int rc = Operation(kOpWriteEnableOn)) return rc;
        // A controller found in hold is reset before RUN, and the pause gives the reset its time
        // before the next operation is sent.
        if (StatusBit(status, kBitHold)) {
            if (const int rc = Operation(kOpReset)) return rc;
            Pause(kResetPauseMs);
        }
        // Set before the exchange, not after it: a RUN whose answer is lost may still have been
        // carried out, so it has to count as sent.
        m_OnlineRunSent = true;
        if (const int rc = Operation(kOpRun)) return rc;
        if (StatusBit(status, kBitAtRunning))
            if (const int rc = Operation(kOpAtCancel)) return rc;
        DebugTrace("OnlineCommand END");
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComCommand_Q7_R::OfflineCommand(bool wasWriteEnabled) {
    DebugTrace("OfflineCommand START");
    try {
        // A failed switch-off is only traced. The port is closed and the result is 0 all the same,
        // so the caller cannot learn of it from the return value.
        if (!wasWriteEnabled && Operation(kOpWriteEnableOff) != 0)
            DebugTrace("[ERROR]Write enable OFF failed.");
        m_Port->Disconnect();
        DebugTrace("OfflineCommand END");
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComCommand_Q7_R::AtExecuteOnlineOperationCommand() {
    try {
        return Operation(kOpAtExecute);
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComCommand_Q7_R::AtCancelOnlineOperationCommand() {
    try {
        std::int32_t status = 0;
        if (ReadStatus(status) != 0) {
            // The AT state is unknown: cancel it anyway.
            DebugTrace("[ERROR]Status unknown: AT cancel sent anyway.");
            return Operation(kOpAtCancel);
        }
        // With no AT running nothing more is sent, and the result is still 0.
        if (StatusBit(status, kBitAtRunning)) return Operation(kOpAtCancel);
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComCommand_Q7_R::RunOnlineOperationCommand() {
    try {
        return Operation(kOpRun);
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComCommand_Q7_R::StopOnlineOperationCommand() {
    try {
        return Operation(kOpStop);
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComCommand_Q7_R::LoadLoggingStartCommand(float& p, float& i, float& d) {
    try {
        std::vector<std::int32_t> v;
        // The three outputs are assigned only after the whole read has succeeded, so a failure
        // leaves the caller's values as they were.
        if (const int rc = ReadMany({kP, kI, kD}, v)) return rc;
        p = static_cast<float>(v[0]);
        i = static_cast<float>(v[1]);
        d = static_cast<float>(v[2]);
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComCommand_Q7_R::LoadLoggingDatasCommand(bool& atRunning, float& pv, float& sp, float& mv,
                                              bool reconnect) {
    LoggingReadout readout;
    const int rc = LoadLoggingSampleCommand(readout, reconnect);
    // On failure the caller's variables keep the previous sample.
    if (rc == 0) {
        atRunning = readout.atRunning;
        pv = readout.pv;
        sp = readout.sp;
        mv = readout.mv;
    }
    return rc;
}

int CComCommand_Q7_R::LoadLoggingSampleCommand(LoggingReadout& readout, bool reconnect) {
    try {
        if (reconnect)
            if (const int rc = ReopenChecked()) return rc;
        std::vector<std::int32_t> v;
        // One attempt: the next sample comes soon enough.
        if (const int rc = ReadMany({kStatus, kPV, kSP, kMV}, v, 0)) return rc;
        // The indexes follow the order of the request: 0 status, 1 PV, 2 SP, 3 MV. One read
        // supplies all of them, so the flags and the values belong to the same answer.
        readout.atRunning = StatusBit(v[0], kBitAtRunning);
        readout.writeEnabled = StatusBit(v[0], kBitWriteEnable);
        // Raw 253 is 25.3 for a decimal input type and 253 for the others.
        if (DecimalType()) {
            readout.pv = Tenths(v[1]);
            readout.sp = Tenths(v[2]);
        } else {
            readout.pv = static_cast<float>(v[1]);
            readout.sp = static_cast<float>(v[2]);
        }
        // MV is in tenths whatever the input type: raw 455 is 45.5.
        readout.mv = Tenths(v[3]);
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComCommand_Q7_R::UpdateLoggingSPCommand(double sp) {
    try {
        // The reverse of the scaling used for samples: with a decimal input type 120.5 is sent as
        // 1205, otherwise 120 is sent as 120. An empty result means the value does not fit and
        // nothing is sent.
        const std::optional<std::int32_t> value = DecimalType() ? Times10Rounded(sp, true) : WholeValue(sp);
        if (!value) {
            DebugTrace("[ERROR]Value=%f cannot be sent.", sp);
            m_Link.lastFailureRefused = true;   // refused here, not by silence
            return kFailed;
        }
        return WriteOne(kSP, *value);
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// ---- Safe stop ----

int CComCommand_Q7_R::SafeStopStep(const char* operation, bool& silent) {
    int rc = Operation(operation);
    // Switching write enable off is left out, since turning it on first only to turn it off again
    // would gain nothing. The std::string makes this a comparison of the texts and not of two
    // pointers.
    if (rc != 0 && m_Link.lastFailureRefused && std::string(operation) != kOpWriteEnableOff) {
        // A controller that has lost write enable (a power cycle) refuses
        // every operation: switch it on and try once more. Write enable is
        // switched off again at the end of the stop when it was off before
        // the run.
        std::int32_t status = 0;
        // The second try needs all three: status read, write enable seen off, and switch-on
        // acknowledged. If any is missing, rc keeps the first failure. An exchange that fails in
        // here updates lastFailureRefused, so `silent` below describes the latest failed exchange.
        if (ReadStatus(status) == 0 && !StatusBit(status, kBitWriteEnable) && Operation(kOpWriteEnableOn) == 0) {
            DebugTrace("Write enable was off: switched on for %s.", operation);
            rc = Operation(operation);
        }
    }
    // A refusal proves that the controller is still on the line, so the port is kept. A failure
    // without a refusal makes the caller reopen the port before its next attempt.
    silent = rc != 0 && !m_Link.lastFailureRefused;
    return rc;
}

int CComCommand_Q7_R::SafeAtCancelStep(SafetyResult& result, bool& silent) {
    std::int32_t status = 0;
    // Only a status that was read and shows no AT running lets the cancel be skipped.
    if (ReadStatus(status) == 0 && !StatusBit(status, kBitAtRunning)) {
        result = SafetyResult::kNotRunning;
        silent = false;
        return 0;
    }
    // Running, or the state could not be read: cancel.
    const int rc = SafeStopStep(kOpAtCancel, silent);
    // On failure `result` is left alone; LeaveSafeCommand marks it failed at the end if the cancel
    // is still pending.
    if (rc == 0) result = SafetyResult::kAcknowledged;
    return rc;
}

SafeStopReport CComCommand_Q7_R::LeaveSafeCommand(const SafeStopPlan& plan) {
    DebugTrace("LeaveSafeCommand START");
    SafeStopReport report;
    report.made = true;
    // The three pending flags drive the whole stop. Each is cleared once its command is settled,
    // and whatever is left at the end is reported as failed. A command the plan does not ask for
    // keeps the report's initial value.
    bool stopPending = plan.stop;
    bool atPending = plan.cancelAt;
    bool writeEnablePending = !plan.wasWriteEnabled;
    try {
        // The bound is looked at only between rounds: a round already begun is finished, so the
        // stop can last longer than boundMs. With the clock at 5000 and a bound of 60000, no
        // further round starts once it shows 65000, apart from the one last round below.
        const std::int64_t deadline = m_Clock.NowMs() + plan.boundMs;
        bool reopen = plan.reopenFirst || !m_Port->IsOpen();
        // One round: each pending command in turn, on a port reopened and
        // identified first when it is in doubt. A port that cannot be reopened
        // ends the round (nothing can be sent). True when something was
        // acknowledged.
        auto round = [&](bool withWriteEnable) {
            ++report.rounds;
            // Set when reopening fails, so the remaining steps of this round are skipped instead
            // of each trying the port again.
            bool lineDown = false;
            // Runs one step and returns true when it is settled. The port is reopened here only if
            // needed, so several steps in a round share one reopening.
            auto attempt = [&](auto step) {
                if (lineDown) return false;
                if (reopen) {
                    const int rc = ReopenChecked();
                    // Stays set for the rest of the stop, even if a later round finds the expected
                    // controller.
                    if (rc == -12) report.otherDevice = true;
                    if (rc != 0) {
                        lineDown = true;
                        return false;
                    }
                    reopen = false;
                }
                bool silent = false;
                if (step(silent) == 0) return true;
                // Takes effect at the next step, which may be in this same round: after a silent
                // STOP the AT cancel already goes out on a reopened port.
                if (silent) reopen = true;
                return false;
            };
            bool progress = false;
            // STOP comes before the AT cancel, and each is tried on its own, so a refused STOP
            // does not hold back the cancel.
            if (stopPending && attempt([&](bool& silent) { return SafeStopStep(kOpStop, silent); })) {
                report.stop = SafetyResult::kAcknowledged;
                stopPending = false;
                progress = true;
            }
            if (atPending && attempt([&](bool& silent) { return SafeAtCancelStep(report.atCancel, silent); })) {
                atPending = false;
                progress = true;
            }
            // Comes last in the round because the commands above need write enable on.
            if (withWriteEnable && writeEnablePending &&
                attempt([&](bool& silent) { return SafeStopStep(kOpWriteEnableOff, silent); })) {
                report.writeEnable = SafetyResult::kAcknowledged;
                writeEnablePending = false;
                progress = true;
            }
            return progress;
        };

        // STOP and the AT cancel until both are done or the bound has passed.
        while (stopPending || atPending) {
            const bool progress = round(false);
            // Tested after the round, so even a bound of 0 gives each pending command one try.
            if ((!stopPending && !atPending) || m_Clock.NowMs() >= deadline) break;
            // Pauses only when nothing was settled. After progress the line is known to work, so
            // the rest is tried again at once.
            if (!progress) Pause(kSafetyRetryPauseMs);
        }
        // Then write enable off, after one more try of whatever is still
        // pending: when the line answers again, a STOP that failed goes out
        // before write enable is switched off (which would make the
        // controller refuse it).
        while (stopPending || atPending || writeEnablePending) {
            // Runs at least once while anything is pending, even past the deadline. If the first
            // loop used up the time, this is the only round that tries to switch write enable off.
            round(true);
            // Further rounds are made only for write enable. When it was on before the run, the
            // flag is false from the start and the loop ends after one round.
            if (!writeEnablePending || m_Clock.NowMs() >= deadline) break;
            Pause(kSafetyRetryPauseMs);
        }
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
    }
    // Also reached after an exception, so a command that was not settled by then is reported as
    // failed and not left out.
    if (stopPending) {
        report.stop = SafetyResult::kFailed;
        DebugTrace("[ERROR]STOP was not acknowledged.");
    }
    if (atPending) {
        report.atCancel = SafetyResult::kFailed;
        DebugTrace("[ERROR]AT cancel was not acknowledged.");
    }
    if (writeEnablePending) {
        report.writeEnable = SafetyResult::kFailed;
        DebugTrace("[ERROR]Write enable OFF was not acknowledged.");
    }
    // Done whatever the outcome, so a run that ends here leaves no open port behind.
    m_Port->Disconnect();
    DebugTrace("LeaveSafeCommand END: STOP %s, AT cancel %s, write enable off %s", SafetyResultText(report.stop),
               SafetyResultText(report.atCancel), SafetyResultText(report.writeEnable));
    return report;
}

// ---- Settings ----

int CComCommand_Q7_R::LoadSettingsCommand(SettingsRecord& r) {
    DebugTrace("LoadSettingsCommand START");
    try {
        if (const int rc = Connect()) return rc;
        std::vector<std::int32_t> a, b;
        // a[0] to a[13] follow this order, and b[0] to b[10] that of the next read. Changing
        // either list means changing the indexes below.
        if (const int rc = ReadMany({kSensorType, kTempUnit, kSPRampUnit, kAlpha, kIDTimeUnit, kP, kI, kD,
                                     kSPRampSet, kSPRampFall, kMVHigherLimit, kMVLowerLimit, kPIDOnOff, kST},
                                    a))
            return rc;
        if (const int rc = ReadMany({kStandardHeatCool, kDirectReverse, kEV1, kEV2, kEV3, kEV4, kEV5, kEV6,
                                     kMVChangeRateLimit, kManualResetValue, kControlPeriod},
                                    b))
            return rc;
        std::string answer;
        if (const int rc = Exchange(kOptionReadText, answer)) return rc;
        int option = 0;
        if (!OptionFromAnswer(answer, option)) {
            DebugTrace("[ERROR]Answer data of the option read is invalid: %s", answer.c_str());
            return kFailed;
        }

        // The record is filled only after all three reads have succeeded and the option has been
        // parsed, so a failure leaves the caller's record untouched.
        r.Sensor_Type = a[0];
        r.Temp_Unit = a[1];
        r.SP_Ramp_Unit = static_cast<float>(a[2]);
        r.Alpha = Hundredths(a[3]);
        r.ID_TIME_UNIT = a[4];
        r.P = Tenths(a[5]);
        r.I = r.ID_TIME_UNIT != 0 ? Tenths(a[6]) : static_cast<float>(a[6]);
        r.D = r.ID_TIME_UNIT != 0 ? Tenths(a[7]) : static_cast<float>(a[7]);
        r.SP_Ramp_Set = static_cast<float>(a[8]);
        r.SP_Ramp_Fall = static_cast<float>(a[9]);
        r.MV_Higher_Limit = Tenths(a[10]);
        r.MV_Lower_Limit = Tenths(a[11]);
        r.PID_OnOff = a[12];
        r.ST = a[13];
        r.Standard_HeatCool = b[0];
        r.Direct_Reverse = b[1];
        r.EV1 = b[2];
        r.EV2 = b[3];
        r.EV3 = b[4];
        r.EV4 = b[5];
        r.EV5 = b[6];
        r.EV6 = b[7];
        r.MV_Change_Rate_Limit = Tenths(b[8]);
        r.Manual_Reset_Value = Tenths(b[9]);
        r.Control_Period = b[10];
        r.EventInput1_Fitted = option & 1;
        // Keeps the bit's own weight, so the field is 0 or 2: an option of 3 gives 1 for input 1
        // and 2 for input 2.
        r.EventInput2_Fitted = option & 2;

        m_Port->Disconnect();
        DebugTrace("LoadSettingsCommand END");
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

bool CComCommand_Q7_R::BuildSettingsLists(ValueList& first, ValueList& second) {
    const CSettingData* s = GetSettingData();
    const bool decimal = IsDecimalType(s->GetSensor_Type());
    const bool tenthsID = s->GetID_TIME_UNIT() != 0;
    first.clear();
    second.clear();
    const bool ok =
        Add(first, kSensorType, s->GetSensor_Type(), s->GetSensor_Type()) &&
        Add(first, kTempUnit, s->GetTemp_Unit(), s->GetTemp_Unit()) &&
        Add(first, kSPRampUnit, WholeValue(s->GetSP_Ramp_Unit()), s->GetSP_Ramp_Unit()) &&
        Add(first, kAlpha, Times100Rounded(s->GetAlpha()), s->GetAlpha()) &&
        Add(first, kIDTimeUnit, s->GetID_TIME_UNIT(), s->GetID_TIME_UNIT()) &&
        Add(first, kP, Times10Rounded(s->GetP(), false), s->GetP()) &&
        Add(first, kI, tenthsID ? Times10Rounded(s->GetI(), false) : WholeValue(s->GetI()), s->GetI()) &&
        Add(first, kD, tenthsID ? Times10Rounded(s->GetD(), false) : WholeValue(s->GetD()), s->GetD()) &&
        Add(first, kSPRampSet,
            decimal ? Times10Rounded(s->GetSP_Ramp_Set(), true) : WholeValue(s->GetSP_Ramp_Set()),
            s->GetSP_Ramp_Set()) &&
        Add(first, kSPRampFall,
            decimal ? Times10Rounded(s->GetSP_Ramp_Fall(), true) : WholeValue(s->GetSP_Ramp_Fall()),
            s->GetSP_Ramp_Fall()) &&
        Add(first, kMVHigherLimit, Times10Rounded(s->GetMV_Higher_Limit(), true), s->GetMV_Higher_Limit()) &&
        Add(first, kMVLowerLimit, Times10Rounded(s->GetMV_Lower_Limit(), true), s->GetMV_Lower_Limit());
    // The chain stops at the first value that does not fit, which leaves `first` partly filled and
    // `second` empty. Neither list may be sent after false.
    if (!ok) return false;
    // Settings the tool needs: PID control, ST off, event inputs 1 and 2 unassigned.
    second = {{kPIDOnOff, 1}, {kST, 0}, {kEV1, 0}, {kEV2, 0}};
    return true;
}

// Takes the values from the project's current simulation run but their scale from the stored
// settings. The input type and ID_TIME_UNIT are not in the list, so this write does not bring the
// controller into line with that scale. After false the list is incomplete and must not be sent.
bool CComCommand_Q7_R::BuildSimSettingsLists(ValueList& first) {
    const CSettingData* s = GetSettingData();
    const CSimRun& now = GetProjectData()->NowRun();
    const SimResult& res = now.GetResult();
    const SimConditions& cond = now.GetConditions();
    const bool decimal = IsDecimalType(s->GetSensor_Type());
    const bool tenthsID = s->GetID_TIME_UNIT() != 0;
    first.clear();
    return Add(first, kSPRampUnit, cond.SPRampTmUnit, cond.SPRampTmUnit) &&
           Add(first, kAlpha, Times100Rounded(res.Alpha), res.Alpha) &&
           Add(first, kP, Times10Rounded(res.SimP, false), res.SimP) &&
           Add(first, kI, tenthsID ? Times10Rounded(res.SimI, false) : WholeValue(res.SimI), res.SimI) &&
           Add(first, kD, tenthsID ? Times10Rounded(res.SimD, false) : WholeValue(res.SimD), res.SimD) &&
           Add(first, kSPRampSet,
               decimal ? Times10Rounded(cond.SPRampUpVal, true) : WholeValue(cond.SPRampUpVal),
               cond.SPRampUpVal) &&
           Add(first, kSPRampFall,
               decimal ? Times10Rounded(cond.SPRampDownVal, true) : WholeValue(cond.SPRampDownVal),
               cond.SPRampDownVal) &&
           Add(first, kMVHigherLimit, Times10Rounded(cond.MVUpperLimit, true), cond.MVUpperLimit) &&
           Add(first, kMVLowerLimit, Times10Rounded(cond.MVLowerLimit, true), cond.MVLowerLimit);
}

int CComCommand_Q7_R::RestoreWriteEnable(int rc, bool turnedOn) {
    // `turnedOn` is true only after an acknowledged switch-on, so nothing is sent when connecting
    // or reading the status failed. This relies on the failed sequence having left the port open.
    if (rc != 0 && turnedOn && Operation(kOpWriteEnableOff) != 0)
        DebugTrace("[ERROR]Write enable OFF after a failure failed.");
    // The first failure stays the result, whether or not the switch-off worked.
    return rc;
}

// The steps return from many places; the wrapper brings each of those returns through the same
// write enable clean-up.
int CComCommand_Q7_R::SaveSequence(const ValueList& first, const ValueList& second) {
    bool turnedOn = false;
    const int rc = SaveSequenceSteps(first, second, turnedOn);
    return RestoreWriteEnable(rc, turnedOn);
}

// The order matters: make the controller writable, end AT and hold, clear the save hold, write and
// save the values, then reset, put the save hold back and save again. Any failed step returns at
// once, with `turnedOn` telling the wrapper whether write enable has to be taken back.
int CComCommand_Q7_R::SaveSequenceSteps(const ValueList& first, const ValueList& second, bool& turnedOn) {
    if (const int rc = Connect()) return rc;
    std::int32_t status = 0;
    if (const int rc = ReadStatus(status)) return rc;
    const bool writeEnabled = StatusBit(status, kBitWriteEnable);
    if (!writeEnabled) {
        if (const int rc = Operation(kOpWriteEnableOn)) return rc;
        // Set only after the acknowledgement, so that the clean-up undoes only a change known to
        // have been made.
        turnedOn = true;
    }
    if (StatusBit(status, kBitAtRunning))
        if (const int rc = Operation(kOpAtCancel)) return rc;
    if (StatusBit(status, kBitHold)) {
        if (const int rc = Operation(kOpReset)) return rc;
        Pause(kResetPauseMs);
    }
    std::int32_t hold = 0;
    // Read before anything is written, because the value is needed again near the end to restore
    // the setting.
    if (const int rc = ReadOne(kSaveHold, hold)) return rc;
    if (const int rc = Operation(kOpSetupLevel)) return rc;
    // The hold is cleared for the time of the write: a hold of 2 is set to 0 here and back to 2
    // later. A hold of 0 needs neither write.
    if (hold != 0)
        if (const int rc = WriteOne(kSaveHold, 0)) return rc;
    if (const int rc = Operation(kOpSetupBegin)) return rc;
    std::string answer;
    if (!first.empty())
        if (const int rc = Exchange(WriteManyText(first), answer)) return rc;
    // The simulation save passes an empty second list, and then no second write is sent.
    if (!second.empty())
        if (const int rc = Exchange(WriteManyText(second), answer)) return rc;
    if (const int rc = Operation(kOpSave, kSaveTimeoutMs)) return rc;
    if (const int rc = Operation(kOpReset)) return rc;
    Pause(kResetPauseMs);
    // The reset came after the first setup level operation, so the level is entered again before
    // the remaining writes.
    if (const int rc = Operation(kOpSetupLevel)) return rc;
    // Restores 1 as 1 and any other non-zero value as 2, so a 3 read earlier would come back as 2.
    if (hold != 0)
        if (const int rc = WriteOne(kSaveHold, hold == 1 ? 1 : 2)) return rc;
    // Written whatever the hold was, so the second save and reset take place on each run of the
    // sequence.
    if (const int rc = WriteOne(kSaveFlag, 0)) return rc;
    if (const int rc = Operation(kOpSave, kSaveTimeoutMs)) return rc;
    if (const int rc = Operation(kOpReset)) return rc;
    Pause(kResetPauseMs);
    if (!writeEnabled) {
        turnedOn = false;   // a failed switch-off is not retried
        if (const int rc = Operation(kOpWriteEnableOff)) return rc;
    }
    m_Port->Disconnect();
    return 0;
}

int CComCommand_Q7_R::SaveSettingsCommand() {
    DebugTrace("SaveSettingsCommand START");
    try {
        ValueList first, second;
        // Values are converted before anything is sent, so a value that
        // cannot be carried changes nothing on the controller.
        if (!BuildSettingsLists(first, second)) return kFailed;
        const int rc = SaveSequence(first, second);
        DebugTrace("SaveSettingsCommand END");
        return rc;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComCommand_Q7_R::SaveSimSettingsCommand() {
    DebugTrace("SaveSimSettingsCommand START");
    try {
        ValueList first;
        if (!BuildSimSettingsLists(first)) return kFailed;
        // With the second list empty, the PID control, ST and event input settings are not
        // written, unlike in SaveSettingsCommand.
        const int rc = SaveSequence(first, {});
        DebugTrace("SaveSimSettingsCommand END");
        return rc;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// ---- Single operations ----

int CComCommand_Q7_R::OperationCommand(const char* codeAndInfo) {
    // Works like SaveSequence: the steps may return early, and the write enable clean-up follows
    // in one place.
    bool turnedOn = false;
    const int rc = OperationSteps(codeAndInfo, turnedOn);
    return RestoreWriteEnable(rc, turnedOn);
}

int CComCommand_Q7_R::OperationSteps(const char* codeAndInfo, bool& turnedOn) {
    if (const int rc = Connect()) return rc;
    std::int32_t status = 0;
    if (const int rc = ReadStatus(status)) return rc;
    const bool writeEnabled = StatusBit(status, kBitWriteEnable);
    if (!writeEnabled) {
        if (const int rc = Operation(kOpWriteEnableOn)) return rc;
        turnedOn = true;
    }
    // If this fails, `turnedOn` is still set and RestoreWriteEnable switches write enable off
    // again.
    if (const int rc = Operation(codeAndInfo)) return rc;
    if (!writeEnabled) {
        // Cleared before the switch-off is tried, so that RestoreWriteEnable does not send the
        // same operation a second time if it fails.
        turnedOn = false;
        if (const int rc = Operation(kOpWriteEnableOff)) return rc;
    }
    m_Port->Disconnect();
    return 0;
}

namespace {
// One single operation with its failure trace; an exception becomes -9999.
template <typename Call>
int GuardedOperation(Call call) {
    // The guard encloses the whole command, clean-up included, so no exception reaches the caller
    // of the four commands below.
    try {
        const int rc = call();
        if (rc != 0) DebugTrace("[ERROR]OperationCommand() failed.");
        return rc;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}
}  // namespace

int CComCommand_Q7_R::AtExecuteOperationCommand() {
    return GuardedOperation([this] { return OperationCommand(kOpAtExecute); });
}

int CComCommand_Q7_R::AtCancelOperationCommand() {
    return GuardedOperation([this] { return OperationCommand(kOpAtCancel); });
}

int CComCommand_Q7_R::RunOperationCommand() {
    return GuardedOperation([this] { return OperationCommand(kOpRun); });
}

int CComCommand_Q7_R::StopOperationCommand() {
    return GuardedOperation([this] { return OperationCommand(kOpStop); });
}

// ---- Model check ----

bool CComCommand_Q7_R::IsSupportedModel(const std::string& model) {
    try {
        // Indexes count from 0, so this is the fourth character. The size test comes first and
        // keeps the access within the text.
        if (model.size() <= 3 || model[3] != 'R') {
            DebugTrace("[ERROR]No.1 is incorrect.");
            return false;
        }
        const size_t first = model.find('-');
        const size_t last = model.rfind('-');
        // Length of the text between the first and the last dash. In the form Q7*R-P*****-*** the
        // dashes are at 4 and 11, which gives 6; the T form has its last dash at 12 and gives 7.
        // With fewer than two dashes the result is -1, which fails both branches.
        const long length =
            (first == std::string::npos || last == first) ? -1 : static_cast<long>(last - first - 1);
        // The length chooses the letter required at index 5, right after a dash at index 4: P for
        // 6 and T for 7. A P form with seven characters is therefore rejected.
        if (length == 6) {
            if (model.size() <= 5 || model[5] != 'P') {
                DebugTrace("[ERROR]No.2 is incorrect. (Q7*R-P*****-***)");
                return false;
            }
        } else if (length == 7) {
            if (model.size() <= 5 || model[5] != 'T') {
                DebugTrace("[ERROR]No.2 is incorrect. (Q7*R-T******-***)");
                return false;
            }
        } else {
            DebugTrace("[ERROR]Incorrect data length detail part.");
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}
