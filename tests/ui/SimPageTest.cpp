// The simulation page against the simulation step, on a small model, with
// the virtual controller in-process: runs per slider release and keyboard
// step, figures equal to the command line's, record, AT, the dialogs'
// effects, writing, cancelling, an opened project's runs, zoom.

#include <sys/wait.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comm/Q7RCommandText.h"
#include "comm/line/ControllerLine.h"
#include "files/SeriesFiles.h"
#include "resources/StringTable.h"
#include "store/NumberFormat.h"
#include "tests/ui/UiFixture.h"
#include "ui/controls/ProgressDlg.h"
#include "ui/controls/TrendView.h"
#include "ui/pages/PIDSimConditionSettingDlg.h"
#include "ui/pages/PIDSimExpansionDlg.h"
#include "ui/pages/PIDSimGraphSettingDlg.h"
#include "ui/pages/PIDSimulationDlg.h"
#include "ui/shell/MessageArea.h"

using varnex::pages::CPIDSimConditionSettingDlg;
using varnex::pages::CPIDSimExpansionDlg;
using varnex::pages::CPIDSimGraphSettingDlg;
using varnex::pages::CPIDSimulationDlg;
using varnex::pages::SimSlider;
using varnex::ui::CNumberEdit;
using Page = CPIDSimulationDlg;

namespace {

class CTestHost : public varnex::ui::CPageHost {
public:
    varnex::tuning::CPageGate& Gate() override { return gate; }
    void SetPageLock(bool locked) override { gate.SetLock(locked); }
    bool SavePrompt() override { return true; }
    varnex::shell::IShellUi& Ui() override { return ui; }
    QWidget* Window() override { return nullptr; }

    varnex::tuning::CPageGate gate;
    CScriptedShellUi ui;
};

// Runs `act` on the modal dialog of type T once it is up.
template <class T>
void WhenModal(std::function<void(T&)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        QVERIFY2(dialog != nullptr, "the expected dialog is not up");
        act(*dialog);
    });
}

QString Text(int id) { return QString::fromStdString(varnex::LoadString(id)); }

struct CliResult {
    int status = -1;
    std::string out;
};

CliResult RunCli(const std::string& arguments) {
    CliResult result;
    const std::string command = std::string(VARNEX_CLI) + " " + arguments + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The number after "key": in a flat JSON object.
double JsonNumber(const std::string& json, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const size_t at = json.find(tag);
    if (at == std::string::npos) return -99999.0;
    return ParseDouble(json.substr(at + tag.size()));
}

std::string F1(double v) { return FormatFixed(v, 1); }

}  // namespace

class SimPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;
    std::unique_ptr<QTemporaryDir> m_Work;
    std::unique_ptr<varnex::CControllerLine> m_Line;
    std::unique_ptr<CTestHost> m_Host;
    std::unique_ptr<Page> m_Page;
    std::unique_ptr<QSignalSpy> m_Runs;   // runFinished of the page, from its creation

    static CSettingData& S() { return *GetSettingData(); }
    static CProjectData& P() { return *GetProjectData(); }
    static const SimResult& Now() { return P().NowRun().GetResult(); }

    // y = 0.9 y + 0.2 u + 2.5 at 1 s: 25 degC at 0 % MV, 2 degC per %, dead
    // time 3 s. The log steps the SP from 25 to 125; the PID in use while
    // logging was P 150, I 15, D 2.
    void PutModel() {
        ModelCoefficients m;
        m.A = {0.9, 0.0, 0.0, 0.0, 0.0};
        m.B = {0.2, 0.0, 0.0, 0.0, 0.0};
        m.C = 2.5;
        P().SetModelCoefficients(m);
        QVERIFY(P().SetInput_Num(2));
        QVERIFY(P().SetOutput_Num(2));
        QVERIFY(P().SetDelta_t(1.0));
        QVERIFY(P().SetD(3.0));
        for (long i = 0; i < 100; ++i) QVERIFY(P().Data2().SetRow(i, {double(i), 25.0, 0.0, 25.0}));
        QVERIFY(P().Data2().SetCount(100));
        char time[32];
        for (long i = 0; i < 100; ++i) {
            std::snprintf(time, sizeof time, "10:%02ld:%02ld", i / 60, i % 60);
            QVERIFY(P().LogData().SetRecord(i, time, 25.0, 0.0, i < 10 ? 25.0 : 125.0));
        }
        QVERIFY(P().LogData().SetCount(100));
        S().SetLogP(150.0);
        S().SetLogI(15.0);
        S().SetLogD(2.0);
        QVERIFY(S().SetPV_Range_Max(200.0f));
        QVERIFY(S().SetTime_Range_Max(600.0f));
    }

    // A page as the window makes it, shown and activated; waits for its
    // deferred start.
    Page& NewPage(int mode) {
        m_Runs.reset();
        m_Page = std::make_unique<Page>(*m_Host, *m_Line, nullptr);
        m_Runs = std::make_unique<QSignalSpy>(m_Page.get(), &Page::runFinished);
        m_Page->resize(994, 636);
        m_Page->show();
        m_Page->Activate(mode);
        QTest::qWait(0);
        QApplication::processEvents();
        return *m_Page;
    }

    QString Result(int row, int column) const { return m_Page->ResultEdit(row, column)->text(); }
    QString Pid(SimSlider s, int column) const { return m_Page->PidEdit(s, column)->text(); }
    static bool Enter(CNumberEdit* edit, const QString& text) {
        edit->setText(text);
        return edit->Validate();
    }
    std::string Project() const {
        return "--project " + m_Work->path().toStdString() + " --prefix CLI";
    }

