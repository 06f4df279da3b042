// The model-creation page offscreen: a log arriving from the logging page,
// model runs ending well, with a warning, with an unstable model and
// aborted; the range fields, RESET, the two dialogs, the keyboard, moving on
// to the simulation with the same Model.csv as the command line writes.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "files/project/ProjectArchive.h"
#include "files/project/ProjectLoad.h"
#include "resources/StringTable.h"
#include "store/NumberFormat.h"
#include "tests/ui/UiFixture.h"
#include "ui/controls/ProgressDlg.h"
#include "ui/controls/TrendView.h"
#include "ui/pages/CreateModelConditionSettingDlg.h"
#include "ui/pages/CreateModelDlg.h"
#include "ui/pages/CreateModelGraphSettingDlg.h"
#include "ui/pages/ModelCharts.h"
#include "ui/shell/MessageArea.h"
#include "ui/shell/NumberEdit.h"

using namespace varnex;
using namespace varnex::ui;

namespace {

constexpr const char* kPrefix = "T";

// What the window offers a page, without the window.
class CTestHost : public CPageHost {
public:
    tuning::CPageGate& Gate() override { return tuning::GetPageGate(); }
    void SetPageLock(bool locked) override { lock = locked; }
    bool SavePrompt() override { return true; }
    shell::IShellUi& Ui() override { return ui; }
    QWidget* Window() override { return nullptr; }
    CScriptedShellUi ui;
    bool lock = false;
};

// A logged step response in the program's own log layout, 2 s apart:
// `pv(t)` and the set point and MV before and after the step at 200 s.
std::string LogText(const std::function<double(double)>& pv, double mvAfter, long rows = 1500, double interval = 2.0,
                    long startSecond = 36000) {
    std::ostringstream out;
    out << "Date,Time,SP,PV,MV\n";
    char line[96];
    for (long i = 0; i < rows; ++i) {
        const double t = i * interval;
        const long s = startSecond + static_cast<long>(t);
        const bool after = t >= 200.0;
        std::snprintf(line, sizeof line, "2026/12/16,%02ld:%02ld:%02ld.00,%s,%.1f,%.1f\n", s / 3600, (s % 3600) / 60,
                      s % 60, after ? "150" : "100", pv(t), after ? mvAfter : 25.0);
        out << line;
    }
    return out.str();
}

// PV growing ever faster after the step: no stable model fits it.
std::string UnstableLog() {
    return LogText([](double t) { return t < 200.0 ? 50.0 : 50.0 + 5.0 * (std::exp((t - 200.0) / 900.0) - 1.0); },
                   60.0);
}

// A first-order response with +-1 degC of deterministic noise: the model's
// mean error is well above 0.1.
std::string NoisyLog() {
    std::uint32_t state = 12345;
    return LogText(
        [&state](double t) {
            state = state * 1664525u + 1013904223u;
            const double noise = (state >> 8) / double(1u << 24) * 2.0 - 1.0;
            const double rise = t < 230.0 ? 0.0 : 50.0 * (1.0 - std::exp(-(t - 230.0) / 400.0));
            return 100.0 + rise + noise;
        },
        50.0);
}

// A slow first-order response logged every second for 60000 s from
// midnight: with a model grid of 1 s the run fits tens of thousands of rows
// per candidate, long enough to be aborted in its course.
std::string LongLog() {
    return LogText([](double t) { return t < 230.0 ? 100.0 : 100.0 + 50.0 * (1.0 - std::exp(-(t - 230.0) / 9000.0)); },
                   50.0, 60000, 1.0, 0);
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `answer` on the next modal dialog that opens (from the nested loop).
QObject* g_PendingAnswers = nullptr;   // parent of the answers not yet given
void AnswerNextDialog(std::function<void(QDialog*)> answer) {
    auto* timer = new QTimer(g_PendingAnswers);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}

// The header names and the values of the one data line of Model.csv.
QStringList ModelCsvNames(const std::string& text) {
    return QString::fromStdString(text).split(QStringLiteral("\r\n")).value(0).split(QLatin1Char(','));
}
QStringList ModelCsvFields(const std::string& text) {
    return QString::fromStdString(text).split(QStringLiteral("\r\n")).value(1).split(QLatin1Char(','));
}

void Type(CNumberEdit* edit, const QString& text) {
    edit->setText(text);
    edit->Validate();
}

QString Text(int id) { return QString::fromStdString(LoadString(id)); }

}  // namespace

class ModelPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;
    std::unique_ptr<CTestHost> m_Host;
    std::unique_ptr<CCreateModelDlg> m_Page;
    std::string m_Work;

