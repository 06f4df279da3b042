#include "ui/shell/VarnexApp.h"

#include <QApplication>
#include <QFont>

#include <memory>

#include "store/Store.h"
#include "ui/shell/QtShellUi.h"

namespace varnex::ui {

namespace {

// Kanji are shared by Japanese and Chinese but drawn differently: the font
// of the user-interface language goes first for them, whatever the
// desktop's locale would choose.
void PreferLanguageFont(const std::string& language) {
    const char* family = language == "Chinese" ? "WenQuanYi Micro Hei" : language == "English" ? nullptr : "IPAPGothic";
    if (family == nullptr || QCoreApplication::instance() == nullptr) return;
    QFont font = QApplication::font();
    font.setFamilies({font.family(), QString::fromLatin1(family)});
    QApplication::setFont(font);
}

}  // namespace

bool CVarnexApp::InitInstance(const std::vector<std::string>& arguments, const std::string& programFolder) {
    m_Startup = project::StartApplication(arguments, m_Ui, m_Lock, programFolder);
    if (m_Startup.run) PreferLanguageFont(m_Startup.language);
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
