#pragma once
// The desktop program's start and end around the main window: the start-up
// steps (configuration, language, default folder, single instance, the
// command line's project), then the main window until it closes, then the
// store objects go.

#include <string>
#include <vector>

#include "files/project/AppStartup.h"
#include "platform/InstanceLock.h"
#include "ui/shell/ShellUi.h"
#include "ui/shell/VarnexDlg.h"

namespace varnex::ui {

class CVarnexApp {
public:
    explicit CVarnexApp(shell::IShellUi& ui) : m_Ui(ui) {}

    // The start-up steps with `arguments` (without the program's name) and
    // the program's folder. False: the program ends (messages 3004 and 3003
    // went through the ui; Startup().reason says why).
    bool InitInstance(const std::vector<std::string>& arguments, const std::string& programFolder);
    const project::StartupResult& Startup() const { return m_Startup; }

    // Runs the main window with the start-up's project path until it
    // closes, then deletes the store objects. The exit code.
    int Run(ShellOptions options);

    // Releases the single-instance lock.
    void ExitInstance() { m_Lock.Release(); }

private:
    shell::IShellUi& m_Ui;
    varnex::CInstanceLock m_Lock;
    project::StartupResult m_Startup;
};

}  // namespace varnex::ui
