// The main window's wiring: page gate and lock, page requests, the project
// commands with their prompts, the landing page of an opened project, the
// manual, the language of every text and the single instance.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <fstream>
#include <memory>
#include <sstream>

#include "files/project/ProjectPaths.h"
#include "platform/InstanceLock.h"
#include "tests/ui/UiFixture.h"
#include "ui/shell/PageTabBar.h"
#include "ui/shell/PortSettingsDlg.h"
#include "ui/shell/QtShellUi.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/VarnexApp.h"
#include "ui/shell/VarnexDlg.h"
#include "ui/shell/VersionInfoDlg.h"

using namespace varnex;
using namespace varnex::ui;
namespace ids = varnex::shell::ids;

namespace {

bool FileExists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

// Else.csv with the given language and the shipped language tables, in a
// program folder of their own.
std::string ProgramFolderWithLanguage(const CTestEnvironment& env, const std::string& language) {
    const QString folder = env.Path(QString::fromStdString("prog-" + language));
    QDir().mkpath(folder);
    std::ifstream in(std::string(VARNEX_SOURCE_DIR) + "/files/project/Else.csv");
    std::stringstream text;
    text << in.rdbuf();
    std::string csv = text.str();
    const size_t at = csv.rfind("Japanese");
    csv.replace(at, 8, language);
    std::ofstream(folder.toStdString() + "/Else.csv") << csv;
    for (const char* table : {"LanguageEN.txt", "LanguageCH.txt"})
        QFile::copy(QStringLiteral(VARNEX_SOURCE_DIR "/resources/lang/") + table, folder + "/" + table);
    return folder.toStdString();
}

// Every text the window and its dialogs show, in a fixed order.
QStringList EveryText(CVarnexDlg& window) {
    QStringList texts;
    texts << window.windowTitle();
    for (QMenu* menu : {window.FileMenu(), window.CommunicationMenu(), window.HelpMenu()}) {
        texts << menu->title();
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text();
    }
    for (int i = 0; i < window.TabBar()->count(); ++i) texts << window.TabBar()->tabText(i);
    for (QLabel* label : window.PageAt(0)->findChildren<QLabel*>()) texts << label->text();
    CPortSettingsDlg port(varnex::CSerialPortEnumerator([](std::vector<varnex::PortCandidate>&) { return true; },
                                                        varnex::PortRegistry()),
                          &window);
    texts << port.windowTitle() << port.OkButton()->text() << port.CancelButton()->text();
    CVersionInfoDlg version(&window);
    texts << version.windowTitle() << version.NameLabel()->text() << version.NoticeLabel()->text();
    for (QPushButton* button : version.findChildren<QPushButton*>()) texts << button->text();
    auto box = MakeMessageBox(&window, "x", shell::MessageIcon::Question, shell::MessageButtons::YesNoCancel);
    texts << box->windowTitle();
    for (QAbstractButton* button : box->buttons()) texts << button->text();
    auto dialog = MakeProjectFileDialog(&window, true, "/", "a.tcs");
    texts << dialog->windowTitle();
    for (auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept,
                       QFileDialog::Reject})
        texts << dialog->labelText(label);
    return texts;
}

bool HasJapaneseOrChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) return true;
    return false;
}

bool HasKana(const QString& text) {
    for (const QChar c : text)
        if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0xFF66 && c.unicode() <= 0xFF9F))
            return true;
    return false;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;
    std::unique_ptr<CScriptedShellUi> m_Ui;
    std::unique_ptr<CVarnexDlg> m_Window;
    QStringList m_Opened;
    bool m_OpenerResult = true;

    std::unique_ptr<CVarnexDlg> MakeWindow(const std::string& path = "", bool recordingPages = true) {
        ShellOptions options;
        options.commandLinePath = path;
        options.programFolder = m_Env->Path(QStringLiteral("prog")).toStdString();
        if (recordingPages)
            for (int i = 0; i < project::kPageCount; ++i)
                options.pages.Set(i, [i](CPageHost& host, QWidget* parent) {
                    return new CRecordingPage(i, host, parent);
                });
        options.openDocument = [this](const QString& file) {
            m_Opened << file;
            return m_OpenerResult;
        };
        return std::make_unique<CVarnexDlg>(*m_Ui, std::move(options));
    }
    CRecordingPage* Page(int index) const { return qobject_cast<CRecordingPage*>(m_Window->PageAt(index)); }
    void ShowWindow() {
        m_Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_Window.get()));
    }
    void ClickTab(int index) {
        QTest::mouseClick(m_Window->TabBar(), Qt::LeftButton, {}, m_Window->TabBar()->tabRect(index).center());
    }
    std::string ProjectsFolder() const {
        const QString folder = m_Env->Path(QStringLiteral("projects"));
        QDir().mkpath(folder);
        return folder.toStdString();
    }
    // A new project whose settings and logging pages exist.
    void NewProjectOnLoggingPage() {
        m_Window->OnNew();
        Page(0)->CompleteStep();
        QTRY_COMPARE(m_Window->CurrentPage(), 1);
    }

