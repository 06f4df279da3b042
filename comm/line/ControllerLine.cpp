/*
 * Sets up the connection to a controller, either a virtual one in the same process or a real one
 * on a serial port, and chooses the clocks for it. Open checks the options before anything is
 * built, and the constructor then picks the experiment's clock, the port factory and the line's
 * clock. Services made later share that factory and line clock, so the line must outlive them.
 */
#include "comm/line/ControllerLine.h"

#include <cmath>

#include "store/NumberFormat.h"

namespace varnex {

namespace {

// Returns false so that a check can report and leave in one statement; a null error drops the
// reason.
bool Refuse(std::string* error, const std::string& reason) {
    if (error != nullptr) *error = reason;
    return false;
}

bool CheckOptions(const LineOptions& options, std::string* error) {
    // The isfinite test is needed for NaN, which would pass the upper limit comparison.
    if (!std::isfinite(options.timeScale) || !(options.timeScale > 0.0) || options.timeScale > kMaxTimeScale)
        return Refuse(error, "the time scale must lie above 0 and at most " + FormatFixed(kMaxTimeScale, 0));
    if (options.kind == LineOptions::Kind::kVirtualController) {
        std::string why;
        if (!emu::ValidateProcess(options.process, why)) return Refuse(error, "the virtual oven: " + why);
        // Virtual time moves by hand from its start value, so a speed factor would have nothing to
        // act on.
        if (options.virtualTimeStartMs && options.timeScale != 1.0)
            return Refuse(error, "a line in virtual time has no time scale");
        return true;
    }
    if (options.virtualTimeStartMs) return Refuse(error, "only the virtual controller runs in virtual time");
    return true;
}

}  // namespace

std::unique_ptr<CControllerLine> CControllerLine::Open(const LineOptions& options, std::string* error) {
    if (!CheckOptions(options, error)) return nullptr;
    return std::unique_ptr<CControllerLine>(new CControllerLine(options));
}

CControllerLine::CControllerLine(const LineOptions& options) : m_Options(options) {
    // m_Clock does not own its clock: it points into m_Manual or m_Scaled, or to the shared real
    // clock.
    if (options.virtualTimeStartMs) {
        m_Manual = std::make_unique<CManualClock>(*options.virtualTimeStartMs);
        m_Clock = m_Manual.get();
    } else if (options.timeScale != 1.0) {
        m_Scaled = std::make_unique<CScaledClock>(options.timeScale);
        m_Clock = m_Scaled.get();
    } else {
        m_Clock = &RealClock();
    }
    if (IsVirtual()) {
        // The virtual controller lives in the experiment's time: its answers
        // come at once and its pauses pass at the experiment's speed.
        m_Controller = std::make_unique<emu::CVirtualController>(*m_Clock, options.process);
        // Each object is built on the one before it, so controller, line and ports must be created
        // in this order.
        m_InProcess = std::make_unique<emu::InProcessLine>(*m_Controller);
        m_Ports = emu::InProcessPortFactory(*m_InProcess);
        m_LineClock = m_Clock;
    } else {
        // A real device answers and restarts in real time, whatever the
        // experiment's time scale.
        m_Ports = options.ports ? options.ports : SerialPortFactory();
        // A clock given in the options replaces the real one for the line's timing.
        m_LineClock = options.realTime != nullptr ? options.realTime : &RealClock();
    }
}

CControllerLine::~CControllerLine() = default;

std::unique_ptr<CComService> CControllerLine::MakeService() {
    return std::make_unique<CComService>(m_Ports, *m_LineClock);
}

std::function<std::unique_ptr<CComService>()> CControllerLine::ServiceFactory() {
    // The function captures this object by pointer and must not be called after it is destroyed.
    return [this] { return MakeService(); };
}

// Returns 0 when there is nothing to search for. A given path takes precedence; without one, a
// temporary service looks for the cable's port and its result is passed on.
int CControllerLine::SelectPort() {
    if (IsVirtual()) return 0;
    if (!m_Options.devicePath.empty()) {
        UsePortPath(m_Options.devicePath);
        return 0;
    }
    const std::unique_ptr<CComService> service = MakeService();
    return SelectCablePort(*service);
}

std::string CControllerLine::Description() const {
    // m_Controller exists just for a virtual line, so this test also guards the pointer.
    if (IsVirtual()) return "virtual controller " + m_Controller->Model() + " (in-process)";
    if (m_Options.devicePath.empty()) return "the cable's serial port";
    return "serial port " + m_Options.devicePath;
}

}  // namespace varnex
