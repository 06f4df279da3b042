// varnex --demo: the real desktop on the virtual controller in-process. The
// line, its time scale, the window's title, the port dialog's choice and a
// settings read through the program's own pages.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "comm/PortRegistry.h"
#include "comm/Q7RCommandText.h"
#include "comm/line/ControllerLine.h"
#include "logging/LoggingSession.h"
#include "resources/StringTable.h"
#include "tests/ui/UiFixture.h"
#include "ui/app/DemoMode.h"
#include "ui/app/DesktopPages.h"
#include "ui/pages/SettingsDlg.h"
#include "ui/shell/PortSettingsDlg.h"
#include "ui/shell/VarnexDlg.h"

using namespace varnex;
using namespace varnex::ui;

class DemoModeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;
    std::unique_ptr<CControllerLine> m_Line;
    std::unique_ptr<CScriptedShellUi> m_Ui;
    std::unique_ptr<CVarnexDlg> m_Window;

    // The program's window on the demo's line, as main() makes it.
    std::unique_ptr<CVarnexDlg> MakeWindow(bool demo, ShellOptions* used = nullptr) {
        ShellOptions options;
        options.pages = MakeDesktopPages(*m_Line);
        options.openDocument = [](const QString&) { return false; };
        if (demo) UseDemoLine(options, *m_Line);
        if (used != nullptr) used->portEnumerator = options.portEnumerator;
        auto window = std::make_unique<CVarnexDlg>(*m_Ui, std::move(options));
        window->show();
        return window;
    }