    std::string WorkFile(const char* name) const { return m_Work + "/" + kPrefix + "_" + name; }

    // A log in the work folder, arriving from the logging page.
    void ArriveWithLog(const std::string& logText) {
        QVERIFY(WriteFile(WorkFile("Log_data.csv"), logText));
        m_Page->Activate(project::kActivatePageRequest);
        QTRY_VERIFY(m_Page->CreateButton()->isEnabled());
    }
    void ArriveWithFixtureLog() {
        std::string error;
        QVERIFY2(project::UnpackArchive(VARNEX_SOURCE_DIR "/tests/data/ui/ModelFixture.tcs", m_Work, kPrefix, &error),
                 error.c_str());
        for (const char* name : {"Model.csv", "Data1.csv", "Data2.csv", "Data3.csv", "Sim_data.csv"})
            QFile::remove(QString::fromStdString(WorkFile(name)));
        ArriveWithLog(ReadFile(WorkFile("Log_data.csv")));
    }
    void CreateModel() {
        m_Page->CreateButton()->click();
        QVERIFY(!m_Page->Running());
    }
    std::vector<std::string> Messages() const { return m_Page->Messages()->Lines(); }

private slots:
    void init() {
        g_PendingAnswers = new QObject;
        m_Env = std::make_unique<CTestEnvironment>();
        m_Work = m_Env->Path(QStringLiteral("work")).toStdString();
        QDir().mkpath(QString::fromStdString(m_Work));
        GetSettingData()->SetWorkFolder(m_Work);
        GetSettingData()->SetProjectPrefix(kPrefix);
        tuning::GetPageGate().RaiseHighestPage(project::kPageModel);
        m_Host = std::make_unique<CTestHost>();
        m_Page = std::make_unique<CCreateModelDlg>(*m_Host, nullptr);
        m_Page->resize(1000, 700);
        m_Page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_Page.get()));
        QApplication::setActiveWindow(m_Page.get());
        QVERIFY(QTest::qWaitForWindowActive(m_Page.get()));
    }
    void cleanup() {
        delete g_PendingAnswers;   // an answer left over must not meet the next test's dialog
        g_PendingAnswers = nullptr;
        m_Page.reset();
        m_Host.reset();
        m_Env.reset();
    }

    // Guards against a log that arrives but is not shown, and a run offered
    // before the log is on the time grid.
    void aNewLogShowsTheLogChartAlone() {
        QVERIFY(!m_Page->CreateButton()->isEnabled());
        ArriveWithFixtureLog();
        QCOMPARE(m_Page->ChartMode(), ModelChartMode::kLog);
        QVERIFY(m_Page->Chart(0)->ChartShown());
        QVERIFY(!m_Page->Chart(1)->ChartShown());
        QVERIFY(!m_Page->Chart(2)->ChartShown());
        QCOMPARE(m_Page->Chart(0)->Chart().PointCount(0), GetProjectData()->Data1().GetCount());
        QVERIFY(!m_Page->SimulationButton()->isEnabled());
        QVERIFY(!m_Page->StartEdit()->isEnabled());
        QCOMPARE(m_Page->StartEdit()->text(), QStringLiteral("0"));
        QCOMPARE(m_Page->EndEdit()->text(), QStringLiteral("0"));
        // The PV axis from 0 to 1.5 x the highest logged SP (200).
        QCOMPARE(m_Page->Chart(0)->Chart().YRange(), (chart::Range{0.0, 300.0}));
    }

    // Guards against a good model that does not show the comparison or does
    // not let the user go on.
    void aModelFromTheFixtureLogShowsTheComparisonAndEnablesGoingOn() {
        ArriveWithFixtureLog();
        CreateModel();
        QCOMPARE(m_Page->ChartMode(), ModelChartMode::kComparison);
        for (int i = 0; i < 3; ++i) QVERIFY(m_Page->Chart(i)->ChartShown());
        const long rows = GetProjectData()->Data2().GetCount();
        QVERIFY(rows > 0);
        QCOMPARE(m_Page->Chart(0)->Chart().PointCount(0), rows);
        QCOMPARE(m_Page->Chart(0)->Chart().PointCount(1), rows);
        QCOMPARE(m_Page->Chart(1)->Chart().PointCount(0), rows);
        QVERIFY(m_Page->SimulationButton()->isEnabled());
        QVERIFY(m_Page->StartEdit()->isEnabled());
        QVERIFY(m_Page->ResetButton()->isEnabled());
        QVERIFY(Messages().empty());
        QVERIFY(m_Host->ui.shown.empty());
        const CProjectData& p = *GetProjectData();
        QCOMPARE(m_Page->StartEdit()->text(), QString::number(p.GetModel_Range_Start()));
        QCOMPARE(m_Page->EndEdit()->text(), QString::number(p.GetModel_Range_End()));
        QCOMPARE(m_Page->ErrAverageEdit()->text(), QString::fromStdString(FormatFixed(p.GetErr_Average(), 1)));
        // The charts show the model range; the difference chart is symmetric.
        QCOMPARE(m_Page->Chart(0)->Chart().XRange(),
                 (chart::Range{double(p.GetModel_Range_Start()), double(p.GetModel_Range_End())}));
        const chart::Range diff = m_Page->Chart(1)->Chart().YRange();
        QCOMPARE(diff.min, -diff.max);
        QVERIFY(QFile::exists(QString::fromStdString(WorkFile("Data3.csv"))));
    }

    // Guards against an unusable model that the user may still carry on.
    void anUnstableModelGives23001AndKeepsGoingOnDisabled() {
        ArriveWithLog(UnstableLog());
        CreateModel();
        QCOMPARE(GetProjectData()->GetE()[0], std::string("EMUnstable"));
        QCOMPARE(Messages(), std::vector<std::string>{LoadString(23001)});
        QVERIFY(!m_Page->SimulationButton()->isEnabled());
        m_Page->SimulationButton()->click();   // disabled: nothing
        QCOMPARE(tuning::GetPageGate().HighestPage(), int(project::kPageModel));
    }

    // Guards against a warning that blocks the user (it only informs), and
    // against the condition dialog not reaching the run.
    void aWarningModelGives23000AndAllowsGoingOn() {
        ArriveWithLog(NoisyLog());
        AnswerNextDialog([](QDialog* dialog) {
            auto* conditions = qobject_cast<CCreateModelConditionSettingDlg*>(dialog);
            QVERIFY(conditions != nullptr);
            Type(conditions->ErrLimit(), QStringLiteral("0.1"));
            conditions->OkButton()->click();
        });
        m_Page->ConditionButton()->click();
        QCOMPARE(m_Page->ErrLimitEdit()->text(), QStringLiteral("0.1"));
        QCOMPARE(GetProjectData()->GetErr_Average_Limit(), 0.1);
        CreateModel();
        QCOMPARE(Messages(), std::vector<std::string>{LoadString(23000)});
        QVERIFY(m_Page->SimulationButton()->isEnabled());
        QCOMPARE(m_Page->ChartMode(), ModelChartMode::kComparison);
    }

    // Guards against an empty model range reaching the run.
    void aStartEqualToTheEndIsRefused() {
        ArriveWithFixtureLog();
        CreateModel();
        const QString start = m_Page->StartEdit()->text();
        const QString end = m_Page->EndEdit()->text();
        Type(m_Page->StartEdit(), end);
        QCOMPARE(m_Page->StartEdit()->text(), start);
        Type(m_Page->EndEdit(), start);
        QCOMPARE(m_Page->EndEdit()->text(), end);
        // Beyond the largest end the log allows: refused as well.
        Type(m_Page->EndEdit(), QString::number(GetProjectData()->GetModel_Create_Max() + 1000));
        QCOMPARE(m_Page->EndEdit()->text(), end);
        // A narrower range is taken and used by the next run.
        const int narrower = (start.toInt() + end.toInt()) / 2 + 100;
        Type(m_Page->EndEdit(), QString::number(narrower));
        QCOMPARE(m_Page->EndEdit()->text(), QString::number(narrower));
        CreateModel();
        QCOMPARE(GetProjectData()->GetModel_Range_End(), narrower);
    }

    // Guards against RESET leaving the user's range in place.
    void resetGoesBackToTheAutomaticRange() {
        ArriveWithFixtureLog();
        CreateModel();
        const CProjectData& p = *GetProjectData();
        Type(m_Page->StartEdit(), QStringLiteral("50"));
        GetSettingData()->SetModified(false);
        m_Page->ResetButton()->click();
        QCOMPARE(m_Page->StartEdit()->text(), QString::number(p.GetModel_Create_Start()));
        QCOMPARE(m_Page->EndEdit()->text(), QString::number(p.GetModel_Create_End()));
        QCOMPARE(p.GetModel_Range_Start(), p.GetModel_Create_Start());
        QCOMPARE(p.GetModel_Range_End(), p.GetModel_Create_End());
        QVERIFY(GetSettingData()->GetModified());
    }

    // Guards against a simulation that would start from another model than
    // the command line identifies from the same log and constants.
    void goingOnWritesTheSameModelCsvAsTheCommandLine() {
        ArriveWithFixtureLog();
        CreateModel();
        QSignalSpy switches(m_Page.get(), &CPage::switchRequested);
        m_Page->SimulationButton()->click();
        QCOMPARE(switches.count(), 1);
        QCOMPARE(switches.at(0).at(0).toInt(), int(project::kPageModel));
        QCOMPARE(switches.at(0).at(1).toInt(), int(project::kPageSimulation));
        QCOMPARE(tuning::GetPageGate().HighestPage(), int(project::kPageSimulation));

        const QString cliOut = m_Env->Path(QStringLiteral("cli"));
        QDir().mkpath(cliOut);
        QProcess cli;
        cli.start(QStringLiteral(VARNEX_CLI),
                  {QStringLiteral("identify"), QString::fromStdString(WorkFile("Log_data.csv")), QStringLiteral("--out"),
                   cliOut, QStringLiteral("--prefix"), QStringLiteral("X")});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        const QStringList page = ModelCsvFields(ReadFile(WorkFile("Model.csv")));
        const QStringList command = ModelCsvFields(ReadFile((cliOut + "/X_Model.csv").toStdString()));
        QCOMPARE(page.size(), command.size());
        QVERIFY(page.size() > 20);
        const QStringList names = ModelCsvNames(ReadFile(WorkFile("Model.csv")));
        for (int i = 0; i < page.size(); ++i) {
            const QString& name = names[i];
            // The chart ranges are the page's own state (the command line
            // draws no charts); the page keeps the mean error to one decimal.
            if (name.endsWith(QStringLiteral("_Range_Min")) || name.endsWith(QStringLiteral("_Range_Max")))
                continue;
            if (name == QStringLiteral("Err_Average")) {
                QCOMPARE(page[i].toDouble(), std::round(command[i].toDouble() * 10.0) / 10.0);
                continue;
            }
            QCOMPARE(name + "=" + page[i], name + "=" + command[i]);
        }
    }

    // Guards against an abort that reports something, changes the fields,
    // or leaves "go to the simulation" on for a model the run has cleared.
    void anAbortedRunIsSilentAndLeavesThePageAsItWas() {
        GetProjectData()->SetSampling_Width(1.0);   // the model grid of the log: a long run
        ArriveWithLog(LongLog());
        CreateModel();
        QVERIFY(m_Page->SimulationButton()->isEnabled());
        const QString start = m_Page->StartEdit()->text();
        const QString end = m_Page->EndEdit()->text();
        const QString error = m_Page->ErrAverageEdit()->text();
        // Abort at once, while the run is still far from its end.
        // The progress window (hidden for its first moments, then shown) is
        // aborted as soon as it exists.
        QTimer abort;
        connect(&abort, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<CProgressDlg*>(w)) progress->OnAbort();
        });
        abort.start(1);
        CreateModel();
        abort.stop();
        QVERIFY(Messages().empty());
        QVERIFY(m_Host->ui.shown.empty());
        QCOMPARE(m_Page->StartEdit()->text(), start);
        QCOMPARE(m_Page->EndEdit()->text(), end);
        QCOMPARE(m_Page->ErrAverageEdit()->text(), error);
        QVERIFY(!m_Page->SimulationButton()->isEnabled());
        QCOMPARE(m_Page->ChartMode(), ModelChartMode::kLog);
        // A run to its end brings everything back.
        CreateModel();
        QVERIFY(m_Page->SimulationButton()->isEnabled());
        QCOMPARE(m_Page->ChartMode(), ModelChartMode::kComparison);
    }

    // Guards against graph settings that are not stored or not drawn.
    void graphSettingsAreStoredAndDrawn() {
        ArriveWithFixtureLog();
        AnswerNextDialog([](QDialog* dialog) {
            auto* graph = qobject_cast<CCreateModelGraphSettingDlg*>(dialog);
            QVERIFY(graph != nullptr);
            QCOMPARE(graph->PvMax()->text(), QStringLiteral("300"));
            Type(graph->PvMax(), QStringLiteral("500"));
            Type(graph->PvMin(), QStringLiteral("400"));
            Type(graph->TimeMax(), QStringLiteral("2000"));
            Type(graph->TimeMin(), QStringLiteral("2000"));   // not below the maximum: refused
            graph->OkButton()->click();
        });
        GetSettingData()->SetModified(false);
        m_Page->GraphButton()->click();
        const CSettingData& s = *GetSettingData();
        QCOMPARE(s.GetPV_Range_Min(), 400.0f);
        QCOMPARE(s.GetPV_Range_Max(), 500.0f);
        QCOMPARE(s.GetTime_Range_Max(), 2000.0f);
        QVERIFY(s.GetTime_Range_Min() < 2000.0f);
        QVERIFY(s.GetModified());
        QCOMPARE(m_Page->Chart(0)->Chart().YRange(), (chart::Range{400.0, 500.0}));
        QCOMPARE(m_Page->Chart(0)->Chart().XRange().max, 2000.0);

        AnswerNextDialog([](QDialog* dialog) {
            Type(static_cast<CCreateModelGraphSettingDlg*>(dialog)->PvMax(), QStringLiteral("900"));
            dialog->reject();
        });
        m_Page->GraphButton()->click();
        QCOMPARE(s.GetPV_Range_Max(), 500.0f);   // Cancel stores nothing
    }

    // Guards against condition values outside their ranges reaching the store.
    void conditionSettingsKeepTheirRanges() {
        CCreateModelConditionSettingDlg dialog;
        QCOMPARE(dialog.Offset()->text(), QStringLiteral("0.0"));
        QCOMPARE(dialog.LagHigh()->text(), QStringLiteral("100.0"));
        QCOMPARE(dialog.ErrLimit()->text(), QStringLiteral("10.0"));
        Type(dialog.Offset(), QStringLiteral("-300.1"));
        QCOMPARE(dialog.Offset()->text(), QStringLiteral("0.0"));
        Type(dialog.LagHigh(), QStringLiteral("1000.01"));
        QCOMPARE(dialog.LagHigh()->text(), QStringLiteral("100.0"));
        Type(dialog.LagHigh(), QStringLiteral("999.99"));
        QCOMPARE(dialog.LagHigh()->text(), QStringLiteral("999.9"));
        Type(dialog.ErrLimit(), QStringLiteral("0.05"));
        QCOMPARE(dialog.ErrLimit()->text(), QStringLiteral("10.0"));
        dialog.Offset()->setText(QStringLiteral("25.55"));   // still being typed when OK comes
        GetSettingData()->SetModified(false);
        dialog.OkButton()->click();
        const CProjectData& p = *GetProjectData();
        QCOMPARE(p.GetOffset(), 25.5f);
        QCOMPARE(p.GetLag_High(), 999.9);
        QCOMPARE(p.GetErr_Average_Limit(), 10.0);
        QVERIFY(GetSettingData()->GetModified());
    }

    // Guards against labels that ignore the temperature unit.
    void labelsFollowTheTemperatureUnit() {
        QVERIFY(GetSettingData()->SetTemp_Unit(1));
        m_Page->Activate(project::kActivateTabClicked);
        QCOMPARE(m_Page->ErrAverageLabel()->text(), Text(20010));
        CCreateModelConditionSettingDlg dialog;
        QCOMPARE(dialog.OffsetLabel()->text(), Text(22003));
        QCOMPARE(dialog.ErrLimitLabel()->text(), Text(22006));
    }

    // Guards against Enter doing nothing on the page's buttons and fields.
    void enterPressesButtonsAndMovesOnFromFields() {
        ArriveWithFixtureLog();
        CreateModel();
        bool opened = false;
        AnswerNextDialog([&opened](QDialog* dialog) {
            opened = qobject_cast<CCreateModelGraphSettingDlg*>(dialog) != nullptr;
            dialog->reject();
        });
        m_Page->GraphButton()->setFocus();
        QTest::keyClick(m_Page->GraphButton(), Qt::Key_Return);
        QVERIFY(opened);

        const QString end = m_Page->EndEdit()->text();
        m_Page->EndEdit()->setFocus();
        m_Page->EndEdit()->setText(QStringLiteral("abc"));
        QTest::keyClick(m_Page->EndEdit(), Qt::Key_Return);
        QCOMPARE(m_Page->EndEdit()->text(), end);
        QVERIFY(!m_Page->EndEdit()->hasFocus());
        QTest::keyClick(m_Page->StartEdit(), Qt::Key_Escape);   // swallowed: nothing happens
        QVERIFY(m_Page->isVisible());
    }

    // Guards against an opened project whose stored model is not shown.
    void anOpenedProjectShowsItsStoredModel() {
        QVERIFY(QFile::copy(QStringLiteral(VARNEX_SOURCE_DIR "/tests/data/ui/ModelFixture.tcs"),
                            QString::fromStdString(m_Work + "/" + kPrefix + ".tcs")));
        int highest = 0;
        QVERIFY(project::LoadProject(m_Work, kPrefix, nullptr, highest));
        QCOMPARE(highest, int(project::kPageSimulation));
        m_Page->Activate(project::kActivateOpened);
        QCOMPARE(m_Page->ChartMode(), ModelChartMode::kComparison);
        QVERIFY(m_Page->SimulationButton()->isEnabled());
        QVERIFY(m_Page->SimulationButton()->hasFocus());
        QVERIFY(Messages().empty());
        QCOMPARE(m_Page->Chart(0)->Chart().PointCount(0), GetProjectData()->Data2().GetCount());
    }
};

QTEST_MAIN(ModelPageTest)
#include "ModelPageTest.moc"
