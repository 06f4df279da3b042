/*
 * Keeps one command set for the controller and passes the callers' requests to it. Initial asks
 * the controller for its model over a short-lived port, checks the model against the stored
 * settings and creates the command set, or keeps the one already there. Online and the settings
 * transfers go through Initial first, while the logging requests need a command set to exist and
 * give -14 without one. Offline and LeaveSafe end the run by deleting it. Port selection stands
 * apart from this: it works on the enumerator and on the shared settings, whose ComPort holds the
 * choice.
 */
#include "comm/ComService.h"

#include "comm/ComCommand_Q7_R.h"
#include "comm/FrameProtocol.h"
#include "comm/PortRegistry.h"
#include "comm/Q7RCommandText.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

using namespace varnex;

CComService::CComService() : CComService(SerialPortFactory(), RealClock()) {}

CComService::CComService(PortFactory makePort, IClock& clock, CSerialPortEnumerator enumerator)
    : Enumrator(std::move(enumerator)), m_MakePort(std::move(makePort)), m_Clock(clock) {}

CComService::~CComService() = default;

// The third character is skipped, so models that differ only there share a family. "ABCD12" gives
// "AB_D"; a short text still gives a result, "ABC" becoming "AB_" and an empty one "_", which
// CreateClass then turns down.
std::string CComService::BaseMachineType(const std::string& model) {
    // "%s_%s" of the first two characters and the fourth one.
    std::string base = model.substr(0, std::min<size_t>(2, model.size()));
    base += '_';
    if (model.size() > 3) base += model[3];
    return base;
}

// The command set gets a port of its own from the factory, separate from the one Initial
// identifies the controller with. The clock is passed on as the service's own, so both time the
// line alike.
std::unique_ptr<IComCommand> CComService::CreateClass(const std::string& baseType) {
    // One family exists; another would get its own command set here.
    if (baseType == "Q7_R") return std::make_unique<CComCommand_Q7_R>(m_MakePort(), m_Clock);
    // Initial turns this null into -13.
    return nullptr;
}

