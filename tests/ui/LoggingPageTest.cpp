// The logging page in the main window, offscreen, against the virtual
// controller in-process on a scaled clock: the idle-state rules, whole runs
// (with and without AT), STOP and SKIP, the page lock, failed starts, the
// log file display (a foreign logger's file, a broken file), the graph
// settings and the model-creation button.

#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "comm/emulator/InProcessPort.h"
#include "comm/line/ControllerLine.h"
#include "comm/emulator/VirtualController.h"
#include "files/FileCSV.h"
#include "files/SeriesFiles.h"
#include "platform/Clock.h"
#include "tests/logging/FaultyFileSystem.h"
#include "ui/shell/MessageArea.h"
#include "tests/ui/UiFixture.h"
#include "ui/controls/LoggingChartPanel.h"
#include "ui/controls/StaticEx.h"
#include "ui/pages/LoggingDlg.h"
#include "ui/pages/LoggingGraphSettingDlg.h"
#include "ui/pages/LoggingPageRules.h"
#include "ui/shell/PageTabBar.h"
#include "ui/shell/VarnexDlg.h"

using namespace varnex;
using namespace varnex::ui;

namespace {

// The experiment runs this many times faster than real time.
constexpr double kScale = 1000.0;
constexpr int kRunTimeoutMs = 60000;

// Faults a test switches on while a run goes on (from any thread).
struct LineFaults {
    std::atomic<bool> cut{false};       // the cable is pulled: requests are lost, nothing is answered
    std::atomic<int> dropSamples{0};    // sample reads left unanswered, counted down
};

// A port to the virtual controller with the faults above.
class CFaultyPort : public ISerialPort {
public:
    CFaultyPort(emu::InProcessLine& line, LineFaults& faults) : m_Port(line), m_Faults(faults) {}
    int Connect() override { return m_Port.Connect(); }
    int Disconnect() override { return m_Port.Disconnect(); }
    bool IsOpen() const override { return m_Port.IsOpen(); }
    int Read(std::string& chunk, int& count) override { return m_Port.Read(chunk, count); }
    bool Write(const std::string& frame) override {
        if (m_Faults.cut.load()) return true;
        if (frame.find(emu::CInProcessPort::kSampleRead) != std::string::npos) {
            int left = m_Faults.dropSamples.load();
            while (left > 0 && !m_Faults.dropSamples.compare_exchange_weak(left, left - 1)) {
            }
            if (left > 0) return true;
        }
        return m_Port.Write(frame);
    }

private:
    emu::CInProcessPort m_Port;
    LineFaults& m_Faults;
};

// The program's line to the virtual controller (in-process, on a scaled
// clock), and the same controller behind a port with faults a test switches
// on while a run goes on.
struct VirtualLine {
    std::unique_ptr<CControllerLine> line = [] {
        LineOptions options;
        options.kind = LineOptions::Kind::kVirtualController;
        options.timeScale = kScale;
        return CControllerLine::Open(options);
    }();
    emu::CVirtualController& controller = *line->Virtual();
    emu::InProcessLine& inProcess = *line->InProcess();
    LineFaults faults;
    bool faulty = false;   // the page gets the faulty port
    int portChoice = 0;    // what choosing the port answers on the faulty port