private slots:
    void init() {
        m_Env = std::make_unique<CTestEnvironment>();
        m_Work = std::make_unique<QTemporaryDir>();
        S().SetWorkFolder(m_Work->path().toStdString());
        S().SetProjectPrefix("PJ");
        PutModel();
        varnex::LineOptions options;
        options.kind = varnex::LineOptions::Kind::kVirtualController;
        options.virtualTimeStartMs = 1714554000000;
        m_Line = varnex::CControllerLine::Open(options);
        QVERIFY(m_Line != nullptr);
        m_Host = std::make_unique<CTestHost>();
    }
    void cleanup() {
        m_Runs.reset();
        m_Page.reset();
        m_Host.reset();
        m_Line.reset();
        m_Work.reset();
        m_Env.reset();
    }

    // Guards against an arrival from the model page that does not run the
    // base run with the logged PID once, or shows other figures than it made.
    void arrivalRunsTheBaseRunOnce() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        QVERIFY(page.Step().Ready());
        QCOMPARE(m_Runs->count(), 1);
        QCOMPARE(Now().SimP, 150.0);
        QCOMPARE(Now().SP1, 125.0);
        QCOMPARE(S().BasRun().GetCount(), P().NowRun().GetCount());
        QVERIFY(P().NowRun().GetCount() > 600);
        QCOMPARE(Result(Page::kSettling, Page::kBase), Result(Page::kSettling, Page::kCurrent));
        QCOMPARE(Result(Page::kSettling, Page::kCurrent), QString::fromStdString(F1(Now().AdjustTime)));
        QCOMPARE(Pid(SimSlider::kP, Page::kBase), QStringLiteral("150.0"));
        QCOMPARE(Result(Page::kSettling, Page::kRecorded), QString());
        QTRY_VERIFY(QFile::exists(m_Work->filePath("PJ_Sim_data.csv")));
    }

    // Guards against run files that are lost (never written after the
    // figures, or not written when the page is left), written while a project
    // is taken away, or written over by a later run that was cancelled.
    void runFilesFollowWhenQuietAndWhenTheyAreNeeded() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        const QString data = m_Work->filePath("PJ_Sim_data.csv");
        const QString condition = m_Work->filePath("PJ_Sim_condition.csv");
        QVERIFY(!QFile::exists(data));   // the figures came first
        QTRY_VERIFY(QFile::exists(data));
        QVERIFY(QFile::exists(condition));

        // Left before the wait is over: written on the way out.
        QVERIFY(QFile::remove(data));
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kP), QStringLiteral("90")));
        QVERIFY(!QFile::exists(data));
        page.Deactivate(varnex::project::kActivateTabClicked);
        QVERIFY(QFile::exists(data));

        // The project's save writes them itself; nothing follows later.
        QVERIFY(QFile::remove(data));
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kP), QStringLiteral("80")));
        const QString other = m_Work->filePath("other");
        QVERIFY(QDir().mkpath(other));
        QVERIFY(page.SaveFiles(other.toStdString(), "PJ"));
        QVERIFY(QFile::exists(other + "/PJ_Sim_data.csv"));
        QTest::qWait(2 * Page::kRunFilesDelayMs);
        QVERIFY(!QFile::exists(data));

        // Taken away by New or Open (hidden without being left): dropped.
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kP), QStringLiteral("70")));
        page.hide();
        QTest::qWait(2 * Page::kRunFilesDelayMs);
        QVERIFY(!QFile::exists(data));
    }

    // Guards against a drag that runs at every step of the drag, a release
    // that runs twice, and keyboard steps (no end-of-scroll in Qt) that never
    // run; and against figures that differ from the command line's for the
    // same model and values.
    void sliderReleaseRunsOnceAndMatchesTheCommandLine() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        QSignalSpy runs(&page, &Page::runFinished);
        QSlider* p = page.Slider(SimSlider::kP);
        p->setSliderDown(true);
        p->setValue(1200);
        p->setValue(1000);
        QCOMPARE(runs.count(), 0);
        QCOMPARE(Pid(SimSlider::kP, Page::kCurrent), QStringLiteral("100.0"));
        QCOMPARE(Now().SimP, 100.0);
        p->setSliderDown(false);
        QCOMPARE(runs.count(), 1);
        QSlider* i = page.Slider(SimSlider::kI);
        i->setFocus();
        QTest::keyClick(i, Qt::Key_Right);
        QTest::keyClick(i, Qt::Key_Right);
        QCOMPARE(runs.count(), 3);
        QCOMPARE(Now().SimI, 17.0);
        QCOMPARE(Now().SimD, 17.0 / 6.0);   // D follows I while its box is clear
        QVERIFY(runs.last().at(0).toBool());

        QVERIFY(CModel().SaveData(m_Work->path().toStdString(), "CLI"));
        QVERIFY(CData2().SaveData(m_Work->path().toStdString(), "CLI"));
        const SimResult r = Now();
        const CliResult cli = RunCli("simulate " + Project() + " --p " + FormatFixed(r.SimP, 6) + " --i " +
                                     FormatFixed(r.SimI, 6) + " --d " + FormatFixed(r.SimD, 6) + " --alpha " +
                                     FormatFixed(r.Alpha, 6) + " --sp0 " + FormatFixed(r.SP0, 6) + " --sp1 " +
                                     FormatFixed(r.SP1, 6) + " --chg-sp-time 0 --end 600 --json");
        QCOMPARE(cli.status, 0);
        QCOMPARE(JsonNumber(cli.out, "rows"), double(P().NowRun().GetCount()));
        QCOMPARE(F1(JsonNumber(cli.out, "settling_time")), Result(Page::kSettling, Page::kCurrent).toStdString());
        QCOMPARE(F1(JsonNumber(cli.out, "mv_total")), Result(Page::kMVTotal, Page::kCurrent).toStdString());
        QCOMPARE(F1(JsonNumber(cli.out, "overshoot")), Result(Page::kOvershoot, Page::kCurrent).toStdString());
        QVERIFY(qAbs(JsonNumber(cli.out, "settling_time") - r.AdjustTime) < 1e-3);
        QVERIFY(qAbs(JsonNumber(cli.out, "mv_total") - r.MVTotalVal) < 1e-2);
        QVERIFY(qAbs(JsonNumber(cli.out, "overshoot") - r.OverShoot) < 1e-4);
    }

    // Guards against a record that does not snapshot the current run (texts,
    // figures, series), or a recorded column that follows later runs.
    void recordThenCompare() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        page.RecordButton()->click();
        QCOMPARE(Result(Page::kSettling, Page::kRecorded), Result(Page::kSettling, Page::kCurrent));
        QCOMPARE(Pid(SimSlider::kP, Page::kRecorded), QStringLiteral("150.0"));
        QCOMPARE(S().MemRun().GetCount(), P().NowRun().GetCount());
        const QString recordedOvershoot = Result(Page::kOvershoot, Page::kRecorded);
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kP), QStringLiteral("60")));
        QCOMPARE(Pid(SimSlider::kP, Page::kRecorded), QStringLiteral("150.0"));
        QCOMPARE(Pid(SimSlider::kP, Page::kCurrent), QStringLiteral("60.0"));
        QCOMPARE(Result(Page::kOvershoot, Page::kRecorded), recordedOvershoot);
        QVERIFY(Result(Page::kOvershoot, Page::kCurrent) != recordedOvershoot);
        // The recorded curves join the chart only while their box is ticked.
        QCOMPARE(page.PvView()->Chart().SeriesCount(), 2);
        page.RecordedCheck()->setChecked(true);
        QCOMPARE(page.PvView()->Chart().SeriesCount(), 4);
        QCOMPARE(page.MvView()->Chart().SeriesCount(), 2);
        page.BaseCheck()->setChecked(true);
        QCOMPARE(page.PvView()->Chart().SeriesCount(), 6);
    }

    // Guards against an AT whose proposal differs from the command line's, a
    // proposal that does not move the sliders, and a linked D that keeps the
    // AT's own D (the page links D to I / 6 unless its box is ticked).
    void atProposesTheCommandLinesValuesAndMovesTheSliders() {
        QVERIFY(CModel().SaveData(m_Work->path().toStdString(), "CLI"));
        QVERIFY(CData2().SaveData(m_Work->path().toStdString(), "CLI"));
        const CliResult cli = RunCli("autotune " + Project() + " --sp1 125 --json");
        QCOMPARE(cli.status, 0);
        const double p = JsonNumber(cli.out, "p");
        const double i = JsonNumber(cli.out, "i");
        const double d = JsonNumber(cli.out, "d");

        Page& page = NewPage(varnex::project::kActivatePageRequest);
        QSignalSpy runs(&page, &Page::runFinished);
        page.AtButton()->click();
        QCOMPARE(runs.count(), 1);
        QCOMPARE(Now().SimP, p);
        QCOMPARE(Now().SimI, i);
        QCOMPARE(Now().SimD, i / 6.0);
        QCOMPARE(page.Slider(SimSlider::kP)->value(), qRound(p * 10));
        QCOMPARE(page.Slider(SimSlider::kI)->value(), qRound(i));
        QCOMPARE(Pid(SimSlider::kP, Page::kCurrent), QString::fromStdString(F1(p)));

        page.DCheck()->setChecked(true);
        page.AtButton()->click();
        QCOMPARE(Now().SimD, d);
        QCOMPARE(page.Slider(SimSlider::kD)->value(), qRound(d));
        QVERIFY(page.Slider(SimSlider::kD)->isEnabled());
    }

    // Guards against a P above the slider's maximum being taken, and against
    // a range that cannot grow for a larger value the AT proposes.
    void pAboveItsMaximumIsRefused() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        CNumberEdit* edit = page.CurrentPidEdit(SimSlider::kP);
        const double max = page.Slider(SimSlider::kP)->maximum() / 10.0;
        QVERIFY(!Enter(edit, QString::fromStdString(F1(max + 0.1))));
        QCOMPARE(edit->text(), QStringLiteral("150.0"));
        QCOMPARE(Now().SimP, 150.0);
        QVERIFY(Enter(edit, QString::fromStdString(F1(max))));
        QCOMPARE(Now().SimP, max);
        // A smaller range lowers P to its new maximum.
        QVERIFY(Enter(page.RangeEdit(SimSlider::kP), QStringLiteral("0")));
        QCOMPARE(Now().SimP, 9.9);
        QCOMPARE(page.Slider(SimSlider::kP)->maximum(), 99);
        QVERIFY(!Enter(edit, QStringLiteral("10")));
        // The AT's larger P widens the range.
        page.AtButton()->click();
        QVERIFY(Now().SimP > 9.9);
        QVERIFY(page.Slider(SimSlider::kP)->maximum() >= qRound(Now().SimP * 10));
        QCOMPARE(page.Slider(SimSlider::kP)->value(), qRound(Now().SimP * 10));
    }

    // Guards against a write that does not reach the controller, or one
    // allowed while the simulation assumes another heater.
    void writingReachesTheVirtualController() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kP), QStringLiteral("12.5")));
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kI), QStringLiteral("90")));
        QVERIFY(page.WriteButton()->isEnabled());
        m_Host->ui.answers.push_back(varnex::project::kAnswerOk);   // "write the settings?"
        page.WriteButton()->click();
        varnex::emu::CVirtualController& c = *m_Line->Virtual();
        QCOMPARE(c.Variable(varnex::q7r::kP), std::optional<std::int32_t>(125));
        QCOMPARE(c.Variable(varnex::q7r::kI), std::optional<std::int32_t>(90));
        QCOMPARE(c.Variable(varnex::q7r::kD), std::optional<std::int32_t>(15));   // linked: I / 6
        QCOMPARE(m_Host->ui.shown.size(), size_t(1));   // the question only, no error

        // Cancel at the question: nothing is written.
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kP), QStringLiteral("20")));
        m_Host->ui.answers.push_back(varnex::project::kAnswerCancel);
        page.WriteButton()->click();
        QCOMPARE(c.Variable(varnex::q7r::kP), std::optional<std::int32_t>(125));

        // A heater factor other than 1.0 locks the write.
        WhenModal<CPIDSimConditionSettingDlg>([](CPIDSimConditionSettingDlg& d) {
            d.HeatFactorEdit()->setText(QStringLiteral("1.5"));
            d.OkButton()->click();
        });
        page.ConditionButton()->click();
        QVERIFY(!page.WriteButton()->isEnabled());
        QVERIFY(page.Messages()->Lines().back() == Text(27002).toStdString());
        WhenModal<CPIDSimConditionSettingDlg>([](CPIDSimConditionSettingDlg& d) {
            d.HeatFactorEdit()->setText(QStringLiteral("1.0"));
            d.OkButton()->click();
        });
        page.ConditionButton()->click();
        QVERIFY(page.WriteButton()->isEnabled());
        QVERIFY(page.Messages()->Lines().empty());
    }

    // Guards against a cancelled run that saves its partial series, shows
    // old figures beside it, or stacks its message.
    void cancelledRunGivesItsMessageOnceAndSavesNothing() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        QFile file(m_Work->filePath("PJ_Sim_data.csv"));
        QTRY_VERIFY(file.exists());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // A long run: 2000 controller steps per sample up to 60000 samples.
        QVERIFY(P().SetDelta_t(100.0));
        S().SetGraphTimeMax(6.0e6f);
        QSignalSpy runs(&page, &Page::runFinished);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTimer::singleShot(50, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* progress = qobject_cast<varnex::ui::CProgressDlg*>(w)) progress->OnAbort();
            });
            QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kP), attempt == 0 ? QStringLiteral("90") : QStringLiteral("80")));
            QCOMPARE(runs.count(), attempt + 1);
            QVERIFY(!runs.last().at(0).toBool());
        }
        QCOMPARE(int(std::count(page.Messages()->Lines().begin(), page.Messages()->Lines().end(),
                                Text(27000).toStdString())),
                 1);
        QCOMPARE(Result(Page::kSettling, Page::kCurrent), QStringLiteral("-"));
        QCOMPARE(Result(Page::kMVTotal, Page::kCurrent), QStringLiteral("-"));
        QCOMPARE(Result(Page::kOvershoot, Page::kCurrent), QStringLiteral("-"));
        QTest::qWait(2 * Page::kRunFilesDelayMs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // Guards against an opened project's runs being replaced by new ones at
    // the page's start, also when Open created the page without showing it
    // and the user reaches it by its tab.
    void openedProjectKeepsItsRuns_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("opened on the page") << int(varnex::project::kActivateOpened);
        QTest::newRow("reached by its tab") << int(varnex::project::kActivateTabClicked);
    }
    void openedProjectKeepsItsRuns() {
        QFETCH(int, mode);
        const auto putRun = [](CSimRun& run, double p, float settling, long rows) {
            SimResult r = run.GetResult();
            r.SimP = p;
            r.SimI = 20.0;
            r.SimD = 4.0;
            r.Alpha = 0.5;
            r.SP1 = 125.0;
            r.AdjustTime = settling;
            r.MVTotalVal = 1000.0f;
            r.OverShoot = 1.5f;
            run.SetResultDirect(r);
            for (long i = 0; i < rows; ++i) QVERIFY(run.SetRow(i, {double(i), 25.0 + i * 0.1, 50.0, 125.0}));
            QVERIFY(run.SetCount(rows));
        };
        putRun(P().NowRun(), 30.0, 100.0f, 50);
        putRun(S().MemRun(), 40.0, 120.0f, 40);
        putRun(S().BasRun(), 50.0, -1.0f, 30);
        S().SetIsDispD(true);
        Page& page = NewPage(mode);
        QTest::qWait(20);
        QCOMPARE(m_Runs->count(), 0);
        QCOMPARE(P().NowRun().GetCount(), 50L);
        QCOMPARE(S().BasRun().GetCount(), 30L);
        QCOMPARE(Pid(SimSlider::kP, Page::kCurrent), QStringLiteral("30.0"));
        QCOMPARE(Pid(SimSlider::kP, Page::kRecorded), QStringLiteral("40.0"));
        QCOMPARE(Pid(SimSlider::kP, Page::kBase), QStringLiteral("50.0"));
        QCOMPARE(Result(Page::kSettling, Page::kCurrent), QStringLiteral("100.0"));
        QCOMPARE(Result(Page::kSettling, Page::kBase), QStringLiteral("-"));
        QCOMPARE(Pid(SimSlider::kD, Page::kCurrent), QStringLiteral("4"));
        QVERIFY(page.DCheck()->isChecked());
        // The default stored ranges (999.9) read as the widest.
        QCOMPARE(page.Slider(SimSlider::kP)->maximum(), 9999);
        QCOMPARE(page.Slider(SimSlider::kP)->value(), 300);
    }

    // Guards against a change of the stable range alone starting a run (it
    // only recomputes the settling times of all three runs), and a condition
    // change that does not run.
    void stableRangeAloneRecomputesWithoutARun() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        page.RecordButton()->click();
        QSignalSpy runs(&page, &Page::runFinished);
        const QString before = Result(Page::kSettling, Page::kCurrent);
        WhenModal<CPIDSimConditionSettingDlg>([](CPIDSimConditionSettingDlg& d) {
            d.StableRangeEdit()->setText(QStringLiteral("20.0"));
            d.OkButton()->click();
        });
        page.ConditionButton()->click();
        QCOMPARE(runs.count(), 0);
        QVERIFY(Result(Page::kSettling, Page::kCurrent) != before);
        QCOMPARE(Result(Page::kSettling, Page::kRecorded), Result(Page::kSettling, Page::kCurrent));
        QCOMPARE(Result(Page::kSettling, Page::kBase), Result(Page::kSettling, Page::kCurrent));
        QCOMPARE(S().BasRun().GetConditions().StableRange, 20.0f);

        WhenModal<CPIDSimConditionSettingDlg>([](CPIDSimConditionSettingDlg& d) {
            d.MVUpperEdit()->setText(QStringLiteral("70.0"));
            d.OkButton()->click();
        });
        page.ConditionButton()->click();
        QCOMPARE(runs.count(), 1);
        QCOMPARE(P().NowRun().GetConditions().MVUpperLimit, 70.0f);
    }

    // Guards against a new time span that does not run (the span is the
    // run's length) and axis changes that do.
    void graphSpanRunsAxesRedraw() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        QSignalSpy runs(&page, &Page::runFinished);
        WhenModal<CPIDSimGraphSettingDlg>([](CPIDSimGraphSettingDlg& d) {
            d.PVMaxEdit()->setText(QStringLiteral("300"));
            d.OkButton()->click();
        });
        page.GraphButton()->click();
        QCOMPARE(runs.count(), 0);
        QCOMPARE(page.PvView()->Chart().YRange().max, 300.0);
        WhenModal<CPIDSimGraphSettingDlg>([](CPIDSimGraphSettingDlg& d) {
            d.TimeMaxEdit()->setText(QStringLiteral("300"));
            d.OkButton()->click();
        });
        page.GraphButton()->click();
        QCOMPARE(runs.count(), 1);
        QCOMPARE(P().NowRun().GetCount(), 302L);
        QCOMPARE(page.PvView()->Chart().XRange().max, 300.0);
    }

    // Guards against a D that does not follow I while its box is clear, or
    // follows it once the box is ticked.
    void linkedDFollowsI() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        QVERIFY(!page.CurrentPidEdit(SimSlider::kD)->isEnabled());
        QVERIFY(!page.Slider(SimSlider::kD)->isEnabled());
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kI), QStringLiteral("60")));
        QCOMPARE(Now().SimD, 10.0);
        QCOMPARE(Pid(SimSlider::kD, Page::kCurrent), QStringLiteral("10"));
        page.DCheck()->setChecked(true);
        QVERIFY(page.CurrentPidEdit(SimSlider::kD)->isEnabled());
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kD), QStringLiteral("3")));
        QVERIFY(Enter(page.CurrentPidEdit(SimSlider::kI), QStringLiteral("90")));
        QCOMPARE(Now().SimD, 3.0);
        page.DCheck()->setChecked(false);
        QCOMPARE(Now().SimD, 15.0);
        QVERIFY(!S().GetIsDispD());
    }

    // Guards against Enter in a field leaving the entry unchecked or the
    // focus in the field (it moves on to the next control).
    void enterChecksTheFieldAndMovesOn() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        CNumberEdit* sp1 = page.CurrentEdit(Page::kSP1);
        sp1->setFocus();
        QTRY_VERIFY(sp1->hasFocus());
        sp1->selectAll();
        QTest::keyClicks(sp1, QStringLiteral("110.77"));
        QTest::keyClick(sp1, Qt::Key_Return);
        QCOMPARE(Now().SP1, 110.7);
        QCOMPARE(sp1->text(), QStringLiteral("110.7"));
        QCOMPARE(m_Runs->count(), 2);
        QVERIFY(!sp1->hasFocus());
    }

    // Guards against a failed run (no model) showing figures instead of "-".
    void failedRunShowsDashes() {
        QVERIFY(P().SetDelta_t(0.0));
        NewPage(varnex::project::kActivatePageRequest);
        QCOMPARE(m_Runs->count(), 1);
        QCOMPARE(Result(Page::kSettling, Page::kCurrent), QStringLiteral("-"));
        QCOMPARE(Result(Page::kMVTotal, Page::kCurrent), QStringLiteral("-"));
        QCOMPARE(Result(Page::kOvershoot, Page::kCurrent), QStringLiteral("-"));
    }

    // Guards against a zoom window that shows other runs than the page or
    // opens for an empty rectangle.
    void zoomOpensTheExpansionWindow() {
        Page& page = NewPage(varnex::project::kActivatePageRequest);
        page.RecordButton()->click();
        page.RecordedCheck()->setChecked(true);
        int series = -1;
        WhenModal<CPIDSimExpansionDlg>([&series](CPIDSimExpansionDlg& d) {
            series = d.View()->Chart().SeriesCount();
            QCOMPARE(d.View()->Chart().XRange().min, 10.0);
            QCOMPARE(d.View()->Chart().XRange().max, 50.0);
            d.accept();
        });
        page.ZoomButton()->click();
        QVERIFY(page.PvView()->RubberBandEnabled());
        page.OnZoomWindow(10.0, 50.0, 20.0, 130.0);
        QCOMPARE(series, 4);
        QVERIFY(!page.PvView()->RubberBandEnabled());
        page.OnZoomWindow(10.0, 10.0, 20.0, 130.0);   // no width: nothing opens
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

QTEST_MAIN(SimPageTest)
#include "SimPageTest.moc"
