#pragma once
// The sampling worker of a logging run: drives the controller through the
// experiment (AT, settling at SP_Start, SP step to SP_Rising, watching the
// response) and samples PV, SP, MV and the AT state once per sampling period.
// Every exchange with the controller goes through its own CComService,
// created on the first Prepare and kept across runs.
//
//   Prepare  - reset the run state, go online, with AT: write SP_AT and
//              start the controller's AT.
//   Start    - phase 1 (AT) or, without AT, phase 2 after the start-phase
//              entry; then the worker.
//   Execute  - one sample and the phase logic.
//   Stop     - the controller to STOP (unless a normal end was configured to
//              leave it running), AT cancelled, write enable as found, port
//              closed; then the worker ends.
//
// Safety: whatever ends the run - a normal end, Stop, a refused set-point
// write, a controller gone silent or changed, an exception on the worker, a
// failed Prepare or Start (going online included), the destructor - the
// controller is left stopped (or running, only after a normal end with
// StopControl off), AT cancelled and write enable restored, each safety
// command retried up to the safety bound (comm/SafeStop.h). A failed Prepare
// or Start does this itself; the other paths do it in Stop, which the owner
// calls on phase 5 and on OnLoggingError (and the destructor calls in any
// case). GetSafeStop tells what the last safe stop achieved.
//
// Riding out a bad line: a failed sample read repeats the last values
// (marked not fresh, counted) and reopens the port for the next read; a
// set-point write or PID read of a phase change that met silence (not a
// refusal) is tried again at the next sample. A run ends with an error only
// when the controller has not answered at all for the silence limit
// (kComControllerSilent). After every reopen the controller is identified by
// its model number before anything else is sent (another device: -12), and
// the first sample must show write enable still on and the set point the run
// wrote (else the controller was restarted: kComControllerChanged).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "comm/ComService.h"
#include "logging/DisplaySeries.h"
#include "logging/LogBuffers.h"
#include "logging/LoggingRules.h"
#include "logging/LoggingThread.h"

// Makes the service of a run (the real serial port by default).
using ComServiceFactory = std::function<std::unique_ptr<CComService>()>;

// How long a run goes on without a single answer from the controller.
constexpr std::int64_t kControllerSilenceLimitMs = 30000;

// The run's tolerance of a bad line (not part of the project's settings).
// Both times are on the line's clock (the service's).
struct LoggingLinkOptions {
    std::int64_t silenceLimitMs = kControllerSilenceLimitMs;
    std::int64_t safetyRetryMs = varnex::kSafetyRetryBoundMs;   // bound of the safe stop's retries
};

// The run's inputs (store group Log_condition).
struct LoggingConditions {
    double spAt = 0.0;
    double spStart = 0.0;
    double spRising = 0.0;
    bool atDataFlg = true;     // run the controller's AT first
    bool stopControl = true;   // stop the controller at a normal end
};

class CLoggingComThread : public CLoggingThread {
public:
    // `clock` times the run and the service's exchanges; `makeService`
    // empty: real serial ports on that clock.
    CLoggingComThread(varnex::IClock& clock, ComServiceFactory makeService = {});
    ~CLoggingComThread() override;

    void Execute() override;
    // 0 or the code of Online, UpdateLoggingSP or AtExecuteOnlineOperation.
    int Prepare(ILoggingObserver* observer) override;
    // 0, -14 when not prepared, or the code of the start-phase entry.
    int Start() override;
    void Stop() override;

    // Wiring by the owner before Prepare. Without it the thread uses fields
    // of its own (nullptr restores them).
    void SetConditions(const LoggingConditions& conditions) { m_Conditions = conditions; }
    const LoggingConditions& GetConditions() const { return m_Conditions; }
    void SetPhasePointer(std::atomic<int>* phase) { m_Phase = phase ? phase : &m_OwnPhase; }
    void SetPeriodPointer(std::atomic<int>* periodMs) { m_PeriodMs = periodMs ? periodMs : &m_OwnPeriodMs; }
    void SetReconnectPointer(std::atomic<bool>* reconnect) {
        m_Reconnect = reconnect ? reconnect : &m_OwnReconnect;
    }
    void SetDisplay(CLoggingDisplay* display) { m_Display = display; }
    // Set before Prepare; kept across runs.
    void SetLinkOptions(const LoggingLinkOptions& options) { m_LinkOptions = options; }
    const LoggingLinkOptions& GetLinkOptions() const { return m_LinkOptions; }
    void SetLogBuffers(CLogBuffers* buffers) { m_Buffers = buffers; }