private slots:
    void init() {
        m_Env = std::make_unique<CTestEnvironment>();
        std::string error;
        m_Line = OpenDemoLine(&error);
        QVERIFY2(m_Line != nullptr, error.c_str());
        m_Ui = std::make_unique<CScriptedShellUi>();
    }
    void cleanup() {
        if (m_Window) m_Window->Session().Close();
        m_Window.reset();
        m_Line.reset();
        m_Ui.reset();
        m_Env.reset();
    }

    // Guards against a demo that talks to a serial device (no controller is
    // there) or runs its experiment in real time.
    void demoLineIsTheVirtualControllerInProcess() {
        QVERIFY(m_Line->IsVirtual());
        QVERIFY(m_Line->InProcess() != nullptr);
        QVERIFY(m_Line->SteppedClock() == nullptr);   // the clock runs by itself, faster
        QCOMPARE(m_Line->TimeScale(), kDemoTimeScale);
        QCOMPARE(m_Line->SelectPort(), 0);
    }

    void programLineFollowsDemoAndEnvironment_data() {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("virtualScale");   // VARNEX_VIRTUAL; "" = not set
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<double>("scale");
        QTest::newRow("plain start: the serial port") << false << QString() << false << 1.0;
        QTest::newRow("--demo") << true << QString() << true << kDemoTimeScale;
        QTest::newRow("--demo wins over the environment") << true << QStringLiteral("200") << true << kDemoTimeScale;
        QTest::newRow("VARNEX_VIRTUAL alone") << false << QStringLiteral("200") << true << 200.0;
        QTest::newRow("VARNEX_VIRTUAL not a number") << false << QStringLiteral("fast") << false << 1.0;
    }
    // Guards against a virtual controller shown without the demo's mark
    // (the user would take it for the controller on the cable), a serial
    // port shown as a demo, or --demo ending on a serial port.
    void programLineFollowsDemoAndEnvironment() {
        QFETCH(bool, demo);
        QFETCH(QString, virtualScale);
        QFETCH(bool, isVirtual);
        QFETCH(double, scale);
        if (virtualScale.isEmpty())
            ::unsetenv("VARNEX_VIRTUAL");
        else
            ::setenv("VARNEX_VIRTUAL", virtualScale.toLatin1().constData(), 1);
        ShellOptions options;
        std::string error;
        const std::unique_ptr<CControllerLine> line = OpenProgramLine(demo, options, &error);
        ::unsetenv("VARNEX_VIRTUAL");
        QVERIFY2(line != nullptr, error.c_str());
        QCOMPARE(line->IsVirtual(), isVirtual);
        QCOMPARE(line->TimeScale(), scale);
        QCOMPARE(options.demo, isVirtual);
        QCOMPARE(bool(options.portEnumerator), isVirtual);
    }

    // Guards against a time scale at which the demo's logging run (AT at
    // 150, settling at 150, step to 200 on the demo's oven) keeps the user
    // waiting for many minutes or flies past in seconds.
    void demoLoggingRunTakesAboutAMinute() {
        LineOptions options = DemoLineOptions();
        options.timeScale = 1.0;
        options.virtualTimeStartMs = 1714554000000;   // the same oven, stepped in virtual time
        std::unique_ptr<CControllerLine> stepped = CControllerLine::Open(options);
        QVERIFY(stepped != nullptr);
        CSettingData& s = *GetSettingData();
        s.SetWorkFolder(m_Env->Path(QStringLiteral("work")).toStdString());
        QVERIFY(QDir().mkpath(QString::fromStdString(s.GetWorkFolder())));
        s.SetProjectPrefix("Demo");
        QVERIFY(s.SetLogInterval(1));
        s.SetATDataFlg(true);
        s.SetSP_AT(150.0);
        s.SetSP_Start(150.0);
        s.SetSP_Rising(200.0);
        s.SetStopControl(true);
        CLoggingSession session(*stepped->SteppedClock(), stepped->ServiceFactory());
        const std::int64_t start = stepped->Clock().NowMs();
        const LoggingRunResult result = session.Run();
        QCOMPARE(int(result.end), int(LoggingRunResult::kCompleted));
        const double wallSeconds = double(stepped->Clock().NowMs() - start) / 1000.0 / kDemoTimeScale;
        QVERIFY2(wallSeconds >= 30.0 && wallSeconds <= 100.0, qPrintable(QString::number(wallSeconds)));
    }

    // Guards against a demo window that looks like the real program (the
    // user would believe a controller is connected), against the mark being
    // lost when the project changes or the language is another, and against
    // the mark reaching the real program.
    void titleSaysItIsADemo() {
        m_Window = MakeWindow(true);
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator（デモ：仮想温度調節器）"));
        m_Window->OnNew();
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator - PJ1（デモ：仮想温度調節器）"));
        QVERIFY(LoadLanguageTable(VARNEX_SOURCE_DIR "/resources/lang/LanguageEN.txt"));
        m_Window->RetranslateUi();
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator - PJ1 (demo: virtual controller)"));
        m_Window->Session().Close();
        m_Window.reset();
        UseBuiltinLanguage();
        m_Window = MakeWindow(false);
        QCOMPARE(m_Window->windowTitle(), QStringLiteral("Halvane Simulator"));
    }

    // Guards against the demo's port dialog offering the machine's serial
    // ports (choosing one would change nothing) or proposing no port.
    void portDialogProposesTheVirtualController() {
        ShellOptions used;
        m_Window = MakeWindow(true, &used);
        const int number = PortRegistry().NumberOf(kDemoPortName);
        QCOMPARE(GetSettingData()->GetComPort(), number);
        QVERIFY(used.portEnumerator);
        CPortSettingsDlg dialog(used.portEnumerator(), m_Window.get());
        QCOMPARE(dialog.PortList()->count(), 1);
        QCOMPARE(dialog.PortList()->currentIndex(), 0);
        QCOMPARE(dialog.PortNumbers(), std::vector<int>{number});
        QVERIFY2(dialog.PortList()->currentText().contains(QString::fromStdString(m_Line->Description())),
                 qPrintable(dialog.PortList()->currentText()));
        QVERIFY(dialog.OkButton()->isEnabled());
    }

    // Guards against the demo's settings page reading another controller
    // than the virtual one (or none): the read fills the page with the
    // virtual controller's values.
    void settingsPageReadsTheVirtualController() {
        m_Line->Virtual()->SetVariable(q7r::kP, 62);
        m_Line->Virtual()->SetVariable(q7r::kI, 88);
        m_Window = MakeWindow(true);
        auto* page = qobject_cast<CSettingsDlg*>(m_Window->PageAt(project::kPageSettings));
        QVERIFY(page != nullptr);
        m_Ui->answers = {project::kAnswerOk};
        page->ReadButton()->click();
        QCOMPARE(m_Ui->Texts().size(), size_t(1));   // the question before the read, no error after it
        QCOMPARE(page->ModelField()->text(), QString::fromLatin1(emu::kDefaultModel));
        QCOMPARE(page->Edit(SettingsField::P)->text(), QStringLiteral("6.2"));
        QCOMPARE(page->Edit(SettingsField::I)->text(), QStringLiteral("88"));
        QVERIFY(m_Line->InProcess()->connects > 0);
        QCOMPARE(m_Line->InProcess()->openPorts, 0);
    }
};

QTEST_MAIN(DemoModeTest)
#include "DemoModeTest.moc"
