#pragma once
// The virtual controller: a single-loop temperature controller of the Q7_R
// family as the tool sees it over the line, with a heated process behind it.
//
// It answers command texts (comm/Q7RCommandText.h) from its variables:
//   C0 0000 PV, C0 0001 status word, C0 0004 MV (tenths of %), C0 FFFE
//   (communication check) are read-only process values; C1 0003 SP, the
//   settings the tool reads and writes (C1 and C3), C1 0001 and C1 004D are
//   read-write. PV, SP and the SP ramp rates are in tenths for the input
//   types with one decimal, in whole units otherwise; Temp_Unit 1 shows
//   degF. The process itself always runs in degC.
// Status word: bit 22 "restart pending" (set by a changed C3 setting,
// cleared by operation "0600"), bit 23 AT running, bit 25 write enable.
// Writes and every operation except write enable on/off are refused unless
// write enable is on.
//
// Time: the process and the controller advance in steps of 50 ms of the
// given clock, lazily, whenever the controller is asked something; a
// CScaledClock runs the process faster than real time, a CManualClock lets
// a test move it exactly.
//
// All public members are thread-safe.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/Frame.h"
#include "comm/Q7RCommandText.h"
#include "comm/emulator/EmulatorPid.h"
#include "comm/emulator/HeaterProcess.h"
#include "comm/emulator/RelayAutoTuner.h"
#include "platform/Clock.h"

namespace varnex::emu {

// A supported model number of the family ("Q7*R-P*****-***").
constexpr const char* kDefaultModel = "Q7VR-P12000-000";
// A model number of the family that the tool does not support (the
// character after the first "-" is neither "P" nor "T").
constexpr const char* kUnsupportedModel = "Q7VR-Q12000-000";
// Another supported model number: a different device of the family.
constexpr const char* kOtherModel = "Q7VR-T123456-000";

// Answer codes. End codes other than "00" mean the frame or command could
// not be taken at all; response codes other than "0000" that a well-formed
// command was refused. The values are this emulator's own choice.
constexpr const char* kEndOk = "00";
constexpr const char* kEndUnknownCommand = "0F";   // command text of no known form
constexpr const char* kEndFormatError = "14";      // frame header not "01" "00" "0"
constexpr const char* kRespOk = "0000";
constexpr const char* kRespFormat = "1001";        // known command, wrong length or layout
constexpr const char* kRespNoVariable = "1101";    // no such variable
constexpr const char* kRespRange = "1103";         // value out of range, nothing written
constexpr const char* kRespUnknownOperation = "1104";
constexpr const char* kRespNotNow = "2203";        // operation impossible in this state
constexpr const char* kRespNotWritable = "3003";   // write enable off, or a read-only variable

// The parts of one answer; the frame is BuildAnswerFrame(echo, data, endCode, responseCode).
struct AnswerParts {
    std::string endCode = kEndOk;
    std::string echo;
    std::string responseCode = kRespOk;
    std::string data;
};

// What an observer sees of the controller at one moment.
struct ControllerSnapshot {
    double timeS = 0.0;          // process time since construction
    double processC = 0.0;       // process temperature, degC
    double pv = 0.0;             // display unit
    double sp = 0.0;             // target SP, display unit
    double rampSp = 0.0;         // SP in effect (ramp), display unit
    double mv = 0.0;             // %
    bool running = false;
    bool atRunning = false;
    bool writeEnabled = false;
    bool restartPending = false;
    std::int32_t status = 0;
    int atCompleted = 0;         // successful ATs so far
    int atFailed = 0;            // ATs that gave up
};

class CVirtualController {
public:
    static constexpr std::int64_t kStepMs = 50;

    // The process starts at ambient, the controller stopped, write enable off.
    explicit CVirtualController(IClock& clock, const ProcessParams& process = ProcessParams());
    CVirtualController(const CVirtualController&) = delete;
    CVirtualController& operator=(const CVirtualController&) = delete;

    // The answer frame to whatever TakeRequestFrame took from the line; ""
    // when a real controller would stay silent (bad BCC, another node).
    std::string AnswerFrame(frame::RequestParse parsed, const frame::RequestFrame& request);
    // The answer to one command text addressed to this controller.
    AnswerParts AnswerTo(std::string_view commandText);

    // ---- Set-up and observation in-process (no write enable needed) ----
    void SetModel(const std::string& model);
    std::string Model() const;
    // The option byte of the option read (bit 0 event input 1 fitted, bit 1
    // event input 2 fitted).
    void SetOption(int option);
    int Option() const;
    // Sets a read-write variable to a raw value within its range; false (and
    // a reason) otherwise. C1 0003 takes the raw SP of the current input type.
    bool SetVariable(const q7r::Variable& v, std::int32_t raw, std::string* error = nullptr);
    // The raw value as a read would answer it; empty for an unknown variable.
    std::optional<std::int32_t> Variable(const q7r::Variable& v);
    void SetWriteEnable(bool on);
    void SetRestartPending(bool on);
    // Power off and on: control stopped, AT ended, write enable off, restart
    // pending cleared; the settings and the SP stay (they are stored).
    void PowerCycle();
    // Places the process at `temperatureC` with the heater history at `mv`.
    void PlaceProcess(double temperatureC, double mv = 0.0);
    ProcessParams Process() const;

    // Brings the process up to the clock's present and returns its state.
    ControllerSnapshot Snapshot();
    void AdvanceToNow();

private:
    std::int32_t Raw(int index) const { return m_Values[static_cast<size_t>(index)]; }
    // Validates one write against the state; "" when acceptable.
    std::string CheckWrite(const q7r::Variable& v, std::int32_t raw);
    void ApplyWrite(const q7r::Variable& v, std::int32_t raw);
    AnswerParts Operation(const std::string& op);
    std::int32_t ReadRaw(const q7r::Variable& v);

    bool IsDecimal() const;
    double ToDisplay(double c) const;
    double FromDisplay(double d) const;
    std::int32_t DisplayToRaw(double d) const;
    double RawToDisplay(std::int32_t raw) const;
    std::int32_t Status() const;
    PidParams CurrentPid() const;
    void StepOnce();
    void AdvanceLocked();
    void StartPid(double integral);

    mutable std::mutex m_Mutex;
    IClock& m_Clock;
    std::int64_t m_LastMs;
    double m_TimeS = 0.0;
    CHeaterProcess m_Process;
    CEmulatorPid m_Pid;
    CRelayAutoTuner m_Tuner;
    std::vector<std::int32_t> m_Values;   // by entry index
    std::string m_Model = kDefaultModel;
    int m_Option = 0;
    double m_SpC;                 // target SP in degC, whatever the display unit
    double m_RampSp = 0.0;        // display unit
    double m_Mv = 0.0;
    bool m_Running = false;
    bool m_OnOffHeating = false;  // ON/OFF control: heater state
    bool m_WriteEnable = false;
    bool m_RestartPending = false;
    int m_AtCompleted = 0;
    int m_AtFailed = 0;
};

}  // namespace varnex::emu
