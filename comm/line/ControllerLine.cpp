#include "comm/line/ControllerLine.h"

#include <cmath>

#include "store/NumberFormat.h"

namespace varnex {

namespace {

bool Refuse(std::string* error, const std::string& reason) {
    if (error != nullptr) *error = reason;
    return false;
}

bool CheckSpec(const LineSpec& spec, std::string* error) {
    if (!std::isfinite(spec.timeScale) || !(spec.timeScale > 0.0) || spec.timeScale > kMaxTimeScale)
        return Refuse(error, "the time scale must lie above 0 and at most " + FormatFixed(kMaxTimeScale, 0));
    if (spec.kind == LineSpec::Kind::kVirtualController) {
        std::string why;
        if (!emu::ValidateProcess(spec.process, why)) return Refuse(error, "the virtual oven: " + why);
        if (spec.virtualTimeStartMs && spec.timeScale != 1.0)
            return Refuse(error, "a line in virtual time has no time scale");
        return true;
    }
    if (spec.virtualTimeStartMs) return Refuse(error, "only the virtual controller runs in virtual time");
    return true;
}

}  // namespace

std::unique_ptr<CControllerLine> CControllerLine::Open(const LineSpec& spec, std::string* error) {
    if (!CheckSpec(spec, error)) return nullptr;
    return std::unique_ptr<CControllerLine>(new CControllerLine(spec));
}

CControllerLine::CControllerLine(const LineSpec& spec) : m_Spec(spec) {
    if (spec.virtualTimeStartMs) {
        m_Manual = std::make_unique<CManualClock>(*spec.virtualTimeStartMs);
        m_Clock = m_Manual.get();
    } else if (spec.timeScale != 1.0) {
        m_Scaled = std::make_unique<CScaledClock>(spec.timeScale);
        m_Clock = m_Scaled.get();
    } else {
        m_Clock = &RealClock();
    }
    if (IsVirtual()) {
        // The virtual controller lives in the experiment's time: its answers
        // come at once and its pauses pass at the experiment's speed.
        m_Controller = std::make_unique<emu::CVirtualController>(*m_Clock, spec.process);
        m_InProcess = std::make_unique<emu::InProcessLine>(*m_Controller);
        m_Ports = emu::InProcessPortFactory(*m_InProcess);
        m_LineClock = m_Clock;
    } else {
        // A real device answers and restarts in real time, whatever the
        // experiment's time scale.
        m_Ports = spec.ports ? spec.ports : SerialPortFactory();
        m_LineClock = spec.realTime != nullptr ? spec.realTime : &RealClock();
    }
}

CControllerLine::~CControllerLine() = default;

std::unique_ptr<CComService> CControllerLine::MakeService() {
    return std::make_unique<CComService>(m_Ports, *m_LineClock);
}

std::function<std::unique_ptr<CComService>()> CControllerLine::ServiceFactory() {
    return [this] { return MakeService(); };
}

int CControllerLine::SelectPort() {
    if (IsVirtual()) return 0;
    if (!m_Spec.devicePath.empty()) {
        UsePortPath(m_Spec.devicePath);
        return 0;
    }
    const std::unique_ptr<CComService> service = MakeService();
    return SelectCablePort(*service);
}

std::string CControllerLine::Description() const {
    if (IsVirtual()) return "virtual controller " + m_Controller->Model() + " (in-process)";
    if (m_Spec.devicePath.empty()) return "the cable's serial port";
    return "serial port " + m_Spec.devicePath;
}

}  // namespace varnex