    LoggingLine Line() {
        if (!faulty) return LoggingLineOf(*line);
        const PortFactory ports = [this] { return std::unique_ptr<ISerialPort>(new CFaultyPort(inProcess, faults)); };
        IClock& clock = line->Clock();
        return {&clock, [ports, &clock] { return std::make_unique<CComService>(ports, clock); },
                [this] { return portChoice; }};
    }
};

bool HasLine(const CMessageArea& area, const std::string& text) {
    for (const std::string& line : area.Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::vector<std::string> DataLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    std::getline(in, line);   // header
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// SP, PV and MV of a log line, as written.
std::string LoggedValues(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    const size_t second = line.find(',', line.find(',') + 1);
    return second == std::string::npos ? std::string() : line.substr(second);
}

// Calendar seconds of a log line's date and time (the fraction dropped).
std::int64_t LoggedSeconds(const std::string& line) {
    std::tm local{};
    local.tm_isdst = -1;
    if (std::sscanf(line.c_str(), "%d/%d/%d,%d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                    &local.tm_min, &local.tm_sec) != 6)
        return -1;
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

// Whether a log line is display entry `i`: the values as the log writer
// writes them and the same second (both come from one clock reading).
bool SameSample(const std::string& line, const DisplaySeriesData& d, size_t i) {
    const std::string values = LoggedValues(CLog_AT::DataLine("d", "t", d.pv[i], d.mv[i], d.sp[i]));
    return LoggedValues(line) == values && LoggedSeconds(line) == d.time[i];
}

bool Highlighted(CStaticEx* label) { return label->BackgroundColor() == QColor(255, 255, 0); }

// Index of the highlighted phase label, -1 for none.
int HighlightedLabel(CLoggingDlg& page) {
    for (int i = 0; i < 4; ++i)
        if (Highlighted(page.PhaseLabel(i))) return i;
    return -1;
}

}  // namespace

class LoggingPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;
    std::unique_ptr<VirtualLine> m_Line;
    CScriptedShellUi m_Ui;
    std::unique_ptr<CVarnexDlg> m_Window;

    // A controller known from the settings page, the set points of a short
    // experiment on the virtual oven.
    static void ControllerKnown(bool at) {
        CSettingData& s = *GetSettingData();
        s.SetTC_Type(emu::kDefaultModel);
        QVERIFY(s.SetSensor_Type(5));
        QVERIFY(s.SetTemp_Unit(0));
        s.SetProjectPrefix("PJ1");
        s.SetATDataFlg(at);
        s.SetSP_AT(100.0);
        s.SetSP_Start(100.0);
        s.SetSP_Rising(150.0);
        s.SetStopControl(true);
    }

    CLoggingDlg* OpenPage() {
        m_Window->Gate().RaiseHighestPage(project::kPageLogging);
        m_Window->SwitchPage(project::kPageSettings, project::kPageLogging, project::kActivatePageRequest);
        return qobject_cast<CLoggingDlg*>(m_Window->PageAt(project::kPageLogging));
    }

    std::string WorkFile(const char* name) const {
        const CSettingData& s = *GetSettingData();
        return MakeProjectFilePath(s.GetWorkFolder(), s.GetProjectPrefix(), name);
    }

    // START answered with OK; true once the run has ended.
    bool RunToEnd(CLoggingDlg& page) {
        QSignalSpy ended(&page, &CLoggingDlg::runEnded);
        m_Ui.answers.push_back(project::kAnswerOk);   // 18003
        page.StartButton()->click();
        return ended.wait(kRunTimeoutMs);
    }

    // Waits until the page has shown `phase`.
    static bool WaitForPhase(CLoggingDlg& page, int phase) {
        return QTest::qWaitFor([&] { return page.LastPhase() == phase; }, kRunTimeoutMs);
    }

    void ExpectControllerSafe(bool stopped) {
        const emu::ControllerSnapshot s = m_Line->controller.Snapshot();
        QCOMPARE(s.running, !stopped);
        QVERIFY(!s.atRunning);
        QVERIFY(!s.writeEnabled);   // as found before the run
        QCOMPARE(m_Line->inProcess.openPorts, 0);
    }

    void ExpectUnlocked(CLoggingDlg& page) {
        QVERIFY(!m_Window->Gate().Locked());
        QVERIFY(m_Window->menuBar()->isEnabled());
        QVERIFY(m_Window->CloseBoxEnabled());
        QCOMPARE(page.State(), CLoggingDlg::RunState::kIdle);
        QVERIFY(!page.TimerActive());
        QVERIFY(page.StartButton()->isEnabled());
        QVERIFY(!page.StopButton()->isEnabled());
        QVERIFY(!page.SkipButton()->isEnabled());
    }

private slots:
    void init() {
        m_Env = std::make_unique<CTestEnvironment>();
        m_Line = std::make_unique<VirtualLine>();
        m_Ui = CScriptedShellUi();
        ShellOptions options;
        options.pages.Set(project::kPageLogging, [this](CPageHost& host, QWidget* parent) {
            return new CLoggingDlg(host, m_Line->Line(), parent);
        });
        m_Window = std::make_unique<CVarnexDlg>(m_Ui, std::move(options));
        m_Window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_Window.get()));
    }
    void cleanup() {
        m_Window.reset();
        m_Line.reset();
        m_Env.reset();
    }

    // Guards against run inputs offered without a controller, Browse offered
    // with one, and START enabled with SP_Rising 0 or not after typing one.
    void idleStateFollowsTheController() {
        CLoggingDlg* page = OpenPage();
        QVERIFY(page);
        QVERIFY(page->BrowseButton()->isEnabled());
        QVERIFY(!page->StartButton()->isEnabled());
        QVERIFY(!page->AtBox()->isEnabled());
        QVERIFY(!page->SpRisingEdit()->isEnabled());
        QVERIFY(!page->ModelButton()->isEnabled());

        ControllerKnown(true);
        GetSettingData()->SetSP_Rising(0.0);
        m_Window->SwitchPage(project::kPageLogging, project::kPageLogging, project::kActivateTabClicked);
        QVERIFY(!page->BrowseButton()->isEnabled());
        QVERIFY(!page->StartButton()->isEnabled());
        QVERIFY(page->SpRisingEdit()->isEnabled());
        QVERIFY(page->SpAtEdit()->isEnabled());
        QCOMPARE(page->SpRisingEdit()->text(), QStringLiteral("0"));

        page->SpRisingEdit()->setFocus();
        page->SpRisingEdit()->setText(QStringLiteral("150.7"));
        QTest::keyClick(page->SpRisingEdit(), Qt::Key_Return);
        QCOMPARE(page->SpRisingEdit()->text(), QStringLiteral("150"));   // whole degrees for input type 5
        QCOMPARE(GetSettingData()->GetSP_Rising(), 150.0);
        QVERIFY(page->StartButton()->isEnabled());
        QVERIFY(GetSettingData()->GetModified());
        QVERIFY(!page->SpRisingEdit()->hasFocus());   // Enter moved on

        page->SpStartEdit()->setFocus();
        page->SpStartEdit()->setText(QStringLiteral("1400"));   // above 1300 degC
        page->StopControlBox()->setFocus();
        QCOMPARE(page->SpStartEdit()->text(), QStringLiteral("100"));
        QCOMPARE(GetSettingData()->GetSP_Start(), 100.0);

        page->AtBox()->click();
        QVERIFY(!GetSettingData()->GetATDataFlg());
        QVERIFY(!page->SpAtEdit()->isEnabled());
        page->AtBox()->click();
        QVERIFY(page->SpAtEdit()->isEnabled());
    }

    // Guards against a whole run that loses a phase, leaves a log
    // incomplete, keeps the lock, or leaves the oven heating and AT running.
    void wholeRunWithAt() {
        ControllerKnown(true);
        CLoggingDlg* page = OpenPage();
        QVERIFY(page->StartButton()->isEnabled());
        QList<int> phases;
        QList<int> labels;
        QList<bool> lockedDuring;
        connect(&page->Run(), &CLoggingRun::phaseChanged, this, [&](int phase) {
            phases << phase;
            labels << HighlightedLabel(*page);
            lockedDuring << m_Window->Gate().Locked();
        }, Qt::QueuedConnection);
        QVERIFY(RunToEnd(*page));

        QCOMPARE(phases, (QList<int>{0, 1, 2, 3, 5}));
        QCOMPARE(labels, (QList<int>{-1, 0, 1, 2, 3}));
        QCOMPARE(lockedDuring, (QList<bool>{true, true, true, true, true}));
        QCOMPARE(m_Ui.Texts().front(), varnex::LoadString(18003));
        QCOMPARE(m_Ui.shown.size(), size_t(1));
        QVERIFY(page->ModelButton()->isEnabled());
        QCOMPARE(HighlightedLabel(*page), int(logpage::kLabelEnd));
        ExpectUnlocked(*page);
        ExpectControllerSafe(true);
        QCOMPARE(m_Line->controller.Snapshot().atCompleted, 1);

        const std::vector<std::string> at = DataLines(WorkFile("Log_AT.csv"));
        const std::vector<std::string> data = DataLines(WorkFile("Log_data.csv"));
        QVERIFY(at.size() > 10);
        QVERIFY(data.size() > 10);
        // Every sample of the two phases is in its log, in order: the AT log
        // holds the run's first samples, the data log a later unbroken
        // stretch of them (settling samples before it; samples taken after
        // the end while the stop was on its way after it).
        page->Run().Display().Read([&](const DisplaySeriesData& d) {
            QVERIFY(d.Count() > at.size() + data.size());
            for (size_t i = 0; i < at.size(); ++i) QVERIFY2(SameSample(at[i], d, i), at[i].c_str());
            const auto dataFrom = [&](size_t first) {
                for (size_t i = 0; i < data.size(); ++i)
                    if (!SameSample(data[i], d, first + i)) return false;
                return true;
            };
            size_t first = at.size() + 1;
            while (first + data.size() <= d.Count() && !dataFrom(first)) ++first;
            QVERIFY(first + data.size() <= d.Count());
        });
        QVERIFY(at.back().substr(0, 22) < data.front().substr(0, 22));
        QVERIFY(GetSettingData()->GetModified());
    }

    // Guards against STOP that leaves the oven running or AT going, skips
    // the question, or still ends the run when the question was cancelled.
    void stopMidRunLeavesTheControllerSafe() {
        ControllerKnown(true);
        CLoggingDlg* page = OpenPage();
        m_Ui.answers.push_back(project::kAnswerOk);   // 18003
        page->StartButton()->click();
        QVERIFY(WaitForPhase(*page, LOGGING_PHASE_AT));
        QVERIFY(m_Line->controller.Snapshot().atRunning);

        m_Ui.answers.push_back(project::kAnswerCancel);   // 18004: go on
        page->StopButton()->click();
        QCOMPARE(m_Ui.Texts().back(), varnex::LoadString(18004));
        QTest::qWait(50);
        QCOMPARE(page->State(), CLoggingDlg::RunState::kRunning);
        QVERIFY(m_Window->Gate().Locked());

        QSignalSpy ended(page, &CLoggingDlg::runEnded);
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StopButton()->click();
        QVERIFY(ended.wait(kRunTimeoutMs));
        ExpectUnlocked(*page);
        ExpectControllerSafe(true);
        QVERIFY(!page->ModelButton()->isEnabled());   // the run never reached its end phases

        // STOP with no run does nothing.
        const size_t asked = m_Ui.shown.size();
        page->OnStop();
        QCOMPARE(m_Ui.shown.size(), asked);
    }

    // Guards against a STOP in the rising phase that loses phase 4 or the
    // data log's last records.
    void stopDuringRisingEndsWithPhaseFour() {
        ControllerKnown(false);
        CLoggingDlg* page = OpenPage();
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StartButton()->click();
        QVERIFY(WaitForPhase(*page, LOGGING_PHASE_RISING));
        // The sample that ends settling still belongs to settling: a STOP
        // before the first rising sample would leave the data log empty by
        // design, so the stop waits for that sample to reach the file.
        QVERIFY(QTest::qWaitFor([&] { return !DataLines(WorkFile("Log_data.csv")).empty(); }, kRunTimeoutMs));
        QSignalSpy ended(page, &CLoggingDlg::runEnded);
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StopButton()->click();
        QVERIFY(ended.wait(kRunTimeoutMs));
        QCOMPARE(page->LastPhase(), int(LOGGING_PHASE_STOP));
        QVERIFY(page->ModelButton()->isEnabled());
        QVERIFY(!DataLines(WorkFile("Log_data.csv")).empty());
        QVERIFY(!QFile::exists(QString::fromStdString(WorkFile("Log_AT.csv"))));
        ExpectUnlocked(*page);
        ExpectControllerSafe(true);
    }

    // Guards against SKIP that is lost, offered outside the settling phase,
    // or left enabled after use.
    void skipEndsSettling() {
        ControllerKnown(false);
        CLoggingDlg* page = OpenPage();
        m_Ui.answers.push_back(project::kAnswerOk);
        QVERIFY(!page->SkipButton()->isEnabled());
        page->StartButton()->click();
        QVERIFY(WaitForPhase(*page, LOGGING_PHASE_START));
        QVERIFY(page->SkipButton()->isEnabled());
        page->SkipButton()->click();
        QVERIFY(!page->SkipButton()->isEnabled());
        QVERIFY(WaitForPhase(*page, LOGGING_PHASE_RISING));
        QVERIFY(!page->SkipButton()->isEnabled());
        QSignalSpy ended(page, &CLoggingDlg::runEnded);
        QVERIFY(ended.wait(kRunTimeoutMs));
        QCOMPARE(page->LastPhase(), int(LOGGING_PHASE_EXIT));
        ExpectControllerSafe(true);
    }

    // Guards against samples repeated from a failed read that the page
    // passes off as measured, and a notice for every such sample.
    void samplesNotMeasuredAreNoticed() {
        ControllerKnown(false);
        m_Line->faulty = true;
        CLoggingDlg* page = OpenPage();
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StartButton()->click();
        QVERIFY(WaitForPhase(*page, LOGGING_PHASE_START));
        m_Line->faults.dropSamples.store(3);
        QTRY_VERIFY_WITH_TIMEOUT(page->Messages()->Lines().size() >= 2, kRunTimeoutMs);
        QSignalSpy ended(page, &CLoggingDlg::runEnded);
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StopButton()->click();
        QVERIFY(ended.wait(kRunTimeoutMs));
        const std::vector<std::string>& lines = page->Messages()->Lines();
        QVERIFY(HasLine(*page->Messages(), "温度調節器から応答がありません。前回の値を繰り返しています。"));
        QVERIFY(HasLine(*page->Messages(), "温度調節器の応答が戻りました。"));
        QCOMPARE(lines.back(), std::string("3 件のデータは測定値ではなく、前回の値の繰り返しです。"));
        QVERIFY(HasLine(*page->Messages(), "温度調節器: STOP 確認済み、AT解除 不要（AT停止中）"));
        ExpectControllerSafe(true);
    }

    // Guards against a controller that stops answering mid-run leaving the
    // page locked or the run ending without saying why.
    void silentControllerEndsTheRunWithItsReason() {
        ControllerKnown(false);
        m_Line->faulty = true;
        CLoggingDlg* page = OpenPage();
        // The cable goes back in the moment the run gives up, so the stop
        // can leave the controller safe.
        connect(&page->Run(), &CLoggingRun::errorReported, &page->Run(), [this] { m_Line->faults.cut.store(false); },
                Qt::DirectConnection);
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StartButton()->click();
        QVERIFY(WaitForPhase(*page, LOGGING_PHASE_START));
        QSignalSpy ended(page, &CLoggingDlg::runEnded);
        m_Line->faults.cut.store(true);
        QVERIFY(ended.wait(kRunTimeoutMs));
        QCOMPARE(m_Ui.shown.back().text, varnex::LoadString(18005));
        QVERIFY(m_Ui.shown.back().icon == shell::MessageIcon::Warning);
        QVERIFY(HasLine(*page->Messages(), "温度調節器: STOP 確認済み"));
        ExpectUnlocked(*page);
        ExpectControllerSafe(true);
    }

    // Guards against a full disk that is told only at the end, stops the
    // run, or loses the records it could not write.
    void unwritableLogIsToldAtOnceAndNothingIsLost() {
        ControllerKnown(true);
        CLoggingDlg* page = OpenPage();
        const QString spare = m_Env->Path(QStringLiteral("spare"));
        QDir().mkpath(spare);
        test::CFaultyFileSystem fs(spare.toStdString());
        fs.SetFull({GetSettingData()->GetWorkFolder()});
        page->Run().SetLogFileSystem(fs);
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StartButton()->click();
        const std::string atLog = WorkFile("Log_AT.csv");
        const std::string failed = logpage::FillArguments(varnex::LoadString(18012), {atLog, "No space left on device"});
        QVERIFY(QTest::qWaitFor([&] { return m_Ui.shown.size() >= 2; }, kRunTimeoutMs));
        QCOMPARE(m_Ui.shown[1].text, failed);
        QVERIFY(page->State() != CLoggingDlg::RunState::kIdle);   // the run goes on
        QSignalSpy ended(page, &CLoggingDlg::runEnded);
        m_Ui.answers.push_back(project::kAnswerOk);   // 18004
        page->StopButton()->click();
        QVERIFY(ended.wait(kRunTimeoutMs));
        const std::string& saved = m_Ui.shown.back().text;
        QVERIFY(saved.find("に保存しました。") != std::string::npos);
        QVERIFY(saved.find(spare.toStdString()) != std::string::npos);
        ExpectUnlocked(*page);
        ExpectControllerSafe(true);
    }

    // Guards against a run whose lock lets the user change pages, use the
    // menu or close the window.
    void lockHoldsDuringTheRun() {
        ControllerKnown(true);
        CLoggingDlg* page = OpenPage();
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StartButton()->click();
        QVERIFY(m_Window->Gate().Locked());
        QVERIFY(!m_Window->menuBar()->isEnabled());
        QVERIFY(!m_Window->CloseBoxEnabled());
        QVERIFY(!page->StartButton()->isEnabled());
        QVERIFY(!page->SpRisingEdit()->isEnabled());
        QVERIFY(!page->AtBox()->isEnabled());
        m_Window->TabBar()->setCurrentIndex(project::kPageSettings);
        QCOMPARE(m_Window->CurrentPage(), int(project::kPageLogging));
        QVERIFY(!m_Window->close());
        QVERIFY(WaitForPhase(*page, LOGGING_PHASE_AT));
        QVERIFY(page->TimerActive());
        QSignalSpy ended(page, &CLoggingDlg::runEnded);
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StopButton()->click();
        QVERIFY(ended.wait(kRunTimeoutMs));
        ExpectUnlocked(*page);
        m_Window->TabBar()->setCurrentIndex(project::kPageSettings);
        QCOMPARE(m_Window->CurrentPage(), int(project::kPageSettings));
    }

    // Guards against a page that goes away with its run (the program ends)
    // and leaves the oven heating or AT running.
    void pageDestroyedDuringARunLeavesTheControllerSafe() {
        ControllerKnown(true);
        CLoggingDlg* page = OpenPage();
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StartButton()->click();
        QVERIFY(WaitForPhase(*page, LOGGING_PHASE_AT));
        QVERIFY(m_Line->controller.Snapshot().atRunning);
        m_Window.reset();
        ExpectControllerSafe(true);
    }

    void failedStartShowsItsMessage_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("tcType");
        QTest::addColumn<int>("portChoice");
        QTest::addColumn<int>("message");
        const QString ours = QString::fromLatin1(emu::kDefaultModel);
        QTest::newRow("another model than the one set") << QStringLiteral("Q7VR-P12000-001") << ours << 0 << 18001;
        QTest::newRow("a family without commands") << QStringLiteral("K9VX-P12000-000")
                                                   << QStringLiteral("K9VX-P12000-000") << 0 << 13006;
        QTest::newRow("no port") << ours << ours << -2 << 13000;
    }
    // Guards against a failed start that shows the wrong message, keeps the
    // lock or leaves the controller changed.
    void failedStartShowsItsMessage() {
        QFETCH(QString, model);
        QFETCH(QString, tcType);
        QFETCH(int, portChoice);
        QFETCH(int, message);
        ControllerKnown(true);
        GetSettingData()->SetTC_Type(tcType.toStdString());
        m_Line->controller.SetModel(model.toStdString());
        m_Line->faulty = true;
        m_Line->portChoice = portChoice;
        CLoggingDlg* page = OpenPage();
        QVERIFY(RunToEnd(*page));
        QCOMPARE(m_Ui.shown.size(), size_t(2));
        QCOMPARE(m_Ui.Texts().back(), varnex::LoadString(message));
        ExpectUnlocked(*page);
        const emu::ControllerSnapshot s = m_Line->controller.Snapshot();
        QVERIFY(!s.atRunning);
        QVERIFY(!s.writeEnabled);
        QVERIFY(!page->ModelButton()->isEnabled());
    }

    // Guards against a run started without the question or despite Cancel.
    void cancelledStartChangesNothing() {
        ControllerKnown(true);
        CLoggingDlg* page = OpenPage();
        page->StartButton()->click();   // 18003 answered Cancel
        QCOMPARE(m_Ui.Texts(), (std::vector<std::string>{varnex::LoadString(18003)}));
        QCOMPARE(page->State(), CLoggingDlg::RunState::kIdle);
        QVERIFY(!m_Window->Gate().Locked());
        QCOMPARE(m_Line->inProcess.connects, 0);
    }

    // Guards against an earlier run's log overwritten without the save prompt.
    void startAsksToSaveBeforeReplacingALog() {
        m_Window->OnNew();   // a new project: the logging conditions start from their defaults
        CLoggingDlg* page = OpenPage();
        QCOMPARE(page->SpRisingEdit()->text(), QStringLiteral("0"));
        ControllerKnown(true);
        m_Window->SwitchPage(project::kPageLogging, project::kPageLogging, project::kActivateTabClicked);
        QVERIFY(page->StartButton()->isEnabled());
        std::ofstream(WorkFile("Log_data.csv")) << "Date,Time,SP,PV,MV\n2024/05/01,09:00:00.00,100,25,0.0\n";
        GetSettingData()->SetModified(true);
        m_Ui.shown.clear();
        m_Ui.answers = {project::kAnswerCancel};   // "save the changes?"
        page->StartButton()->click();
        QCOMPARE(m_Ui.shown.size(), size_t(1));
        QVERIFY(m_Ui.Texts().front().find(".tcs") != std::string::npos);
        QCOMPARE(page->State(), CLoggingDlg::RunState::kIdle);
        QCOMPARE(m_Line->inProcess.connects, 0);
    }

    // Guards against a foreign logger's file not shown, a log past midnight
    // folded back onto the first day, and a broken file that replaces what
    // is shown or the project's log.
    void browseShowsALogFileOnTheCalendar() {
        CLoggingDlg* page = OpenPage();
        const QString good = m_Env->Path(QStringLiteral("oven.csv"));
        std::ofstream(good.toStdString()) << "Time,PV,SV,OUT\n23:59:58,20,100,0\n23:59:59,21,100,50\n"
                                             "00:00:00,22,100,100\n00:00:01,23,100,100\n";
        const QString broken = m_Env->Path(QStringLiteral("broken.csv"));
        std::ofstream(broken.toStdString()) << "no header here\n1,2\n";
        QString chosen = good;
        page->SetLogFileChooser([&](QWidget*, QString& path) {
            path = chosen;
            return !chosen.isEmpty();
        });
        page->BrowseButton()->click();
        QVERIFY(m_Ui.shown.empty());
        QVERIFY(page->LogFileLoaded());
        QVERIFY(page->ModelButton()->isEnabled());
        QCOMPARE(page->LogFileBox()->text(), good);
        QCOMPARE(QString::fromStdString(GetSettingData()->GetLogFile()), good);
        QCOMPARE(GetProjectData()->LogData().GetCount(), 4L);
        std::int64_t first = 0, last = 0;
        QVERIFY(logpage::LocalCalendarSeconds(2014, 1, 1, 23, 59, 58, first));
        QVERIFY(logpage::LocalCalendarSeconds(2014, 1, 2, 0, 0, 1, last));
        QCOMPARE(page->View().startTime, first);
        QCOMPARE(page->View().nowTime, last);
        QCOMPARE(page->Run().Display().Count(), size_t(4));
        QVERIFY(!page->View().scrolled);

        chosen = broken;
        page->BrowseButton()->click();
        QCOMPARE(m_Ui.Texts(), (std::vector<std::string>{varnex::LoadString(18000)}));
        QCOMPARE(QString::fromStdString(GetSettingData()->GetLogFile()), good);
        QCOMPARE(GetProjectData()->LogData().GetCount(), 4L);
        QCOMPARE(page->Run().Display().Count(), size_t(4));
        QCOMPARE(page->View().startTime, first);
        QVERIFY(page->ModelButton()->isEnabled());

        chosen.clear();   // the dialog cancelled
        page->BrowseButton()->click();
        QCOMPARE(m_Ui.shown.size(), size_t(1));
        QVERIFY(page->ModelButton()->isEnabled());
    }

    // Guards against a model-creation button that moves on without the
    // files the model page reads, or without opening the gate.
    void modelButtonSavesAndMovesOn() {
        CLoggingDlg* page = OpenPage();
        const QString file = m_Env->Path(QStringLiteral("own.csv"));
        QFile::copy(QStringLiteral(VARNEX_SOURCE_DIR "/tests/data/files/log_layout1_own.csv"), file);
        page->SetLogFileChooser([&](QWidget*, QString& path) {
            path = file;
            return true;
        });
        GetSettingData()->SetProjectPrefix("PJ1");
        page->BrowseButton()->click();
        QVERIFY(page->ModelButton()->isEnabled());
        page->ModelButton()->click();
        QTRY_COMPARE(m_Window->CurrentPage(), int(project::kPageModel));
        QCOMPARE(m_Window->Gate().HighestPage(), int(project::kPageModel));
        QVERIFY(QFile::exists(QString::fromStdString(WorkFile("Log_condition.csv"))));
        QCOMPARE(DataLines(WorkFile("Log_data.csv")).size(), size_t(4));
    }

    // Guards against graph settings that reach the store out of range, keep
    // an old axis, or close with a refused field.
    void graphSettingsApplyToTheChartsAndStore() {
        CLoggingDlg* page = OpenPage();
        {   // the dialog on its own
            CLoggingGraphSettingDlg dialog({0.0f, 1300.0f, 1, 1}, m_Window.get());
            dialog.show();
            QCOMPARE(dialog.MinEdit()->text(), QStringLiteral("0"));
            dialog.MinEdit()->setText(QStringLiteral("1300"));   // not below the maximum
            dialog.OkButton()->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.MinEdit()->text(), QStringLiteral("0"));
            QCOMPARE(dialog.focusWidget(), dialog.MinEdit());
            dialog.TickEdit()->setText(QStringLiteral("7201"));
            dialog.OkButton()->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.TickEdit()->text(), QStringLiteral("1"));
            dialog.MinEdit()->setText(QStringLiteral("-50"));
            dialog.MaxEdit()->setText(QStringLiteral("400"));
            dialog.TickEdit()->setText(QStringLiteral("60"));
            dialog.LogEdit()->setText(QStringLiteral("5"));
            dialog.OkButton()->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            const GraphSettings v = dialog.Values();
            QCOMPARE(v.heightMin, -50.0f);
            QCOMPARE(v.heightMax, 400.0f);
            QCOMPARE(v.timeInterval, 60);
            QCOMPARE(v.logInterval, 5);
        }

