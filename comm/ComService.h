#pragma once
// The one entry point through which pages and workers talk to the
// controller: identifies the controller by its model number, creates the
// matching command set, forwards requests to it and lists the serial ports.
//
// Results: 0 success; 1 an exchange with the controller failed; -11 model
// not supported; -12 model differs from the project's TC_Type (also: another
// device answers on a port reopened during a run); -13 no command set for
// the model's family; -14 not online; -16 no such port item or port
// discovery failed; other negative codes come from the port and the frame
// protocol; -9999 an exception was caught. See ComResultText.
//
// A service is used by one thread at a time and takes no locks.

#include <memory>
#include <string>

#include "comm/ComCommand.h"
#include "comm/SerialPort.h"
#include "comm/SerialPortEnumerator.h"
#include "platform/Clock.h"

class CComService {
public:
    // Real serial ports, the real clock and the machine's port list.
    CComService();
    // Ports made by `makePort` (the identification's temporary port and the
    // command set's port), timed by `clock`, which must outlive the service.
    CComService(varnex::PortFactory makePort, varnex::IClock& clock,
                varnex::CSerialPortEnumerator enumerator = varnex::CSerialPortEnumerator());
    ~CComService();
    CComService(const CComService&) = delete;
    CComService& operator=(const CComService&) = delete;

    // Reads the controller's model number on a temporary port and creates
    // the command set for it (see the codes above).
    int Initial();
    // Initial, then OnlineCommand. On failure the controller is left as safe
    // as the step that failed allows: when the RUN had been sent, a safe stop
    // (STOP, AT cancelled, write enable as found; see LastFailedOnline);
    // before it, write enable as found. The port is closed either way.
    int Online(bool& wasWriteEnabled);
    // The safe stop made by the last failed Online (made = false when none
    // was needed).
    const SafeStopReport& LastFailedOnline() const { return m_LastFailedOnline; }
    // -14 when offline; OfflineCommand, then the command set is deleted.
    int Offline(bool wasWriteEnabled);
    // Initial, then the command; on failure OfflineCommand(true).
    int LoadSettings(SettingsRecord& record);
    int SaveSettings();
    int SaveSimSettings();
    // -14 when offline, else forwarded.
    int AtExecuteOnlineOperation();
    int AtCancelOnlineOperation();
    int StopOnlineOperation();
    int LoadLoggingStart(float& p, float& i, float& d);
    int LoadLoggingDatas(bool& atRunning, float& pv, float& sp, float& mv, bool reconnect);
    int LoadLoggingSample(LoggingReadout& readout, bool reconnect);
    int UpdateLoggingSP(double sp);
    // The safe stop of a run (comm/SafeStop.h), then offline (the command
    // set is deleted). Offline already: made = false and nothing is sent.
    SafeStopReport LeaveSafe(const SafeStopPlan& plan);
    // What the command set has seen of the line (nothing while offline).
    LinkState Link() const;
    // The clock that times the line (the exchanges, LinkState and the bound
    // of the safe stop).
    varnex::IClock& LineClock() const { return m_Clock; }

    // The bound of the safe stop after a failed Online (kSafetyRetryBoundMs).
    void SetSafetyBoundMs(std::int64_t ms) { m_SafetyBoundMs = ms; }

    // Enumerates the ports; on success `count` is the number found.
    int GetPortItemCount(int& count);
    // -16 for an index outside the list.
    int GetPortItemInfo(int index, int& number, std::string& name, std::string& description);

    bool IsOnline() const { return m_ComInterface != nullptr; }

    // The base machine type of a model number text: its first two
    // characters, "_" and its fourth character ("Q7_R").
    static std::string BaseMachineType(const std::string& model);

    varnex::CSerialPortEnumerator Enumrator;

private:
    std::unique_ptr<IComCommand> CreateClass(const std::string& baseType);

    varnex::PortFactory m_MakePort;
    varnex::IClock& m_Clock;
    std::unique_ptr<IComCommand> m_ComInterface;
    std::int64_t m_SafetyBoundMs = varnex::kSafetyRetryBoundMs;
    SafeStopReport m_LastFailedOnline;
};

// The cable model searched for in the port descriptions.
constexpr const char* kCableModel = "K31-UAXR5";

// Chooses the port for a communicating action: keeps a port already chosen
// (ComPort != 0); otherwise enumerates and stores the first port whose
// description names the cable, else the first port. 0, the enumeration's
// code, or -2 when there is no port. Shows nothing: the page shows 13000.
int SelectCablePort(CComService& service);
int SelectCablePort();

// Chooses a device path given by the user (the command line's --port): the
// path joins the port list and the store's ComPort names it.
void UsePortPath(const std::string& path);

// Codes a logging run ends with when its controller goes away: no answer
// for the run's silence limit, or a controller that no longer holds what the
// run set (restarted, or replaced by another of the same model). Another
// model on the port is -12.
constexpr int kComControllerSilent = -22;
constexpr int kComControllerChanged = -23;

// A short English text naming a communication result code.
std::string ComResultText(int code);