private slots:
    void init() {
        m_Env = std::make_unique<CTestEnvironment>();
        m_Ui = std::make_unique<CScriptedShellUi>();
        m_Opened.clear();
        m_OpenerResult = true;
        m_Window = MakeWindow();
    }
    void cleanup() {
        m_Window.reset();
        m_Ui.reset();
        m_Env.reset();
    }

    // Guards against a window that starts on another page, creates pages it
    // does not show or offers Save without a project.
    void startShowsSettingsPageOnly() {
        QCOMPARE(m_Window->size(), QSize(1024, 730));
        QCOMPARE(m_Window->CurrentPage(), 0);
        QVERIFY(Page(0) != nullptr);
        QCOMPARE(Page(0)->activations, std::vector<int>{project::kActivateStart});
        for (int i = 1; i < 4; ++i) QVERIFY(m_Window->PageAt(i) == nullptr);
        QVERIFY(!m_Window->Action(ids::kCmdSave)->isEnabled());
        QVERIFY(!m_Window->Action(ids::kCmdSaveAs)->isEnabled());
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator"));
        QVERIFY(!m_Window->windowIcon().isNull());
    }

    // Guards against a click on a closed tab being let through, and against
    // a closed tab drawn like an open one.
    void modelTabRefusedWhileHighestPageIsOne() {
        ShowWindow();
        m_Window->Gate().SetHighestPage(1);
        ClickTab(1);
        QCOMPARE(m_Window->CurrentPage(), 1);
        QCOMPARE(Page(1)->activations, std::vector<int>{project::kActivateTabClicked});
        QCOMPARE(Page(0)->deactivations, std::vector<int>{project::kActivateTabClicked});
        ClickTab(2);
        QCOMPARE(m_Window->CurrentPage(), 1);
        QCOMPARE(m_Window->TabBar()->currentIndex(), 1);
        QVERIFY(m_Window->PageAt(2) == nullptr);
        QCOMPARE(m_Window->TabBar()->TextColorOf(1), CPageTabBar::EnabledTextColor());
        QCOMPARE(m_Window->TabBar()->TextColorOf(2), CPageTabBar::GreyTextColor());
        QCOMPARE(GetSettingData()->GetTab_Index(), 1);
    }

    // Guards against a page's request switching at once (inside the page's
    // own handler) or with another activation mode.
    void switchRequestIsQueuedAndUsesModeTwo() {
        Page(0)->CompleteStep();
        QCOMPARE(m_Window->CurrentPage(), 0);
        QTRY_COMPARE(m_Window->CurrentPage(), 1);
        QCOMPARE(m_Window->TabBar()->currentIndex(), 1);
        QCOMPARE(Page(1)->activations, std::vector<int>{project::kActivatePageRequest});
        QVERIFY(Page(1)->isVisible() || !m_Window->isVisible());
        QVERIFY(!Page(0)->isVisibleTo(m_Window.get()));
    }

    // Guards against the lock leaving a way to change pages, run a command
    // or close the window during a logging run, or staying on after it.
    void lockDisablesTabsMenuBarAndCloseBox() {
        ShowWindow();
        NewProjectOnLoggingPage();
        Page(1)->Lock(true);
        QVERIFY(m_Window->Gate().Locked());
        QVERIFY(!m_Window->menuBar()->isEnabled());
        QVERIFY(!m_Window->CloseBoxEnabled());
        for (int id : {ids::kCmdNew, ids::kCmdOpen, ids::kCmdSave, ids::kCmdSaveAs, ids::kCmdExit})
            QVERIFY2(!m_Window->Action(id)->isEnabled(), qPrintable(QString::number(id)));
        QCOMPARE(m_Window->TabBar()->TextColorOf(0), CPageTabBar::GreyTextColor());
        QCOMPARE(m_Window->TabBar()->TextColorOf(1), CPageTabBar::EnabledTextColor());
        ClickTab(0);
        QCOMPARE(m_Window->CurrentPage(), 1);
        GetSettingData()->SetModified(true);
        m_Window->OnNew();
        m_Window->OnExit();
        QVERIFY(!m_Window->close());
        QVERIFY(m_Ui->shown.empty());
        QVERIFY(m_Window->PageAt(1) != nullptr);

        Page(1)->Lock(false);
        QVERIFY(m_Window->isVisible());
        QVERIFY(m_Window->menuBar()->isEnabled());
        QVERIFY(m_Window->CloseBoxEnabled());
        QVERIFY(m_Window->Action(ids::kCmdSave)->isEnabled());
        ClickTab(0);
        QCOMPARE(m_Window->CurrentPage(), 0);
    }

    // Guards against New going on after the user cancelled the save dialog
    // of its prompt (the unsaved project would be lost).
    void newOnModifiedUnsavedProjectStopsWhenSaveDialogIsCancelled() {
        NewProjectOnLoggingPage();
        GetSettingData()->SetModified(true);
        m_Ui->answers = {project::kAnswerYes};
        m_Window->OnNew();
        QCOMPARE(m_Ui->Texts(), std::vector<std::string>{"PJ1.tcsへの変更を保存しますか？"});
        QCOMPARE(m_Ui->saveDialogs, 1);
        QVERIFY(m_Window->PageAt(1) != nullptr);
        QCOMPARE(m_Window->CurrentPage(), 1);
        QVERIFY(GetSettingData()->GetModified());
    }

    // Guards against New keeping pages of the old project, the gate open or
    // the settings page uninformed.
    void newDestroysWorkflowPagesAndReturnsToSettings() {
        NewProjectOnLoggingPage();
        QPointer<CPage> logging = m_Window->PageAt(1);
        m_Window->OnNew();   // unmodified: no question
        QVERIFY(m_Ui->shown.empty());
        QVERIFY(m_Window->PageAt(1) == nullptr);
        QTRY_VERIFY(logging.isNull());
        QCOMPARE(m_Window->CurrentPage(), 0);
        QCOMPARE(Page(0)->activations.back(), int(project::kActivateStart));
        QCOMPARE(m_Window->Gate().HighestPage(), 0);
        QTRY_COMPARE(Page(0)->newProjects, 2);
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator - PJ1"));
        QVERIFY(m_Window->Action(ids::kCmdSave)->isEnabled());
        QVERIFY(GetSettingData()->GetLogConditionReset());
    }

    // Guards against a save that skips a created page's files or asks for a
    // name again once the project has one.
    void saveWritesEveryCreatedPageThroughTheInterface() {
        ShowWindow();
        NewProjectOnLoggingPage();
        m_Ui->saveAsPath = ProjectsFolder() + "/Oven";
        m_Window->OnSave();   // never saved: the save dialog
        QCOMPARE(m_Ui->saveDialogs, 1);
        QCOMPARE(m_Ui->proposed, std::string("PJ1.tcs"));
        QVERIFY(FileExists(ProjectsFolder() + "/Oven.tcs"));
        QCOMPARE(Page(0)->saves, 1);
        QCOMPARE(Page(1)->saves, 1);
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator - Oven"));
        QCOMPARE(m_Window->Session().GetState(), int(project::kStateSaved));

        GetSettingData()->SetModified(true);
        QVERIFY(QTest::qWaitForWindowActive(m_Window.get()));
        QTest::keyClick(m_Window.get(), Qt::Key_S, Qt::ControlModifier);   // in place, no question
        QCOMPARE(m_Ui->saveDialogs, 1);
        QVERIFY(m_Ui->shown.empty());
        QCOMPARE(Page(0)->saves, 2);
        QCOMPARE(Page(1)->saves, 2);
        QVERIFY(!GetSettingData()->GetModified());
    }

    // Guards against Save As losing the extension rule or keeping the old
    // name in the title.
    void saveAsTakesTheNewName() {
        m_Window->OnNew();
        m_Ui->saveAsPath = ProjectsFolder() + "/Oven.TCS";
        m_Window->OnSaveAs();
        QVERIFY(FileExists(ProjectsFolder() + "/Oven.TCS.tcs"));
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator - Oven.TCS"));
    }

    // Guards against an opened project landing on a page its files do not
    // reach, or pages up to its highest page left uncreated.
    void openedProjectLandsOnTheHighestPageItsFilesReach() {
        const std::string folder = ProjectsFolder();
        m_Window.reset();
        QVERIFY(MakeModelProject(folder, "Oven"));   // Tab_Index 3, no simulation files
        m_Window = MakeWindow();                     // on the fresh store
        m_Ui->openPath = folder + "/Oven.tcs";
        m_Window->OnOpen();
        QVERIFY2(m_Ui->shown.empty(), m_Ui->shown.empty() ? "" : m_Ui->shown[0].text.c_str());
        QCOMPARE(m_Window->CurrentPage(), 2);
        QCOMPARE(m_Window->TabBar()->currentIndex(), 2);
        QCOMPARE(Page(2)->activations, std::vector<int>{project::kActivateOpened});
        QVERIFY(m_Window->PageAt(1) != nullptr);
        QVERIFY(m_Window->PageAt(3) == nullptr);
        QCOMPARE(m_Window->Gate().HighestPage(), 2);
        QTRY_COMPARE(Page(0)->openedProjects, 1);
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator - Oven"));
        QCOMPARE(GetSettingData()->GetP(), 12.5f);
    }

    // Guards against a command-line project not opened at start, or opened
    // on the wrong page.
    void commandLineProjectOpensAtStart() {
        const std::string folder = ProjectsFolder();
        m_Window.reset();
        QVERIFY(MakeModelProject(folder, "Oven"));
        m_Window = MakeWindow(folder + "/Oven.tcs");
        QCOMPARE(m_Window->Session().GetState(), int(project::kStateSaved));
        QCOMPARE(m_Window->CurrentPage(), 2);
        QCOMPARE(m_Window->Gate().HighestPage(), 2);
        QVERIFY(m_Window->Action(ids::kCmdSave)->isEnabled());
    }

    // Guards against a damaged file replacing the open project, or failing
    // without the message.
    void openFailureShows3004AndKeepsTheProject() {
        NewProjectOnLoggingPage();
        const std::string bad = ProjectsFolder() + "/Bad.tcs";
        std::ofstream(bad) << "not a zip";
        m_Ui->openPath = bad;
        m_Window->OnOpen();
        QCOMPARE(m_Ui->Texts(), std::vector<std::string>{"ファイルを開くことができませんでした。"});
        QVERIFY(m_Ui->shown[0].icon == shell::MessageIcon::Error);
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator - PJ1"));
        QVERIFY(m_Window->PageAt(1) != nullptr);
    }

    // Guards against closing without the save question, or closing after
    // Cancel.
    void closeAsksAndCancelKeepsTheWindow() {
        ShowWindow();
        m_Window->OnNew();
        GetSettingData()->SetModified(true);
        const std::string live = GetSettingData()->GetWorkFolder() + "/PJ1_Log_data.csv";
        std::ofstream(live) << "a log";
        m_Ui->answers = {project::kAnswerCancel, project::kAnswerNo};
        QVERIFY(!m_Window->close());
        QVERIFY(FileExists(live));
        QVERIFY(m_Window->isVisible());
        QVERIFY(m_Window->close());
        QCOMPARE(m_Ui->shown.size(), size_t(2));
        QVERIFY(!FileExists(live));   // the project's files leave the work folder
    }

    // Guards against a menu command running on a pending, unchecked entry.
    void openingAMenuValidatesThePendingEntry() {
        ShowWindow();
        CNumberEdit* edit = Page(0)->edit;
        QSignalSpy accepted(edit, &CNumberEdit::valueAccepted);
        edit->setFocus();
        edit->setText(QStringLiteral("2.99"));
        emit m_Window->FileMenu()->aboutToShow();
        QCOMPARE(edit->text(), QStringLiteral("2.9"));
        QCOMPARE(accepted.count(), 1);
        edit->setText(QStringLiteral("1e3"));
        m_Window->HelpMenu()->popup(m_Window->mapToGlobal(QPoint(10, 10)));
        QCOMPARE(edit->text(), QStringLiteral("2.9"));
        m_Window->HelpMenu()->close();
        QCOMPARE(accepted.count(), 1);
    }

    // Guards against Alt alone in a page's entry not reaching the menu bar,
    // the keyboard's way into the menu from anywhere in the window.
    void altAloneInAPageOpensTheMenuBar() {
        ShowWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_Window.get()));
        CNumberEdit* edit = Page(0)->edit;
        edit->setFocus();
        QVERIFY(m_Window->menuBar()->activeAction() == nullptr);
        QTest::keyPress(edit, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(edit, Qt::Key_Alt, Qt::NoModifier);
        QTRY_COMPARE(m_Window->menuBar()->activeAction(), m_Window->FileMenu()->menuAction());
        QTest::keyClick(m_Window->menuBar(), Qt::Key_Escape);
    }

    // Guards against the manual's failure going unreported or naming a
    // partial path.
    void manualFailureNamesTheFullPath() {
        const std::string path = m_Env->Path(QStringLiteral("prog/Manual.pdf")).toStdString();
        m_Window->OnManual();   // no file
        QCOMPARE(m_Ui->Texts(), std::vector<std::string>{"マニュアル(" + path + ")を表示できませんでした。"});
        QVERIFY(m_Opened.isEmpty());

        QDir().mkpath(m_Env->Path(QStringLiteral("prog")));
        std::ofstream(path) << "%PDF-1.4";
        m_Window->OnManual();
        QCOMPARE(m_Opened, QStringList{QString::fromStdString(path)});
        QCOMPARE(m_Ui->shown.size(), size_t(1));
        m_OpenerResult = false;
        m_Window->OnManual();
        QCOMPARE(m_Ui->shown.size(), size_t(2));
    }

    // Guards against a text of the window that does not come from the
    // string table (it would stay Japanese in every language).
    void everyTextComesFromTheStringTable() {
        std::ifstream in(VARNEX_SOURCE_DIR "/resources/StringsJa.inc");
        const QString tablePath = m_Env->Path(QStringLiteral("marked.txt"));
        std::ofstream table(tablePath.toStdString());
        for (std::string line; std::getline(in, line);)
            if (line.size() > 1 && line[0] == '{') table << std::stoi(line.substr(1)) << "\t#" << std::stoi(line.substr(1)) << "#\n";
        table.close();
        m_Window.reset();
        QVERIFY(varnex::LoadLanguageTable(tablePath.toStdString()));
        m_Window = MakeWindow("", false);
        const QRegularExpression marked(QStringLiteral("^#\\d+#$"));
        for (const QString& text : EveryText(*m_Window)) QVERIFY2(marked.match(text).hasMatch(), qPrintable(text));
    }

    // Guards against the configuration's language not reaching the window:
    // with English no Japanese text remains, with Chinese no kana.
    void configuredLanguageReachesTheWindow() {
        for (const char* language : {"English", "Chinese"}) {
            m_Window.reset();
            CTestEnvironment::Reset();
            CVarnexApp app(*m_Ui);
            QVERIFY(app.InitInstance({}, ProgramFolderWithLanguage(*m_Env, language)));
            app.ExitInstance();
            m_Window = MakeWindow("", false);
            const QStringList texts = EveryText(*m_Window);
            for (const QString& text : texts) {
                if (std::string(language) == "English")
                    QVERIFY2(!HasJapaneseOrChinese(text), qPrintable(text));
                else
                    QVERIFY2(!HasKana(text), qPrintable(text));
            }
            QCOMPARE(m_Window->TabBar()->tabText(1), QString::fromStdString(varnex::LoadString(130)));
        }
        QVERIFY(m_Ui->shown.empty());
    }

    // Guards against a second instance starting (two instances would wipe
    // each other's work folder) or ending without its message.
    void secondInstanceIsRefusedWith3003() {
        varnex::CInstanceLock first;
        QCOMPARE(first.Acquire(varnex::InstanceLockPath(project::kInstanceName)), varnex::LockResult::Acquired);
        CVarnexApp app(*m_Ui);
        QVERIFY(!app.InitInstance({}, ProgramFolderWithLanguage(*m_Env, "Japanese")));
        QCOMPARE(m_Ui->Texts(),
                 std::vector<std::string>{"Halvane Simulatorアプリケーションは複数起動できません。"});
        QVERIFY(m_Ui->shown[0].buttons == shell::MessageButtons::Ok);
        first.Release();
        QVERIFY(app.InitInstance({}, ProgramFolderWithLanguage(*m_Env, "Japanese")));
        app.ExitInstance();
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