        // The page's button runs the dialog modally and applies it.
        QTimer::singleShot(0, this, [] {
            auto* d = qobject_cast<CLoggingGraphSettingDlg*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->MaxEdit()->setText(QStringLiteral("500"));
            d->TickEdit()->setText(QStringLiteral("60"));
            d->OkButton()->click();
        });
        page->GraphButton()->click();
        QCOMPARE(GetSettingData()->GetHeightMax(), 500.0f);
        QCOMPARE(GetSettingData()->GetTimeInterval(), 60);
        QCOMPARE(page->View().heightMax, 500.0f);
        QCOMPARE(page->View().timeInterval, 60);
        QVERIFY(GetSettingData()->GetModified());
    }

    // Guards against a timer that pulls a scrolled window back to the live
    // end, and a scroll to the end that leaves the flag set.
    void scrollingDuringARunHoldsTheWindow() {
        ControllerKnown(true);
        GetSettingData()->SetSP_Rising(150.0);
        CLoggingDlg* page = OpenPage();
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StartButton()->click();
        // Long enough for the run to pass the window's width (5 px per second).
        const int width = page->Charts()->TimeBar()->ClientWidth();
        QVERIFY(QTest::qWaitFor([&] { return page->View().rightEdge > width + 200; }, kRunTimeoutMs));
        CTimeBar* bar = page->Charts()->TimeBar();
        emit bar->scrollRequested(static_cast<int>(logchart::ScrollCode::kPageLeft), 0);
        QTRY_VERIFY(page->View().scrolled);
        const float left = page->View().leftEdge;
        const float right = page->View().rightEdge;
        QTRY_VERIFY(page->View().rightEdge > right);
        QCOMPARE(page->View().leftEdge, left);
        emit bar->scrollRequested(static_cast<int>(logchart::ScrollCode::kThumbTrack), width);
        QTRY_VERIFY(!page->View().scrolled);
        QSignalSpy ended(page, &CLoggingDlg::runEnded);
        m_Ui.answers.push_back(project::kAnswerOk);
        page->StopButton()->click();
        QVERIFY(ended.wait(kRunTimeoutMs));
    }
};

QTEST_MAIN(LoggingPageTest)
#include "LoggingPageTest.moc"
