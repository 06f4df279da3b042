/*
 * Drives a logging run against a controller over a serial link, from going online to leaving it
 * safe. Prepare resets the run's state, goes online and, when an AT is wanted, starts it; Start
 * enters the first phase and starts the worker. Execute then takes one sample per call, moves the
 * run through its phases and hands the sample to display, buffers and observer. Stop leaves the
 * controller safe and ends the worker. The step lock keeps these from using the service at once;
 * the progress lock guards the small copies the getters return and is taken inside the step lock,
 * not the other way round.
 */
#include "logging/LoggingComThread.h"

#include <algorithm>
#include <cmath>

#include "comm/SerialPort.h"
#include "store/ValueTable.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

using namespace varnex::logging;

// Without a factory the default one keeps a pointer to the caller's clock and uses it when Prepare
// first makes the service, so the clock must outlive this object.
CLoggingComThread::CLoggingComThread(varnex::IClock& clock, ComServiceFactory makeService)
    : CLoggingThread(clock), m_MakeService(std::move(makeService)) {
    if (!m_MakeService) {
        varnex::IClock* runClock = &clock;
        m_MakeService = [runClock] {
            return std::make_unique<CComService>(varnex::SerialPortFactory(), *runClock);
        };
    }
}

// The worker calls the virtual Execute of this class, so it has to end here, before the members it
// uses are destroyed.
CLoggingComThread::~CLoggingComThread() { Stop(); }

void CLoggingComThread::Notify(int phase) {
    if (m_Observer) m_Observer->OnLoggingPhase(phase);
}

void CLoggingComThread::SetPhase(int phase) { m_Phase->store(phase); }

// Takes only the progress lock, so a caller does not wait for a step that is busy on the serial
// line. It gets the state of the last UpdateProgress.
LoggingProgress CLoggingComThread::GetProgress() const {
    std::lock_guard<std::mutex> lock(m_ProgressLock);
    return m_Progress;
}

PidInEffect CLoggingComThread::GetPidInEffect() const {
    std::lock_guard<std::mutex> lock(m_ProgressLock);
    return m_Pid;
}

SafeStopReport CLoggingComThread::GetSafeStop() const {
    std::lock_guard<std::mutex> lock(m_ProgressLock);
    return m_SafeStop;
}

void CLoggingComThread::SetSafeStop(const SafeStopReport& report) {
    std::lock_guard<std::mutex> lock(m_ProgressLock);
    m_SafeStop = report;
}

// A STOP that failed outranks every other trouble, because the controller may still be heating.
// Any other unsafe result gives the general communication message, and 0 means there is nothing to
// tell.
int CLoggingComThread::MessageOf(const SafeStopReport& report) {
    if (report.stop == SafetyResult::kFailed) return kMsgCannotStopController;
    if (!report.Safe()) return kMsgCommunicationError;
    return 0;
}

// Tracks what set point the controller may hold, for CheckAfterReopen. Success settles m_Sp and
// clears the pending value; a failure keeps the old m_Sp and notes the new value beside it, so
// that either is accepted later.
int CLoggingComThread::WriteSp(double sp) {
    const int rc = m_Service->UpdateLoggingSP(sp);
    if (rc == 0) {
        m_Sp = sp;
        m_bSpKnown = true;
        m_bSpPending = false;
    } else {
        // Unanswered, the write may still have been taken.
        m_PendingSp = sp;
        m_bSpPending = true;
    }
    return rc;
}

// Tells whether the last failure was silence rather than a refusal. Execute repeats a set point
// write at the next sample after silence, but ends the run on a refusal.
bool CLoggingComThread::FailedBySilence() const { return !m_Service->Link().lastFailureRefused; }

// Counts from the later of going online and the last answer, on the service's own line clock.
// Online at 1000, last heard at 4000 and now 9000 gives 5000 ms. Taking the maximum keeps an
// answer time older than this run from counting as silence.
std::int64_t CLoggingComThread::SilentForMs() const {
    const std::int64_t lastAnswer = std::max(m_OnlineLineMs, m_Service->Link().lastHeardMs);
    return m_Service->LineClock().NowMs() - lastAnswer;
}

