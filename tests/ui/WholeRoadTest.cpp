// The whole road of one tuning job through the program's own window and
// pages, as a user takes it in the demo: New, read the settings from the
// virtual controller and complete them, log (AT, settling, step), create the
// model, simulate, record, AT, write the PID to the controller, save the
// project, close, start again with the project and land on the simulation
// page with the same figures. The virtual controller runs in-process on a
// scaled clock; every step goes through the pages' buttons and the scripted
// message boxes and file dialogs.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <memory>
#include <optional>

#include "comm/Q7RCommandText.h"
#include "comm/line/ControllerLine.h"
#include "files/FileCSV.h"
#include "resources/StringTable.h"
#include "tests/ui/UiFixture.h"
#include "ui/app/DemoMode.h"
#include "ui/app/DesktopPages.h"
#include "ui/pages/CreateModelDlg.h"
#include "ui/pages/LoggingDlg.h"
#include "ui/pages/PIDSimulationDlg.h"
#include "ui/pages/SettingsDlg.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/VarnexDlg.h"

using namespace varnex;
using namespace varnex::ui;
using varnex::pages::CPIDSimulationDlg;
using varnex::pages::SimSlider;

namespace {

// The experiment 1000 times faster than real time: the logging run of the
// default oven (more than an hour) takes a few seconds.
constexpr double kScale = 1000.0;
constexpr int kStepTimeoutMs = 120000;

// What the simulation page shows: every figure and PID of its three columns.
QStringList SimulationFigures(const CPIDSimulationDlg& page) {
    QStringList texts;
    for (int column = 0; column < 3; ++column) {
        for (int row = CPIDSimulationDlg::kSettling; row <= CPIDSimulationDlg::kChgSPTime; ++row)
            texts << page.ResultEdit(row, column)->text();
        for (SimSlider s : {SimSlider::kP, SimSlider::kI, SimSlider::kD, SimSlider::kAlpha})
            texts << page.PidEdit(s, column)->text();
    }
    return texts;
}

// Types `text` into a number field and leaves it with Tab, as a user does.
void Type(CNumberEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

}  // namespace

class WholeRoadTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;
    std::unique_ptr<CControllerLine> m_Line;
    CScriptedShellUi m_Ui;
    std::unique_ptr<CVarnexDlg> m_Window;

    // The program's window on the line, as main() makes it for the demo,
    // with `project` opened at start ("" for none).
    void StartProgram(const std::string& project) {
        ShellOptions options;
        options.commandLinePath = project;
        options.pages = MakeDesktopPages(*m_Line);
        options.openDocument = [](const QString&) { return false; };
        UseDemoLine(options, *m_Line);
        m_Window = std::make_unique<CVarnexDlg>(m_Ui, std::move(options));
        m_Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_Window.get()));
    }
    // Closes the window as the user does and ends the program: the store
    // objects go, as at the program's end.
    void CloseProgram() {
        QVERIFY(m_Window->close());
        m_Window.reset();
        DeleteProjectData();
        DeleteSettingData();
        tuning::GetPageGate().Reset();
    }
    template <typename Page>
    Page* PageOn(int index) {
        if (!QTest::qWaitFor([&] { return m_Window->CurrentPage() == index; }, kStepTimeoutMs)) return nullptr;
        return qobject_cast<Page*>(m_Window->PageAt(index));
    }
    void Trigger(int command) {
        QAction* action = m_Window->Action(command);
        QVERIFY(action != nullptr && action->isEnabled());
        action->trigger();
        // The user's next click comes after the window has handled what the
        // command posted (New tells the settings page queued).
        QTest::qWait(0);
    }

