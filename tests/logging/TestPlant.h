#pragma once
// A scripted controller with a simple process behind it, for the logging
// tests. It answers on a CFakeLine like a Q7_R controller (CFakeController)
// and adds what a logging run needs to see move:
//  - PV follows the SP in effect as a first-order lag (or a script of time),
//  - operations act: RUN/STOP, AT execute/cancel (the AT ends by itself
//    after atDurationMs), write enable on/off in the status word,
//  - single requests can be refused (error answer) or left unanswered.
//  - the line can fall silent (requests lost before they reach the
//    controller), single answers can be lost after the controller acted,
//    and the controller can be power-cycled.
// Everything runs on the thread that writes to the line (single-threaded
// tests, or the logging worker alone).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "comm/Frame.h"
#include "comm/Q7RCommandText.h"
#include "files/FileCSV.h"
#include "logging/LoggingTypes.h"
#include "store/Store.h"
#include "store/ValueTable.h"
#include "tests/comm/FakeController.h"

namespace varnex::test {

class CTestPlant {
public:
    CTestPlant(CFakeLine& line, IClock& clock) : m_Line(line), m_Clock(clock), m_LastMs(clock.NowMs()) {
        ctrl.status = 0;   // stopped, no AT, write enable off
        ctrl.Set(q7r::kP, 80);
        ctrl.Set(q7r::kI, 30);
        ctrl.Set(q7r::kD, 10);
        line.onWrite = [this](const std::string& f) { OnFrame(f); };
    }

    CFakeController ctrl;
    double pv = 25.0;                // process value, display unit
    double tauS = 10.0;              // lag of PV behind the SP
    std::int64_t atDurationMs = 60000;
    std::int64_t atStartMs = -1;     // clock time of the last AT execute
    // When set and returning a value, PV is that value instead of the lag.
    std::function<std::optional<double>(std::int64_t nowMs)> script;
    // A request answered with an error response instead.
    std::function<bool(const q7r::ParsedCommand&)> refuse;
    // Sample reads ("0104C00001...") left unanswered, counted down.
    int dropSampleReads = 0;
    // True for a request that never reaches the controller (clock time, the
    // request): a silent line.
    std::function<bool(std::int64_t nowMs, const q7r::ParsedCommand&)> silent;
    // True for a request the controller carries out but whose answer is lost.
    std::function<bool(const q7r::ParsedCommand&)> loseAnswer;
    // Requests that reached the controller, with their clock time.
    std::vector<std::pair<std::int64_t, std::string>> received;

    // Power cycle: stopped, no AT, write enable off, SP 0.
    void Restart() {
        running = false;
        ctrl.status = 0;
        ctrl.Set(q7r::kSP, 0);
    }

    // What happened, in order.
    std::vector<std::string> ops;                              // operation codes received (refused ones too)
    std::vector<std::pair<std::int64_t, double>> spWrites;     // clock ms, SP (display unit)
    bool running = false;
    bool AtRunning() const { return (ctrl.status & CFakeController::kBit23) != 0; }
    bool WriteEnabled() const { return (ctrl.status & CFakeController::kBit25) != 0; }
    void SetWriteEnabled(bool on) {
        if (on)
            ctrl.status |= CFakeController::kBit25;
        else
            ctrl.status &= ~CFakeController::kBit25;
    }
    // Time of the last SP write of `sp` (-1: none).
    std::int64_t SpWrittenAt(double sp) const {
        for (auto it = spWrites.rbegin(); it != spWrites.rend(); ++it)
            if (std::fabs(it->second - sp) < 1e-6) return it->first;
        return -1;
    }

private:
    static bool Decimal() { return IsDecimalType(GetSettingData()->GetSensor_Type()); }
    static double FromRaw(std::int32_t raw) { return Decimal() ? raw / 10.0 : raw; }
    static std::int32_t ToRaw(double v) {
        return static_cast<std::int32_t>(std::lround(Decimal() ? v * 10.0 : v));
    }