// Compares the first good readout after a reopened port with what this run left in the controller.
// Returns 0 when the run may go on, else the code that ends it.
int CLoggingComThread::CheckAfterReopen(const LoggingReadout& readout) const {
    // The run holds write enable on from going online to its end; a
    // controller that has been restarted has lost it, and its set point.
    if (!readout.writeEnabled) {
        DebugTrace("[ERROR]Write enable is off after the reconnect: the controller was restarted.");
        return kComControllerChanged;
    }
    // With a decimal sensor type an expected 120.0 accepts a readback of 120.04 but not 120.1;
    // with the others 120.4 still passes for 120.
    const double tolerance = varnex::IsDecimalType(GetSettingData()->GetSensor_Type()) ? 0.05 : 0.5;
    auto holds = [&](double sp) { return std::fabs(readout.sp - sp) < tolerance; };
    // Skipped until one set point write has succeeded. Example: 50.0 is known and a write of 100.0
    // went unanswered; a readback of 50.0 or 100.0 is accepted, 0.0 is not.
    if (m_bSpKnown && !holds(m_Sp) && !(m_bSpPending && holds(m_PendingSp))) {
        DebugTrace("[ERROR]SP=%.1f after the reconnect, %.1f expected: the controller was restarted or changed.",
                   readout.sp, m_Sp);
        return kComControllerChanged;
    }
    return 0;
}

// The caller holds the step lock, as the run's fields are read without the progress lock. The copy
// is built first and published in one assignment, so a getter sees no half-filled state.
void CLoggingComThread::UpdateProgress(std::int64_t nowMs) {
    LoggingProgress p;
    p.phase = m_Phase->load();
    p.risingSubPhase = m_RisingSubPhase;
    p.outOfBand = m_bOutOfBand;
    p.bandLow = m_Band.low;
    p.bandHigh = m_Band.high;
    p.adjustPeriodS = m_AdjustPeriodS;
    p.referThermo = m_ReferThermo;
    // Elapsed time and target are filled only while the wait inside the band is running; an adjust
    // period of 60 s gives a target of 60000 ms. Outside the band both keep their defaults.
    if (p.phase == LOGGING_PHASE_START && !m_bOutOfBand) {
        p.elapsedMs = nowMs - m_BandEntryTick;
        p.targetMs = static_cast<std::int64_t>(m_AdjustPeriodS) * 1000;
    } else if (p.phase == LOGGING_PHASE_RISING) {
        switch (m_RisingSubPhase) {
            case RISINNG_PHASE_ADJUST:
                p.elapsedMs = nowMs - m_RisingStartTick;
                p.targetMs = static_cast<std::int64_t>(m_AdjustPeriodS) * 1000;
                break;
            // No target here: the length of this sub-phase is what is being measured, and it is
            // known only when PV reaches the reference value.
            case RISINNG_PHASE_TIME_NUMBER:
                p.elapsedMs = nowMs - m_ReferTick;
                break;
            case RISINNG_PHASE_WATCHING:
                p.elapsedMs = nowMs - m_WatchingStartTick;
                p.targetMs = m_WatchingTimeMs;
                break;
            default:
                break;
        }
    }
    std::lock_guard<std::mutex> lock(m_ProgressLock);
    m_Progress = p;
}