private slots:
    void init() {
        m_Env = std::make_unique<CTestEnvironment>();
        LineOptions options = DemoLineOptions();
        options.timeScale = kScale;
        std::string error;
        m_Line = CControllerLine::Open(options, &error);
        QVERIFY2(m_Line != nullptr, error.c_str());
    }
    void cleanup() {
        if (m_Window) m_Window->Session().Close();
        m_Window.reset();
        m_Line.reset();
        m_Env.reset();
    }

    // Guards against any step of the road that does not lead to the next
    // through the pages (a page that does not open, a log, model or run that
    // does not arrive), a PID that never reaches the controller, a project
    // that does not keep what the pages showed, and a controller left
    // running or with write enable other than it was found.
    void wholeRoadFromSettingsToAReopenedProject() {
        emu::CVirtualController& controller = *m_Line->Virtual();
        const bool writeEnableFound = controller.Snapshot().writeEnabled;
        StartProgram("");
        Trigger(shell::ids::kCmdNew);
        QCOMPARE(m_Window->Session().GetState(), project::kStateNew);

        // Settings: read from the controller, complete.
        auto* settings = PageOn<CSettingsDlg>(project::kPageSettings);
        QVERIFY(settings != nullptr);
        m_Ui.answers = {project::kAnswerOk};   // "read the settings?"
        settings->ReadButton()->click();
        QCOMPARE(m_Ui.Texts(), std::vector<std::string>{LoadString(13002)});
        QCOMPARE(settings->ModelField()->text(), QString::fromLatin1(emu::kDefaultModel));
        settings->CompleteButton()->click();

        // Logging: AT at 150, settling at 150, step to 200; the run ends by itself.
        auto* logging = PageOn<CLoggingDlg>(project::kPageLogging);
        QVERIFY(logging != nullptr);
        if (!logging->AtBox()->isChecked()) logging->AtBox()->click();
        Type(logging->SpAtEdit(), QStringLiteral("150"));
        Type(logging->SpStartEdit(), QStringLiteral("150"));
        Type(logging->SpRisingEdit(), QStringLiteral("200"));
        QSignalSpy ended(logging, &CLoggingDlg::runEnded);
        m_Ui.answers = {project::kAnswerOk};   // "start the run?"
        logging->StartButton()->click();
        QVERIFY(ended.wait(kStepTimeoutMs));
        QCOMPARE(logging->LastPhase(), 5);
        QVERIFY(!m_Window->Gate().Locked());
        const CSettingData& s = *GetSettingData();
        for (const char* log : {"Log_AT.csv", "Log_data.csv"})
            QVERIFY2(QFile::exists(QString::fromStdString(
                         MakeProjectFilePath(s.GetWorkFolder(), s.GetProjectPrefix(), log))),
                     log);
        QVERIFY(logging->ModelButton()->isEnabled());
        logging->ModelButton()->click();

        // Model: create it from the step response, go on.
        auto* model = PageOn<CCreateModelDlg>(project::kPageModel);
        QVERIFY(model != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return model->CreateButton()->isEnabled(); }, kStepTimeoutMs));
        model->CreateButton()->click();
        QVERIFY(model->SimulationButton()->isEnabled());
        model->SimulationButton()->click();

        // Simulation: the base run on arrival, record it, AT, write.
        auto* simulation = PageOn<CPIDSimulationDlg>(project::kPageSimulation);
        QVERIFY(simulation != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return simulation->Step().Ready(); }, kStepTimeoutMs));
        QVERIFY(simulation->ResultEdit(CPIDSimulationDlg::kSettling, CPIDSimulationDlg::kBase)->text() != QString());
        simulation->RecordButton()->click();
        QSignalSpy runs(simulation, &CPIDSimulationDlg::runFinished);
        simulation->AtButton()->click();
        QVERIFY(runs.count() == 1 || runs.wait(kStepTimeoutMs));
        QVERIFY(runs.last().at(0).toBool());
        const QString p = simulation->PidEdit(SimSlider::kP, CPIDSimulationDlg::kCurrent)->text();
        const QString i = simulation->PidEdit(SimSlider::kI, CPIDSimulationDlg::kCurrent)->text();
        QVERIFY(p != simulation->PidEdit(SimSlider::kP, CPIDSimulationDlg::kBase)->text());
        QVERIFY(simulation->WriteButton()->isEnabled());
        m_Ui.answers = {project::kAnswerOk};   // "write the settings?"
        simulation->WriteButton()->click();
        QCOMPARE(controller.Variable(q7r::kP), std::optional<std::int32_t>(qRound(p.toDouble() * 10)));
        QCOMPARE(controller.Variable(q7r::kI), std::optional<std::int32_t>(i.toInt()));
        const QStringList figures = SimulationFigures(*simulation);

        // Save as Oven.tcs, close.
        const QString path = m_Env->Path(QStringLiteral("Oven.tcs"));
        m_Ui.saveAsPath = path.toStdString();
        Trigger(shell::ids::kCmdSaveAs);
        QVERIFY(QFile::exists(path));
        QCOMPARE(m_Window->Session().GetState(), project::kStateSaved);
        const size_t messages = m_Ui.shown.size();
        CloseProgram();
        QCOMPARE(m_Ui.shown.size(), messages);   // saved: closing asks nothing

        // Start again with the project: the simulation page, the same figures.
        StartProgram(path.toStdString());
        QCOMPARE(m_Window->Session().GetState(), project::kStateSaved);
        auto* reopened = PageOn<CPIDSimulationDlg>(project::kPageSimulation);
        QVERIFY(reopened != nullptr);
        QCOMPARE(m_Window->Gate().HighestPage(), project::kPageSimulation);
        QCOMPARE(SimulationFigures(*reopened), figures);
        QVERIFY(m_Window->windowTitle().contains(QStringLiteral("Oven")));

        // The controller as the road leaves it: stopped, no AT, write enable as found.
        const emu::ControllerSnapshot end = controller.Snapshot();
        QVERIFY(!end.running);
        QVERIFY(!end.atRunning);
        QCOMPARE(end.writeEnabled, writeEnableFound);
        QCOMPARE(m_Line->InProcess()->openPorts, 0);
        // Every message shown was a question answered on the road.
        for (const ShownMessage& m : m_Ui.shown) QVERIFY2(m.icon == shell::MessageIcon::Question, m.text.c_str());
    }
};

QTEST_MAIN(WholeRoadTest)
#include "WholeRoadTest.moc"
