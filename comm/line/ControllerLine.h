#pragma once
// The line to the controller: which controller the program talks to, through
// which port, and on which clocks. One call makes it, for a real serial port
// or for the virtual controller in-process; pages, the tuning job, a demo and
// tests then reach the controller only through it.
//
//   LineOptions options;                    // a real serial port, real time
//   options.devicePath = "/dev/ttyUSB0";    // "" = the store's port, else the cable's
//   std::string error;
//   std::unique_ptr<CControllerLine> line = CControllerLine::Open(options, &error);
//
//   if (const int rc = line->SelectPort()) ...        // before an action (13000)
//   std::unique_ptr<CComService> service = line->MakeService();
//   service->LoadSettings(record);                    // one action, one service
//
//   CLoggingSession session(line->Clock(), line->ServiceFactory(), &observer);
//   // (stepped in virtual time when line->SteppedClock() is not null)
//
// The desktop holds one line for the whole program: a serial port by default,
// the virtual controller at a time scale in the demo mode. The logging page
// samples, stamps its log lines and shows "now" by Clock().
//
// Two clocks:
//  - Clock(), the experiment's clock: the logging run's sampling period, its
//    phases and time limits, the calendar time stamped into the logs. It runs
//    TimeScale() times faster than real time.
//  - the line's clock, inside the services: how long an answer may take and
//    how long the controller needs after a write or a reset. For a serial
//    port it is real time whatever the time scale, because a real controller
//    (and a pseudo-terminal) answers and restarts in real time; the time
//    scale then only speeds the experiment up (an emulator of the same speed
//    on the other end: `varnex-cli emulate --speed N`). For the virtual
//    controller it is the experiment's clock, since that controller lives in
//    it and answers at once.
//
// MakeService may be called from any thread; the services of one line are
// used for one action at a time (the pages' actions are modal, a logging run
// holds the page lock), as the in-process port requires.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comm/ComService.h"
#include "comm/SerialPort.h"
#include "comm/emulator/HeaterProcess.h"
#include "comm/emulator/InProcessPort.h"
#include "comm/emulator/VirtualController.h"
#include "platform/Clock.h"

namespace varnex {

struct LineOptions {
    enum class Kind {
        kSerialPort,          // a controller on a serial device
        kVirtualController,   // the virtual controller, in-process
    };
    Kind kind = Kind::kSerialPort;

    // Serial port: the device path; "" uses the port chosen in the store, or
    // the cable's port found by SelectPort.
    std::string devicePath;

    // The experiment runs this many times faster than real time: above 0, at
    // most kMaxTimeScale.
    double timeScale = 1.0;

    // Virtual controller: the oven behind it.
    emu::ProcessParams process;
    // Virtual controller: run in virtual time on a manual clock that starts at
    // this calendar time (ms since the epoch). A logging run is then stepped:
    // hours of controller time in milliseconds, exactly repeatable (tests).
    std::optional<std::int64_t> virtualTimeStartMs;

    // Serial port, for tests only: port doubles in place of the device, and
    // the clock that stands for real time (time-outs and pauses).
    PortFactory ports;
    IClock* realTime = nullptr;
};

inline constexpr double kMaxTimeScale = 10000.0;

class CControllerLine {
public:
    // Null, with the reason in `error`, for options that cannot work: a
    // time scale out of range, an oven no process can have, virtual time on
    // a serial port.
    static std::unique_ptr<CControllerLine> Open(const LineOptions& options, std::string* error = nullptr);

    ~CControllerLine();
    CControllerLine(const CControllerLine&) = delete;
    CControllerLine& operator=(const CControllerLine&) = delete;

    // The experiment's clock (see above).
    IClock& Clock() { return *m_Clock; }
    // The manual clock of a line in virtual time; null otherwise.
    CManualClock* SteppedClock() { return m_Manual.get(); }
    double TimeScale() const { return m_Options.timeScale; }
    bool IsVirtual() const { return m_Options.kind == LineOptions::Kind::kVirtualController; }

    // A fresh service for one action (or one logging run).
    std::unique_ptr<CComService> MakeService();
    std::function<std::unique_ptr<CComService>()> ServiceFactory();

    // Chooses the port before a communicating action: the device path of the
    // options, else the store's port, else the cable's (SelectCablePort). 0, or
    // the enumeration's code / -2 when there is no port (the page shows
    // 13000). Always 0 for the virtual controller.
    int SelectPort();

    // The virtual controller and its in-process line; null for a serial port.
    emu::CVirtualController* Virtual() { return m_Controller.get(); }
    emu::InProcessLine* InProcess() { return m_InProcess.get(); }

    // "serial port /dev/ttyUSB0", "the cable's serial port" or "virtual
    // controller Q7VR-P12000-000 (in-process)".
    std::string Description() const;

private:
    explicit CControllerLine(const LineOptions& options);

    LineOptions m_Options;
    std::unique_ptr<CManualClock> m_Manual;
    std::unique_ptr<CScaledClock> m_Scaled;
    IClock* m_Clock = nullptr;       // the experiment's clock
    IClock* m_LineClock = nullptr;   // time-outs and pauses of the services
    PortFactory m_Ports;
    std::unique_ptr<emu::CVirtualController> m_Controller;
    std::unique_ptr<emu::InProcessLine> m_InProcess;
};

}  // namespace varnex
