/*
 * Runs one sampling worker and two log writers as a unit, on one clock and with the same
 * m_Buffers. LoggingPre copies the store's settings in and prepares the worker, LoggingStart
 * starts it and, with AT, the first writer, and the second writer waits for StartRisingWriter. The
 * calls must come in that order, and LoggingStop ends whatever still runs. Exceptions caught in
 * LoggingPre and LoggingStart come back as -9999, so callers need to test only for a nonzero code.
 */
#include "logging/LoggingManager.h"

#include "store/DebugTrace.h"
#include "store/Store.h"

CLoggingManager::CLoggingManager(ILoggingObserver* observer, varnex::IClock& clock, ComServiceFactory makeService)
    : m_Observer(observer),
      m_Com(clock, std::move(makeService)),
      m_AtWriter(clock),
      m_RisingWriter(clock) {
    m_AtWriter.SetMode(CLoggingCSVThread::kModeAt);
    m_RisingWriter.SetMode(CLoggingCSVThread::kModeRising);
}

CLoggingManager::~CLoggingManager() { LoggingStop(); }

void CLoggingManager::SetStepped(bool stepped) {
    m_Com.SetStepped(stepped);
    m_AtWriter.SetStepped(stepped);
    m_RisingWriter.SetStepped(stepped);
}

int CLoggingManager::LoggingPre() {
    DebugTrace("LoggingManager::LoggingPre START");
    try {
        // SetConditions overwrites a plain struct without a lock, so an earlier run has to end
        // before the settings below are replaced.
        if (IsAnyRunning()) LoggingStop();
        const CSettingData* s = GetSettingData();
        // The setting is in seconds: an interval of 5 is stored as 5000 ms.
        m_PeriodMs.store(s->GetLogInterval() * 1000);
        LoggingConditions conditions;
        conditions.spAt = s->GetSP_AT();
        conditions.spStart = s->GetSP_Start();
        conditions.spRising = s->GetSP_Rising();
        conditions.atDataFlg = s->GetATDataFlg();
        conditions.stopControl = s->GetStopControl();
        m_Com.SetConditions(conditions);

        m_Com.SetPhasePointer(&m_Phase);
        m_Com.SetPeriodPointer(&m_PeriodMs);
        m_Com.SetReconnectPointer(&m_Reconnect);
        m_Com.SetDisplay(&m_Display);
        m_Com.SetLogBuffers(&m_Buffers);
        for (CLoggingCSVThread* writer : {&m_AtWriter, &m_RisingWriter}) {
            writer->SetLogBuffers(&m_Buffers);
            // The writers get the period by value, while the worker reads m_PeriodMs through its
            // pointer and so sees a later SetPeriodMs.
            writer->SetInterval(m_PeriodMs.load());
        }
        // Leftovers of an earlier run are dropped here, before the first
        // sample; a writer's Start keeps what this run has buffered.
        m_Buffers.ClearAll();

        const int rc = m_Com.Prepare(m_Observer);
        if (rc != 0) DebugTrace("[ERROR] LoggingComThread.Prepare() return=%d", rc);
        return rc;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CLoggingManager::LoggingStart() {
    DebugTrace("LoggingManager::LoggingStart START");
    try {
        const int rc = m_Com.Start();
        if (rc != 0) {
            DebugTrace("[ERROR] LoggingComThread.Start() return=%d", rc);
            return rc;
        }
        if (m_Com.GetConditions().atDataFlg) {
            m_AtWriter.SetMode(CLoggingCSVThread::kModeAt);
            m_AtWriter.Prepare(m_Observer);
            m_AtWriter.Start();
        }
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

void CLoggingManager::LoggingStop() {
    DebugTrace("LoggingManager::LoggingStop START");
    // Each stop catches its own failures; one failing never skips the next.
    try {
        // Called even when the worker is not running, because after LoggingPre alone the
        // controller can already be online. Ending the worker first also means the writers stop
        // after the last sample.
        m_Com.Stop();
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
    }
    for (CLoggingCSVThread* writer : {&m_AtWriter, &m_RisingWriter}) {
        try {
            if (writer->IsRunning()) writer->Stop();
        } catch (...) {
            DebugTrace("[ERROR]Exception occurs.");
        }
    }
}

void CLoggingManager::StartRisingWriter() {
    // A repeated call leaves a running writer and its log alone.
    if (m_RisingWriter.IsRunning()) return;
    m_RisingWriter.SetMode(CLoggingCSVThread::kModeRising);
    // Read again here because SetPeriodMs may have changed the period since LoggingPre.
    m_RisingWriter.SetInterval(m_PeriodMs.load());
    m_RisingWriter.Prepare(m_Observer);
    m_RisingWriter.Start();
}

void CLoggingManager::StopAtWriter() {
    if (m_AtWriter.IsRunning()) m_AtWriter.Stop();
}