    // The page's SKIP: end the settling phase at the next step of phase 2.
    void RequestSkip() { m_bSkip.store(true); }

    int GetPhase() const { return m_Phase->load(); }
    // The state after the last step.
    LoggingProgress GetProgress() const;
    // Whether Stop sends the controller to STOP.
    bool GetStopController() const { return m_bStopController.load(); }
    // Online has succeeded and the run has not yet gone offline again.
    bool IsOnline() const { return m_bOnline.load(); }
    // The PID read at the start-phase entry, as stored (I and D in seconds).
    varnex::logging::PidInEffect GetPidInEffect() const;
    // What the last safe stop achieved (of a failed start or of Stop);
    // made = false when none has been made since Prepare.
    SafeStopReport GetSafeStop() const;
    // Samples of this run whose values were repeated because the read failed.
    long GetRepeatedSamples() const { return m_RepeatedSamples.load(); }

private:
    int StartPhaseEntry();
    // A set-point write; remembers the set point the controller should hold.
    int WriteSp(double sp);
    // A failed exchange of a phase change that met silence rather than a
    // refusal: the change is tried again at the next sample.
    bool FailedBySilence() const;
    // How long the controller has not answered, on the line's clock (which
    // may run slower than the run's: the silence is real time on the line).
    std::int64_t SilentForMs() const;
    // The first sample after a reopen: 0, or kComControllerChanged when write
    // enable is off or the set point is not the one the run wrote.
    int CheckAfterReopen(const LoggingReadout& readout) const;
    // Stop steps 3-5 with the step lock held: STOP (when m_bStopController),
    // AT cancel, write enable as found, offline. 0, or the message id of the
    // first failure.
    int LeaveControllerSafe();
    // The message id of a safe stop's failure (0 when safe).
    static int MessageOf(const SafeStopReport& report);
    void SetSafeStop(const SafeStopReport& report);
    void SetPhase(int phase);
    void UpdateProgress(std::int64_t nowMs);
    void Notify(int phase);
    void OnExecuteFailed() override;

    ComServiceFactory m_MakeService;
    std::unique_ptr<CComService> m_Service;
    LoggingLinkOptions m_LinkOptions;
    bool m_bWasWriteEnabled = true;
    std::atomic<bool> m_bOnline{false};
    LoggingConditions m_Conditions;
    std::atomic<bool> m_bStopController{true};
    std::atomic<bool> m_bStopRequest{false};
    std::atomic<bool> m_bSkip{false};

    std::atomic<int> m_OwnPhase{LOGGING_PHASE_NONE};
    std::atomic<int> m_OwnPeriodMs{1000};
    std::atomic<bool> m_OwnReconnect{false};
    std::atomic<int>* m_Phase = &m_OwnPhase;
    std::atomic<int>* m_PeriodMs = &m_OwnPeriodMs;
    std::atomic<bool>* m_Reconnect = &m_OwnReconnect;
    CLoggingDisplay* m_Display = nullptr;
    CLogBuffers* m_Buffers = nullptr;

    // Run state, touched only under the step lock (or before the worker runs).
    std::mutex m_StepLock;
    bool m_bOutOfBand = true;
    std::int64_t m_BandEntryTick = 0;
    int m_AdjustPeriodS = 0;
    varnex::logging::SettlingBand m_Band;
    std::int64_t m_RisingStartTick = 0;
    std::int64_t m_RisingStartTime = 0;
    int m_RisingSubPhase = RISINNG_PHASE_ADJUST;
    double m_ReferThermo = 0.0;
    std::int64_t m_ReferTick = 0;
    std::int64_t m_WatchingTimeMs = 0;
    std::int64_t m_WatchingStartTick = 0;
    float m_LastPV = 0.0f;
    float m_LastSP = 0.0f;
    float m_LastMV = 0.0f;
    bool m_bLastAt = false;
    bool m_bHaveSample = false;
    varnex::logging::PidInEffect m_Pid;
    std::int64_t m_OnlineLineMs = 0;      // when the run went online (line clock)
    bool m_bSpKnown = false;              // m_Sp holds the set point the controller acknowledged
    double m_Sp = 0.0;
    bool m_bSpPending = false;            // a write of m_PendingSp went unanswered: it may have been taken
    double m_PendingSp = 0.0;
    std::atomic<long> m_RepeatedSamples{0};

    mutable std::mutex m_ProgressLock;
    LoggingProgress m_Progress;
    SafeStopReport m_SafeStop;            // under m_ProgressLock
};
