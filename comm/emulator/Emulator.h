#pragma once
// The virtual controller on a pseudo-terminal: one thread reads request
// frames from the master side, lets the CVirtualController answer them and
// writes the answers back, with the faults of the current FaultPlan.
//
// In-process use (tests, a tuning job against the emulator):
//
//   CScaledClock clock(100.0);                 // process 100x real time
//   varnex::emu::CEmulator emulator(clock);     // default oven
//   emulator.Controller().SetModel(...);        // optional set-up
//   if (emulator.Start() != 0) ...              // opens the pty, starts the thread
//   UsePortPath(emulator.SlavePath());          // comm/ComService.h
//   CComService service(SerialPortFactory(), clock);
//   ...
//   emulator.Stop();                            // or let the destructor stop it
//
// The clock drives only the process; answers go out as soon as a request is
// complete, and fault delays and gaps are real milliseconds.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "comm/emulator/FaultPlan.h"
#include "comm/emulator/PseudoTerminal.h"
#include "comm/emulator/VirtualController.h"
#include "platform/Clock.h"

namespace varnex::emu {

// Counters of the line, for tests and the status line of `emulate`.
struct EmulatorStats {
    std::uint64_t requests = 0;      // whole frames taken from the line
    std::uint64_t answers = 0;       // answers written (corrupted ones included)
    std::uint64_t badBcc = 0;        // frames ignored for a wrong BCC
    std::uint64_t otherNode = 0;     // frames for another node, ignored
    std::uint64_t silenced = 0;      // frames ignored while silent
    std::uint64_t dropped = 0;
    std::uint64_t corrupted = 0;
    std::uint64_t delayed = 0;
    std::uint64_t split = 0;
    std::uint64_t garbage = 0;
    std::uint64_t writeFailures = 0; // answers the line did not take in time
};

// One exchange as the observer sees it.
struct ExchangeEvent {
    std::string request;    // command text, or "<bad BCC>", "<malformed>"
    std::string answer;     // answer frame between STX and ETX; empty when none was sent
    std::string fault;      // the fault applied ("drop", "corrupt", ...), or empty
};

class CEmulator {
public:
    // `clock` drives the process and must outlive the emulator.
    explicit CEmulator(IClock& clock, const ProcessParams& process = ProcessParams());
    ~CEmulator();
    CEmulator(const CEmulator&) = delete;
    CEmulator& operator=(const CEmulator&) = delete;

    // Opens a pseudo-terminal and starts answering. 0, or the errno of the
    // failed step (`step` names it). A second Start while running returns 0.
    int Start(std::string* step = nullptr);
    // Stops the thread and closes the pseudo-terminal; waits at most for the
    // fault pause in progress to be cut short. Safe to call twice.
    void Stop();
    bool IsRunning() const { return m_Thread.joinable(); }
    // The slave device the tool opens; empty while stopped.
    std::string SlavePath() const;

    CVirtualController& Controller() { return m_Controller; }

    // Replaces the fault plan: line faults take effect at the next request,
    // with the answer count and the silence time starting afresh; the
    // controller states of the plan (model, settings) are set once now and
    // are not undone by a later plan.
    void SetFaults(const FaultPlan& plan);
    FaultPlan Faults() const;
    // Cable pulled for `realMs` milliseconds from now (0 ends a silence).
    void GoSilentFor(std::int64_t realMs);

    EmulatorStats Stats() const;
    // Called on the emulator thread after every request; set before Start.
    void SetObserver(std::function<void(const ExchangeEvent&)> observer);

private:
    void Run();
    void Handle(frame::RequestParse parsed, const frame::RequestFrame& request);
    bool SilentNow();
    // The plan's power cycle and device swap, once their time has come.
    void ApplyTimedStates();
    bool WriteAll(const std::string& bytes);
    bool Pause(int ms);

    IClock& m_Clock;
    CVirtualController m_Controller;
    CPseudoTerminal m_Pty;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    CWakeEvent m_Wake;
    std::function<void(const ExchangeEvent&)> m_Observer;

    mutable std::mutex m_Mutex;          // guards everything below
    std::string m_SlavePath;
    FaultPlan m_Plan;
    std::uint64_t m_AnswerCount = 0;
    std::int64_t m_PlanStartMs = 0;      // steady ms when the plan was set
    std::int64_t m_SilentUntilMs = 0;    // steady ms of a GoSilentFor
    bool m_Restarted = false;            // the plan's power cycle has happened
    bool m_Swapped = false;              // the plan's other device has taken over
    std::uint32_t m_NoiseSeed = 12345;
    EmulatorStats m_Stats;
};

}  // namespace varnex::emu
