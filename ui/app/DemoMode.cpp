#include "ui/app/DemoMode.h"

#include <vector>

#include "comm/PortRegistry.h"
#include "comm/SerialPortEnumerator.h"
#include "store/Store.h"
#include "ui/app/DesktopPages.h"

namespace varnex::ui {

LineOptions DemoLineOptions() {
    LineOptions options;
    options.kind = LineOptions::Kind::kVirtualController;
    options.timeScale = kDemoTimeScale;
    return options;
}

std::unique_ptr<CControllerLine> OpenDemoLine(std::string* error) {
    return CControllerLine::Open(DemoLineOptions(), error);
}

void UseDemoLine(ShellOptions& options, CControllerLine& line) {
    options.demo = true;
    // The virtual controller is the one port there is. Its number names it
    // in the store like any device path; the line itself never opens a
    // device, whatever the store's port.
    const std::string description = line.Description();
    options.portEnumerator = [description] {
        PortDiscovery discovery = [description](std::vector<PortCandidate>& ports) {
            ports.push_back({kDemoPortName, description});
            return true;
        };
        return CSerialPortEnumerator(std::move(discovery), PortRegistry());
    };
    GetSettingData()->SetComPort(PortRegistry().NumberOf(kDemoPortName));
}

std::unique_ptr<CControllerLine> OpenProgramLine(bool demo, ShellOptions& options, std::string* error) {
    std::unique_ptr<CControllerLine> line =
        demo ? OpenDemoLine(error) : CControllerLine::Open(DesktopLineOptions(), error);
    if (line && line->IsVirtual()) UseDemoLine(options, *line);
    return line;
}

}  // namespace varnex::ui
