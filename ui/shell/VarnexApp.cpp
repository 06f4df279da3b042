#include "ui/shell/VarnexApp.h"

#include <QApplication>

#include <memory>

#include "store/Store.h"
#include "ui/shell/QtShellUi.h"

namespace varnex::ui {

bool CVarnexApp::InitInstance(const std::vector<std::string>& arguments, const std::string& programFolder) {
    m_Startup = project::StartApplication(arguments, m_Ui, m_Lock, programFolder);
    return m_Startup.run;
}

int CVarnexApp::Run(ShellOptions options) {
    options.commandLinePath = m_Startup.projectPath;
    {
        auto window = std::make_unique<CVarnexDlg>(m_Ui, std::move(options));
        if (auto* qtUi = dynamic_cast<CQtShellUi*>(&m_Ui)) qtUi->SetParent(window.get());
        window->show();
        QApplication::exec();
        if (auto* qtUi = dynamic_cast<CQtShellUi*>(&m_Ui)) qtUi->SetParent(nullptr);
    }
    DeleteProjectData();
    DeleteSettingData();
    ExitInstance();
    return 0;
}

}  // namespace varnex::ui