// Gets the run ready up to the point where Start can begin it. Returns 0, the service's error
// code, or -9999 after an exception. Unless Online succeeds, m_bOnline stays false and Start
// refuses with -14.
int CLoggingComThread::Prepare(ILoggingObserver* observer) {
    DebugTrace("LoggingComThread::Prepare START");
    try {
        // A worker of an earlier run still going is ended first (safely).
        if (IsRunning()) Stop();
        CLoggingThread::Prepare(observer);
        {
            // The reset is done in a block of its own so that the step lock is free again when the
            // observer is notified below.
            std::lock_guard<std::mutex> lock(m_StepLock);
            SetPhase(LOGGING_PHASE_NONE);
            m_bSkip.store(false);
            m_bStopRequest.store(false);
            m_bOutOfBand = true;
            m_BandEntryTick = 0;
            m_AdjustPeriodS = 0;
            m_Band = SettlingBand();
            m_RisingSubPhase = RISINNG_PHASE_ADJUST;
            m_RisingStartTick = 0;
            m_RisingStartTime = 0;
            m_ReferThermo = 0.0;
            m_ReferTick = 0;
            m_WatchingTimeMs = 0;
            m_WatchingStartTick = 0;
            m_LastPV = m_LastSP = m_LastMV = 0.0f;
            m_bLastAt = false;
            m_bHaveSample = false;
            m_bSpKnown = false;
            m_bSpPending = false;
            m_RepeatedSamples.store(0);
            m_Reconnect->store(false);
            // Starts as true, so a run that is broken off stops the controller. Only a rising
            // phase that reaches its regular end may clear it, and only when stopControl is off.
            m_bStopController.store(true);
            {
                std::lock_guard<std::mutex> progress(m_ProgressLock);
                m_Pid = PidInEffect();
                m_SafeStop = SafeStopReport();
            }
            UpdateProgress(m_Clock.NowMs());
        }
        Notify(LOGGING_PHASE_NONE);

        std::lock_guard<std::mutex> lock(m_StepLock);
        if (!m_Service) m_Service = m_MakeService();
        if (m_bOnline.load()) {
            // A run left online (it was never stopped): end it safely first.
            LeaveControllerSafe();
        }
        bool wasWriteEnabled = true;
        // Set before Online, because a failed Online already carries out its own safe stop.
        m_Service->SetSafetyBoundMs(m_LinkOptions.safetyRetryMs);
        int rc = m_Service->Online(wasWriteEnabled);
        if (rc != 0) {
            DebugTrace("[ERROR] ComService->Online() return=%d", rc);
            // The service has left the controller as safe as it could.
            const SafeStopReport report = m_Service->LastFailedOnline();
            SetSafeStop(report);
            const int message = MessageOf(report);
            if (message != 0 && m_Observer) m_Observer->OnLoggingMessage(message);
            return rc;
        }
        // Kept for the end of the run, when LeaveControllerSafe passes it on in its plan.
        m_bWasWriteEnabled = wasWriteEnabled;
        // Silence is measured from here until the controller's first answer in a sample.
        m_OnlineLineMs = m_Service->LineClock().NowMs();
        // Must be set before the AT is started: LeaveControllerSafe does nothing while this is
        // false, and a failed AT start relies on it.
        m_bOnline.store(true);
        if (m_Conditions.atDataFlg) {
            // The AT set point goes out first, and the AT is started only when that write has
            // succeeded.
            rc = WriteSp(m_Conditions.spAt);
            if (rc == 0) rc = m_Service->AtExecuteOnlineOperation();
            if (rc != 0) {
                DebugTrace("[ERROR] AT start failed return=%d", rc);
                // The controller was switched to RUN by Online: leave it safe.
                const int message = LeaveControllerSafe();
                if (message != 0 && m_Observer) m_Observer->OnLoggingMessage(message);
                return rc;
            }
            // The AT has just been started; until a sample says otherwise it runs.
            m_bLastAt = true;
        }
        DebugTrace("LoggingComThread::Prepare END");
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// Enters the START phase: writes its set point, reads the PID values and derives the wait and the
// band from them. The caller holds the step lock. Settings, period and band change only after both
// serial operations have succeeded, so the whole entry can be repeated after a failure.
int CLoggingComThread::StartPhaseEntry() {
    int rc = WriteSp(m_Conditions.spStart);
    if (rc != 0) return rc;
    DebugTrace("Write Starting SP=%.1f", m_Conditions.spStart);
    float p = 0.0f, i = 0.0f, d = 0.0f;
    rc = m_Service->LoadLoggingStart(p, i, d);
    if (rc != 0) return rc;
    DebugTrace("Read PID  fP=%.1f,fI=%.1f,fD=%.1f", p, i, d);
    CSettingData* settings = GetSettingData();
    const PidInEffect pid = ScaleLoggingPid(p, i, d, settings->GetID_TIME_UNIT());
    settings->SetLogP(pid.p);
    settings->SetLogI(pid.i);
    settings->SetLogD(pid.d);
    {
        std::lock_guard<std::mutex> progress(m_ProgressLock);
        m_Pid = pid;
    }
    m_AdjustPeriodS = AdjustPeriodSeconds(pid.i);
    DebugTrace("Adjust period=%d sec.", m_AdjustPeriodS);
    m_Band = MakeSettlingBand(m_Conditions.spStart, m_Conditions.spRising);
    DebugTrace("Adjust width high=%.1f", m_Band.high);
    DebugTrace("Adjust width low=%.1f", m_Band.low);
    return 0;
}

// Needs a successful Prepare. Returns 0 at once when the worker already runs. Any failure after
// the first phase is announced leaves the controller safe before the code is returned.
int CLoggingComThread::Start() {
    DebugTrace("LoggingComThread::Start START");
    try {
        int startPhase = LOGGING_PHASE_AT;
        {
            std::lock_guard<std::mutex> lock(m_StepLock);
            if (!m_bOnline.load() || !m_Service) {
                DebugTrace("[ERROR]Online is not run.");
                return -14;
            }
            if (IsRunning()) return 0;
            if (m_Conditions.atDataFlg) {
                SetPhase(LOGGING_PHASE_AT);
                DebugTrace("<< LOGGING_PHASE_AT >>");
            } else {
                startPhase = LOGGING_PHASE_START;
                SetPhase(LOGGING_PHASE_START);
                DebugTrace("<< LOGGING_PHASE_START >>");
            }
            UpdateProgress(m_Clock.NowMs());
        }
        Notify(startPhase);
        int rc = 0;
        // A run that begins with AT skips this; Execute does the same entry once the AT has ended.
        if (startPhase == LOGGING_PHASE_START) {
            std::lock_guard<std::mutex> lock(m_StepLock);
            rc = StartPhaseEntry();
            UpdateProgress(m_Clock.NowMs());
        }
        // The worker is started without the step lock held (its first step
        // takes it; Stop takes the step lock before it ends the worker).
        if (rc == 0) rc = StartWorker();
        if (rc != 0) {
            DebugTrace("[ERROR] LoggingComThread::Start return=%d", rc);
            int message = 0;
            {
                std::lock_guard<std::mutex> lock(m_StepLock);
                message = LeaveControllerSafe();
            }
            if (message != 0 && m_Observer) m_Observer->OnLoggingMessage(message);
            return rc;
        }
        // A Stop that came while the worker was being started found none to end.
        if (m_bStopRequest.load() && !m_bOnline.load()) EndWorker();
        DebugTrace("LoggingComThread::Start END");
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// The caller holds the step lock. Once it has run, m_bOnline is false and a further call returns 0
// without sending anything. Returns the message for the observer, or 0.
int CLoggingComThread::LeaveControllerSafe() {
    if (!m_bOnline.load() || !m_Service) return 0;
    SafeStopPlan plan;
    plan.stop = m_bStopController.load();
    // AT is cancelled even when STOP fails: a refused STOP says nothing
    // about the cancel, and a running AT keeps moving the heater.
    plan.cancelAt = true;
    plan.wasWriteEnabled = m_bWasWriteEnabled;
    // After a failed read the port is in doubt: reopened, and the controller
    // identified on it, before anything is sent.
    plan.reopenFirst = m_Reconnect->load();
    plan.boundMs = m_LinkOptions.safetyRetryMs;
    const SafeStopReport report = m_Service->LeaveSafe(plan);
    if (report.stop == SafetyResult::kFailed) DebugTrace("[ERROR] ComService->StopOnlineOperation() failed.");
    if (report.atCancel == SafetyResult::kFailed) DebugTrace("[ERROR] ComService->AtCancelOnlineOperation() failed.");
    if (report.writeEnable == SafetyResult::kFailed) DebugTrace("[ERROR] ComService->Offline() failed.");
    // Cleared even when parts of the plan failed; the outcome stays readable through GetSafeStop.
    m_Reconnect->store(false);
    m_bOnline.store(false);
    SetSafeStop(report);
    return MessageOf(report);
}

// Lets the step in progress finish, leaves the controller safe, then ends the worker. Does nothing
// more when there is neither a worker nor an online controller, so it may be called repeatedly.
void CLoggingComThread::Stop() {
    DebugTrace("LoggingComThread::Stop START");
    // Set before waiting for the step lock, so that a step which gets the lock first returns
    // without sampling.
    m_bStopRequest.store(true);
    if (OnWorkerThread()) {
        // Called from a notification: the step lock is held by this very
        // step. The stop request ends the run; the owner's Stop does the rest.
        DebugTrace("[ERROR]Stop called on the worker itself.");
        return;
    }
    int message = 0;
    bool nothing = false;
    try {
        DebugTrace("before Lock");
        std::lock_guard<std::mutex> lock(m_StepLock);
        DebugTrace("after Lock");
        if (!IsRunning() && !m_bOnline.load()) {
            nothing = true;
        } else {
            message = LeaveControllerSafe();
        }
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        // An exception must not skip EndWorker below, so it is turned into a message and the
        // method goes on.
        message = kMsgCommunicationError;
    }
    if (nothing) {
        DebugTrace("No thread handle.");
        return;
    }
    if (message != 0 && m_Observer) m_Observer->OnLoggingMessage(message);
    // The worker ends even when the controller could not be made safe; its
    // remaining steps only see the stop request.
    EndWorker();
    DebugTrace("LoggingComThread::Stop END");
}

void CLoggingComThread::OnExecuteFailed() {
    // The step could not finish: end the run as after a failed SP write.
    m_bStopRequest.store(true);
    if (m_Observer) m_Observer->OnLoggingError(-9999);
}

// One step of the run: checks for its end, reads a sample, decides on the next phase, records the
// sample and sets the wait to the next step. Each path that calls the observer unlocks the step
// lock first, so the observer may call methods that take it.
void CLoggingComThread::Execute() {
    std::unique_lock<std::mutex> lock(m_StepLock);
    const int phase = m_Phase->load();

    // Tested before the online check, because Stop takes the controller offline and the rising
    // phase must still report its STOP. That is reported once: the next step finds the phase
    // changed and just returns.
    if (m_bStopRequest.load()) {
        if (phase == LOGGING_PHASE_RISING) {
            SetPhase(LOGGING_PHASE_STOP);
            UpdateProgress(m_Clock.NowMs());
            lock.unlock();
            DebugTrace("Catch the STOP !!");
            Notify(LOGGING_PHASE_STOP);
            return;
        }
        DebugTrace("Catch the STOP !!");
        return;
    }
    if (!m_bOnline.load()) return;

    // The rising phase ends at the latest 60000 s after it began.
    if (phase == LOGGING_PHASE_RISING &&
        m_Clock.CalendarSeconds() - m_RisingStartTime > kMaxRisingSeconds) {
        DebugTrace("Over logging time max.");
        // Together with the end of the watching time, the only place that lets the controller keep
        // running after the run.
        if (!m_Conditions.stopControl) m_bStopController.store(false);
        SetPhase(LOGGING_PHASE_EXIT);
        UpdateProgress(m_Clock.NowMs());
        lock.unlock();
        Notify(LOGGING_PHASE_EXIT);
        return;
    }

    // The moment of this sample.
    // One calendar reading for the display's seconds and the log's local
    // time, so that the two never fall on different seconds.
    const std::int64_t calendarMs = m_Clock.CalendarMs();
    const std::int64_t calendarSeconds = calendarMs / 1000;
    // The one reference time of this step. Every wait below is measured against it, so time spent
    // on the serial line does not shift the comparisons.
    const std::int64_t tick = m_Clock.NowMs();
    const varnex::LocalTime localTime = varnex::LocalTimeOf(calendarMs);

    // True when the previous read failed. Read once here, since the flag itself is changed below
    // while the check after a reopen still needs the old value.
    const bool reopened = m_Reconnect->load();
    LoggingReadout readout;
    const int readRc = m_Service->LoadLoggingSample(readout, reopened);
    const bool fresh = readRc == 0;
    bool at = readout.atRunning;
    float pv = readout.pv, sp = readout.sp, mv = readout.mv;
    int endCode = 0;
    if (fresh) {
        m_Reconnect->store(false);
        if (reopened) endCode = CheckAfterReopen(readout);
    } else {
        DebugTrace("[ERROR] ComService->LoadLoggingDatas() return=%d", readRc);
        // A failed read repeats the last sample, so the log keeps its rhythm. The AT flag is
        // repeated too: Prepare sets it after starting the AT, so a failed first read is not
        // mistaken for the end of the AT.
        pv = m_LastPV;
        sp = m_LastSP;
        mv = m_LastMV;
        at = m_bLastAt;
        m_Reconnect->store(true);
        // A foreign device ends the run at once, without waiting for the silence limit. Other
        // failures are tolerated until the silence has lasted that long.
        if (readRc == -12) {
            DebugTrace("[ERROR]Another device answers on the port.");
            endCode = -12;
        } else if (SilentForMs() >= m_LinkOptions.silenceLimitMs) {
            DebugTrace("[ERROR]No answer from the controller for %d ms.", static_cast<int>(SilentForMs()));
            endCode = kComControllerSilent;
        }
    }
    if (endCode != 0) {
        // The run cannot go on with this controller; what was logged is kept
        // and the owner's Stop leaves the controller safe.
        m_bStopRequest.store(true);
        UpdateProgress(tick);
        lock.unlock();
        if (m_Observer) m_Observer->OnLoggingError(endCode);
        return;
    }

    // The change is only noted here and made after recording, so that this sample still belongs to
    // the phase it was taken in.
    int newPhase = phase;
    switch (phase) {
        case LOGGING_PHASE_AT:
            if (!at) {
                DebugTrace("AT flag OFF.");
                newPhase = LOGGING_PHASE_START;
                DebugTrace("<< LOGGING_PHASE_START >>");
                const int rc = StartPhaseEntry();
                if (rc != 0 && FailedBySilence()) {
                    // Tried again at the next sample (the AT has ended: the
                    // sample below records that).
                    DebugTrace("[ERROR] Start-phase entry met silence (return=%d); tried again.", rc);
                    // Staying in AT brings the next step back here: the sample recorded below
                    // stores the AT flag as off, and even a repeated sample then carries it.
                    newPhase = phase;
                } else if (rc != 0) {
                    m_bStopRequest.store(true);
                    UpdateProgress(tick);
                    lock.unlock();
                    if (m_Observer) m_Observer->OnLoggingError(rc);
                    return;
                }
            }
            break;
        case LOGGING_PHASE_START:
            // Skip wins over the band and the wait, so the rising phase can begin with PV still
            // outside the band.
            if (m_bSkip.load()) {
                DebugTrace("Push SKIP button.");
                newPhase = LOGGING_PHASE_RISING;
            } else if (m_bOutOfBand) {
                if (m_Band.Contains(pv)) {
                    m_bOutOfBand = false;
                    m_BandEntryTick = tick;
                }
            } else if (tick - m_BandEntryTick > static_cast<std::int64_t>(m_AdjustPeriodS) * 1000) {
                DebugTrace("Range adjust width value(%.1f).", pv);
                newPhase = LOGGING_PHASE_RISING;
            } else if (!m_Band.Contains(pv)) {
                // Leaving the band throws away the time waited; the next sample inside it starts a
                // new period.
                m_bOutOfBand = true;
            }
            break;
        case LOGGING_PHASE_RISING:
            switch (m_RisingSubPhase) {
                // The starting set point is held for one more adjust period after the phase began;
                // only then is the rising set point written.
                case RISINNG_PHASE_ADJUST:
                    if (tick - m_RisingStartTick > static_cast<std::int64_t>(m_AdjustPeriodS) * 1000) {
                        const int rc = WriteSp(m_Conditions.spRising);
                        DebugTrace("Write Rising SP=%.1f", m_Conditions.spRising);
                        // The sub-phase stays as it is and its time is already over, so the next
                        // step writes the set point again.
                        if (rc != 0 && FailedBySilence()) {
                            // Tried again at the next sample.
                            DebugTrace("[ERROR] ComService->UpdateLoggingSP() met silence (return=%d); tried again.",
                                       rc);
                        } else if (rc != 0) {
                            DebugTrace("[ERROR] ComService->UpdateLoggingSP() return=%d", rc);
                            m_bStopRequest.store(true);
                            UpdateProgress(tick);
                            lock.unlock();
                            if (m_Observer) m_Observer->OnLoggingError(rc);
                            return;
                        } else {
                            DebugTrace("Over adjust period=%d msec.", m_AdjustPeriodS * 1000);
                            m_RisingSubPhase = RISINNG_PHASE_REFER_THERMO;
                        }
                    }
                    break;
                // Reached one sample after the set point write, as each step handles a single
                // sub-phase. This PV is the base from which the reference value is worked out.
                case RISINNG_PHASE_REFER_THERMO:
                    m_ReferThermo = ReferThermoValue(pv, m_Conditions.spRising);
                    m_ReferTick = tick;
                    DebugTrace("Refer thermo value(%.1f).", m_ReferThermo);
                    m_RisingSubPhase = RISINNG_PHASE_TIME_NUMBER;
                    break;
                case RISINNG_PHASE_TIME_NUMBER:
                    if (ReferThermoReached(pv, m_ReferThermo, m_Conditions.spStart, m_Conditions.spRising)) {
                        // The watching time scales with the measured response: if PV took 20000 ms
                        // to reach the reference value, the run watches for kWatchingFactor times
                        // 20000 ms more.
                        m_WatchingTimeMs = kWatchingFactor * (tick - m_ReferTick);
                        m_WatchingStartTick = tick;
                        DebugTrace("Time number=%d, Rising watching time=%d.", kWatchingFactor,
                                   static_cast<int>(m_WatchingTimeMs));
                        m_RisingSubPhase = RISINNG_PHASE_WATCHING;
                    }
                    break;
                case RISINNG_PHASE_WATCHING:
                    // The sample that finds the time over ends the run before the recording below,
                    // so it is not logged.
                    if (tick - m_WatchingStartTick > m_WatchingTimeMs) {
                        DebugTrace("Over rising watching time=%d msec.", static_cast<int>(m_WatchingTimeMs));
                        if (!m_Conditions.stopControl) m_bStopController.store(false);
                        DebugTrace("<< LOGGING_PHASE_EXIT >>");
                        SetPhase(LOGGING_PHASE_EXIT);
                        UpdateProgress(tick);
                        lock.unlock();
                        Notify(LOGGING_PHASE_EXIT);
                        return;
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }

    // Record the sample. Before the first successful read there are no
    // values to repeat, and nothing is recorded.
    LoggingSample sample;
    const bool record = fresh || m_bHaveSample;
    if (record) {
        m_LastPV = pv;
        m_LastSP = sp;
        m_LastMV = mv;
        m_bLastAt = at;
        m_bHaveSample = true;
        if (!fresh) ++m_RepeatedSamples;
        // Display and buffers take the values as PV, MV, SP, which is not the order of the locals
        // above.
        if (m_Display) m_Display->Append(calendarSeconds, pv, mv, sp);
        // Filed under the phase the step began with: the sample that sees the AT end still goes to
        // the AT records.
        if (m_Buffers) m_Buffers->Append(phase, LogBufferRecord{localTime, pv, mv, sp});
        sample.calendarSeconds = calendarSeconds;
        sample.localTime = localTime;
        sample.pv = pv;
        sample.mv = mv;
        sample.sp = sp;
        sample.atRunning = at;
        sample.fresh = fresh;
        sample.phase = phase;
    }

    // Samples every period, measured from the start of one step to the next.
    const std::int64_t took = m_Clock.NowMs() - tick;
    const std::int64_t period = m_PeriodMs->load();
    // With a period of 1000 ms, a step that took 300 leaves a wait of 700; one that took 1200 is
    // followed by the next without a wait.
    SetInterval(static_cast<int>(took < period ? period - took : 0));

    if (newPhase != phase) {
        SetPhase(newPhase);
        if (newPhase == LOGGING_PHASE_RISING) {
            // The adjust wait is measured from this tick and the limit on the whole phase from the
            // calendar seconds, so both must be set on entry.
            m_RisingStartTick = m_Clock.NowMs();
            m_RisingStartTime = m_Clock.CalendarSeconds();
        }
    }
    UpdateProgress(m_Clock.NowMs());
    // Taken after the phase change: the progress may already show the new phase while the sample's
    // own phase field keeps the old one.
    if (record) sample.progress = GetProgress();
    lock.unlock();

    if (m_Observer) {
        // The sample goes out before the phase change, so the observer has the last sample of a
        // phase before it hears of the next.
        if (record) m_Observer->OnLoggingSample(sample);
        if (newPhase != phase) m_Observer->OnLoggingPhase(newPhase);
    }
}