    void Update() {
        const std::int64_t now = m_Clock.NowMs();
        const double dt = static_cast<double>(now - m_LastMs) / 1000.0;
        m_LastMs = now;
        if (AtRunning() && now - atStartMs >= atDurationMs) ctrl.status &= ~CFakeController::kBit23;
        const double sp = FromRaw(ctrl.Get(q7r::kSP));
        if (running && dt > 0) pv = sp + (pv - sp) * std::exp(-dt / tauS);
        if (script)
            if (auto v = script(now)) pv = *v;
        ctrl.Set(q7r::kPV, ToRaw(pv));
        ctrl.Set(q7r::kMV, running ? (AtRunning() ? 1000 : 400) : 0);
    }

    void OnFrame(const std::string& bytes) {
        std::string buffer = bytes;
        frame::RequestFrame request;
        if (frame::TakeRequestFrame(buffer, request) != frame::RequestParse::kOk) return;
        q7r::ParsedCommand cmd;
        const bool parsed = q7r::ParseCommandText(request.commandText, cmd);
        if (parsed && silent && silent(m_Clock.NowMs(), cmd)) return;
        received.emplace_back(m_Clock.NowMs(), request.commandText);
        Update();
        const std::string echo = request.commandText.substr(0, 4);
        if (parsed && cmd.kind == q7r::ParsedCommand::kReadMany && !cmd.variables.empty() &&
            cmd.variables[0] == q7r::kStatus && cmd.variables.size() == 4 && dropSampleReads > 0) {
            --dropSampleReads;
            return;
        }
        if (parsed && cmd.kind == q7r::ParsedCommand::kOperation) ops.push_back(cmd.operation);
        if (parsed && refuse && refuse(cmd)) {
            m_Line.reads.push_back({0, frame::BuildAnswerFrame(echo, "", "00", "2203")});
            return;
        }
        if (parsed && cmd.kind == q7r::ParsedCommand::kOperation) {
            const std::string& op = cmd.operation;
            if (op == q7r::kOpWriteEnableOn) SetWriteEnabled(true);
            if (op == q7r::kOpWriteEnableOff) SetWriteEnabled(false);
            if (op == q7r::kOpRun) running = true;
            if (op == q7r::kOpStop) running = false;
            if (op == q7r::kOpAtExecute) {
                ctrl.status |= CFakeController::kBit23;
                atStartMs = m_Clock.NowMs();
            }
            if (op == q7r::kOpAtCancel) ctrl.status &= ~CFakeController::kBit23;
        }
        if (parsed && cmd.kind == q7r::ParsedCommand::kWriteOne && cmd.variables[0] == q7r::kSP)
            spWrites.emplace_back(m_Clock.NowMs(), FromRaw(cmd.values[0]));
        const std::string answer = ctrl.AnswerTo(bytes);
        if (parsed && loseAnswer && loseAnswer(cmd)) return;
        if (!answer.empty()) m_Line.reads.push_back({0, answer});
    }

    CFakeLine& m_Line;
    IClock& m_Clock;
    std::int64_t m_LastMs;
};

// A folder of its own under /tmp, removed with its files at the end.
class CTempFolder {
public:
    CTempFolder() {
        char name[] = "/tmp/varnex-logging-XXXXXX";
        const char* made = ::mkdtemp(name);
        m_Path = made ? made : "";
    }
    ~CTempFolder() {
        if (!m_Path.empty()) {
            const std::string command = "rm -rf '" + m_Path + "'";
            (void)std::system(command.c_str());
        }
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// The data lines of a log file, each as its fields.
inline std::vector<std::vector<std::string>> ReadLogLines(const std::string& path) {
    CFileCSV csv;
    std::vector<std::vector<std::string>> out;
    if (!csv.Load(path)) return out;
    for (int row = 1; row < csv.GetRowCount(); ++row) out.push_back(csv.GetRecord(row).Fields());
    return out;
}

}  // namespace varnex::test