// The order matters: the model is read and compared with the project before a command set is
// created, so a mismatch leaves m_ComInterface as it was. The temporary port is closed on the
// normal ways out once Connect has succeeded, because the command set talks through another port
// object.
int CComService::Initial() {
    DebugTrace("ComService::Initial START");
    try {
        std::unique_ptr<ISerialPort> port = m_MakePort();
        const int connectRc = port->Connect();
        if (connectRc != 0) {
            DebugTrace("[ERROR]Connect() failed.");
            return connectRc;
        }
        std::string answer;
        // Whatever code the exchange ends with, such as -19 after the last retry, callers of
        // Initial see 1.
        if (SendRecieve(*port, q7r::kModelReadText, answer, kDefaultRetries, kDefaultTimeoutMs, m_Clock) != 0) {
            DebugTrace("[ERROR]SendRecieve() failed.");
            port->Disconnect();
            return 1;
        }
        const std::string model = q7r::ModelFromAnswer(answer);
        DebugTrace("Machine Type=%s", model.c_str());

        CSettingData* settings = GetSettingData();
        // The whole model text is compared, not just the family. An empty TC_Type means that the
        // project has no model yet, and the check is passed over.
        if (!settings->GetTC_Type().empty() && settings->GetTC_Type() != model) {
            DebugTrace("[ERROR]Machine Type do not match.");
            port->Disconnect();
            return -12;
        }
        const std::string baseType = BaseMachineType(model);
        // A command set left by an earlier call is kept, together with what it has recorded of the
        // line. Only its expected model is renewed.
        if (m_ComInterface) {
            m_ComInterface->SetExpectedModel(model);
            port->Disconnect();
            return 0;
        }
        m_ComInterface = CreateClass(baseType);
        if (!m_ComInterface) {
            DebugTrace("[ERROR]CreateClass() failed.");
            port->Disconnect();
            return -13;
        }
        // A project without a model takes over the one found, but only after the new command set
        // has confirmed that it supports it. That is why this check comes after CreateClass.
        if (settings->GetTC_Type().empty()) {
            if (m_ComInterface->IsSupportedModel(model)) {
                settings->SetTC_Type(model);
            } else {
                // Dropping the command set keeps IsOnline false and makes later logging requests
                // answer -14 instead of reaching an unsupported controller.
                m_ComInterface.reset();
                DebugTrace("[ERROR]Machine Type is not supported.");
                port->Disconnect();
                return -11;
            }
        }
        m_ComInterface->SetExpectedModel(model);
        port->Disconnect();
        DebugTrace("ComService::Initial END");
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComService::Online(bool& wasWriteEnabled) {
    // Cleared first, so that LastFailedOnline never shows the stop of an earlier attempt, even
    // when Initial fails below.
    m_LastFailedOnline = SafeStopReport();
    try {
        // When Initial fails, OnlineCommand has not run, so there is nothing to stop or restore
        // and wasWriteEnabled keeps the caller's value.
        if (const int rc = Initial()) return rc;
        const int rc = m_ComInterface->OnlineCommand(wasWriteEnabled);
        if (rc != 0) {
            DebugTrace("[ERROR]m_ComInterface->OnlineCommand() failed.");
            // wasWriteEnabled holds the state found (true until it was read).
            // Once the RUN has gone out (acknowledged or not) the controller
            // may be running, with the AT found running not yet cancelled:
            // it is stopped as at the end of a run.
            if (m_ComInterface->OnlineRunSent()) {
                // The plan carries the write enable state found, so that a controller found with
                // it off gets it back off after the stop.
                SafeStopPlan plan;
                plan.stop = true;
                plan.cancelAt = true;
                plan.wasWriteEnabled = wasWriteEnabled;
                plan.boundMs = m_SafetyBoundMs;
                m_LastFailedOnline = m_ComInterface->LeaveSafeCommand(plan);
            } else if (!wasWriteEnabled) {
                // No RUN has gone out, so the plan asks for neither STOP nor AT cancel. What
                // remains is to put back the write enable that was found off.
                SafeStopPlan plan;
                plan.stop = false;
                plan.cancelAt = false;
                plan.wasWriteEnabled = false;
                plan.boundMs = m_SafetyBoundMs;
                m_LastFailedOnline = m_ComInterface->LeaveSafeCommand(plan);
            } else {
                // Write enable was found on, or was not read before the failure, so there is no
                // off state to put back.
                m_ComInterface->OfflineCommand(true);
            }
            return rc;
        }
        DebugTrace("Online success!!");
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// The caller hands back the wasWriteEnabled that Online gave it, which tells the command set how
// write enable was found.
int CComService::Offline(bool wasWriteEnabled) {
    try {
        if (!m_ComInterface) {
            DebugTrace("[ERROR]Online is not run.");
            return -14;
        }
        const int rc = m_ComInterface->OfflineCommand(wasWriteEnabled);
        // Deleted before the result is looked at, so a failed OfflineCommand also ends the run and
        // a second Offline gives -14.
        m_ComInterface.reset();
        if (rc != 0) {
            DebugTrace("[ERROR]m_ComInterface->OfflineCommand() failed.");
            return rc;
        }
        DebugTrace("Offline success!!");
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

namespace {

// Initial, then one standalone command; the port is closed after a failure.
template <typename Call>
int InitialThen(CComService& service, std::unique_ptr<IComCommand>& command, const char* name, Call call) {
    // `command` refers to the service's own m_ComInterface. Initial may fill it only now, so it
    // has to be passed by reference; after a 0 from Initial it is not null and can be dereferenced
    // below.
    if (const int rc = service.Initial()) return rc;
    const int rc = call(*command);
    if (rc != 0) {
        DebugTrace("[ERROR]m_ComInterface->%s() failed.", name);
        // The result of this call is dropped on purpose of the return value: the caller gets the
        // code of the command that failed first.
        command->OfflineCommand(true);
        return rc;
    }
    DebugTrace("%s success!!", name);
    return 0;
}

// A request that needs the connection of a logging run.
template <typename Call>
int WhenOnline(std::unique_ptr<IComCommand>& command, const char* name, Call call) {
    // Being online is judged by the command set's existence, the same test as IsOnline.
    if (!command) {
        DebugTrace("[ERROR]Online is not run.");
        return -14;
    }
    // A failure here does not close or delete anything, unlike in InitialThen. The run goes on,
    // and the caller decides whether to ask again or to end it with LeaveSafe.
    const int rc = call(*command);
    if (rc != 0)
        DebugTrace("[ERROR]m_ComInterface->%s() failed.", name);
    else
        DebugTrace("%s success!!", name);
    return rc;
}

}  // namespace

// The helper is a free function without access to private members, so m_ComInterface is handed to
// it from here. Exceptions from Initial or the command pass through the helper and become -9999 in
// this catch.
int CComService::LoadSettings(SettingsRecord& record) {
    try {
        return InitialThen(*this, m_ComInterface, "LoadSettingsCommand",
                           [&](IComCommand& c) { return c.LoadSettingsCommand(record); });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComService::SaveSettings() {
    try {
        return InitialThen(*this, m_ComInterface, "SaveSettingsCommand",
                           [](IComCommand& c) { return c.SaveSettingsCommand(); });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComService::SaveSimSettings() {
    try {
        return InitialThen(*this, m_ComInterface, "SaveSimSettingsCommand",
                           [](IComCommand& c) { return c.SaveSimSettingsCommand(); });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComService::AtExecuteOnlineOperation() {
    try {
        return WhenOnline(m_ComInterface, "AtExecuteOnlineOperationCommand",
                          [](IComCommand& c) { return c.AtExecuteOnlineOperationCommand(); });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComService::AtCancelOnlineOperation() {
    try {
        return WhenOnline(m_ComInterface, "AtCancelOnlineOperationCommand",
                          [](IComCommand& c) { return c.AtCancelOnlineOperationCommand(); });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComService::StopOnlineOperation() {
    try {
        return WhenOnline(m_ComInterface, "StopOnlineOperationCommand",
                          [](IComCommand& c) { return c.StopOnlineOperationCommand(); });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// While offline the lambda is not run, so p, i and d keep the values the caller gave them.
int CComService::LoadLoggingStart(float& p, float& i, float& d) {
    try {
        return WhenOnline(m_ComInterface, "LoadLoggingStartCommand",
                          [&](IComCommand& c) { return c.LoadLoggingStartCommand(p, i, d); });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// The outputs hold a new reading only after a 0; with -14 they are untouched.
int CComService::LoadLoggingDatas(bool& atRunning, float& pv, float& sp, float& mv, bool reconnect) {
    try {
        return WhenOnline(m_ComInterface, "LoadLoggingDatasCommand", [&](IComCommand& c) {
            return c.LoadLoggingDatasCommand(atRunning, pv, sp, mv, reconnect);
        });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComService::LoadLoggingSample(LoggingReadout& readout, bool reconnect) {
    try {
        return WhenOnline(m_ComInterface, "LoadLoggingSampleCommand",
                          [&](IComCommand& c) { return c.LoadLoggingSampleCommand(readout, reconnect); });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// Unlike the other requests it gives a report per step instead of a code, so the caller can tell
// which part of the stop failed.
SafeStopReport CComService::LeaveSafe(const SafeStopPlan& plan) {
    if (!m_ComInterface) {
        DebugTrace("[ERROR]Online is not run.");
        return SafeStopReport();
    }
    SafeStopReport report;
    try {
        report = m_ComInterface->LeaveSafeCommand(plan);
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        // After an exception it is unknown how far the stop got, so each step the plan asked for
        // counts as failed. With stop = true, cancelAt = false and wasWriteEnabled = false, stop
        // and writeEnable are marked failed and atCancel keeps its default.
        report.made = true;
        if (plan.stop) report.stop = SafetyResult::kFailed;
        if (plan.cancelAt) report.atCancel = SafetyResult::kFailed;
        if (!plan.wasWriteEnabled) report.writeEnable = SafetyResult::kFailed;
    }
    // Placed after the catch, so the service goes offline whether the stop succeeded, failed or
    // threw. The report is a copy of its own and outlives the command set.
    m_ComInterface.reset();
    if (report.Safe())
        DebugTrace("LeaveSafe success!!");
    else
        DebugTrace("[ERROR]m_ComInterface->LeaveSafeCommand() failed.");
    return report;
}

LinkState CComService::Link() const { return m_ComInterface ? m_ComInterface->Link() : LinkState(); }

int CComService::UpdateLoggingSP(double sp) {
    try {
        return WhenOnline(m_ComInterface, "UpdateLoggingSPCommand",
                          [&](IComCommand& c) { return c.UpdateLoggingSPCommand(sp); });
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// Has to run before GetPortItemInfo, which reads its items from the same Enumrator. On failure
// `count` is not written.
int CComService::GetPortItemCount(int& count) {
    try {
        const int rc = Enumrator.DoEnumerate();
        if (rc != 0) {
            DebugTrace("[ERROR]Enumrator.DoEnumerate() failed.");
            return rc;
        }
        count = Enumrator.GetCount();
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CComService::GetPortItemInfo(int index, int& number, std::string& name, std::string& description) {
    try {
        if (!Enumrator.GetPortItemInfo(index, number, name, description)) {
            DebugTrace("[ERROR]Enumrator.GetPortItemInfo() failed.");
            return -16;
        }
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int SelectCablePort(CComService& service) {
    try {
        CSettingData* settings = GetSettingData();
        // A port already chosen is kept without enumerating, so it is not checked here whether
        // that port still exists.
        if (settings->GetComPort() != 0) return 0;
        int count = 0;
        if (const int rc = service.GetPortItemCount(count)) return rc;
        if (count <= 0) {
            DebugTrace("Valid port was not exist.");
            return -2;
        }
        int chosen = -1;
        int firstNumber = -1;
        for (int index = 0; index < count; ++index) {
            int number = 0;
            std::string name, description;
            // An item that cannot be read is passed over, and the search goes on with the next
            // one.
            if (service.GetPortItemInfo(index, number, name, description) != 0) continue;
            // Remembers the first readable port as the fallback. With port 3 "Modem" and port 7
            // naming the cable, 7 is chosen; without the cable it is 3.
            if (firstNumber < 0) firstNumber = number;
            if (description.find(kCableModel) != std::string::npos) {
                chosen = number;
                break;
            }
        }
        if (chosen < 0) chosen = firstNumber;
        // Only numbers from 1 to 100 are stored. If no item could be read, chosen is still -1 here
        // and ComPort stays 0.
        if (chosen > 0 && chosen <= 100) {
            settings->SetComPort(chosen);
            DebugTrace("Value=%d", chosen);
        } else {
            DebugTrace("[ERROR]Value=%d", chosen);
        }
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// A temporary service is enough, because the choice is stored in the shared settings and not in
// the service.
int SelectCablePort() {
    CComService service;
    return SelectCablePort(service);
}

// The path is added first, so that NumberOf looks it up in a list that already holds it. A
// non-zero number then makes SelectCablePort keep this port.
void UsePortPath(const std::string& path) {
    PortRegistry().AddExtraPath(path);
    GetSettingData()->SetComPort(PortRegistry().NumberOf(path));
}

// Codes without a case, -17 among them, give "unknown result". A new code needs its text here as
// well as its entry in the header's list.
std::string ComResultText(int code) {
    switch (code) {
        case 0: return "success";
        case 1: return "an exchange with the controller failed";
        case -1: return "the previously open port could not be closed";
        case -2: return "the serial port could not be opened (missing, busy or no port found)";
        case -3: return "the port is not open";
        case -4: return "the serial port could not be configured (line settings refused)";
        case -5: return "writing to the port failed";
        case -6: return "reading from the port failed";
        case -7: return "no answer within the time-out";
        case -8: return "the controller answered with an error end code";
        case -9: return "the controller answered with an error response code";
        case -10: return "the answer's check character (BCC) is wrong";
        case -11: return "the controller's model is not supported";
        case -12: return "the controller's model differs from the project's model (or another device answers)";
        case -13: return "no command set exists for the controller's model family";
        case -14: return "not online";
        case -15: return "port enumeration is not supported on this platform";
        case -16: return "serial port discovery failed or no such port item";
        case -18: return "the exchange was refused";
        case -19: return "the exchange failed after its retries";
        case -20: return "line error (parity, framing or overrun)";
        case -21: return "the answer did not belong to the request";
        case -22: return "the controller stopped answering";
        case -23: return "the controller was restarted or changed during the run";
        case -9999: return "an unexpected exception occurred";
        default: return "unknown result";
    }
}
