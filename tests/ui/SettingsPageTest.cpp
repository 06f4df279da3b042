// The settings page against the virtual controller in-process (through the
// program's controller line, on a clock 1000 times faster than real time):
// reading fills the page, refused and unsupported controllers leave it as it
// was, Cancel sends nothing, a write reaches the controller, values out of
// range are never sent, the combos' rules reach the page, and settings
// complete opens the logging page.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

#include "comm/Q7RCommandText.h"
#include "comm/line/ControllerLine.h"
#include "resources/StringTable.h"
#include "tests/ui/UiFixture.h"
#include "ui/pages/SettingsDlg.h"
#include "ui/pages/SettingsText.h"
#include "ui/shell/QtShellUi.h"
#include "ui/shell/VarnexDlg.h"

using namespace varnex;
using namespace varnex::ui;
using shell::MessageButtons;
using shell::MessageIcon;

namespace {

// What the main window offers a page, without the window.
class CTestHost : public CPageHost {
public:
    tuning::CPageGate& Gate() override { return gate; }
    void SetPageLock(bool) override {}
    bool SavePrompt() override { return true; }
    shell::IShellUi& Ui() override { return ui; }
    QWidget* Window() override { return &window; }

    tuning::CPageGate gate;
    CScriptedShellUi ui;
    QWidget window;
};

// What the page shows, to compare before and after an action.
struct PageState {
    QStringList texts;
    bool operator==(const PageState&) const = default;
};

PageState StateOf(const CSettingsDlg& page) {
    PageState state;
    for (QComboBox* combo : {page.InputTypeCombo(), page.TempUnitCombo(), page.TimeUnitCombo(), page.RampUnitCombo()})
        state.texts << QString::number(combo->currentIndex());
    for (SettingsField f : {SettingsField::P, SettingsField::I, SettingsField::D, SettingsField::Alpha,
                            SettingsField::MvHigh, SettingsField::MvLow, SettingsField::RampRise,
                            SettingsField::RampFall})
        state.texts << page.Edit(f)->text() << page.RangeLabel(f)->text();
    state.texts << page.PUnitLabel()->text() << page.RiseUnitLabel()->text() << page.FallUnitLabel()->text();
    return state;
}

QString Text(int id) { return QString::fromStdString(LoadString(id)); }

}  // namespace

Q_DECLARE_METATYPE(std::function<void(emu::CVirtualController&)>)

class SettingsPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;
    std::unique_ptr<CControllerLine> m_Line;
    std::unique_ptr<CTestHost> m_Host;
    std::unique_ptr<CSettingsDlg> m_Page;

    emu::CVirtualController& Controller() { return *m_Line->Virtual(); }
    int Connects() const { return m_Line->InProcess()->connects; }
    CScriptedShellUi& Ui() { return m_Host->ui; }
    static CSettingData& S() { return *GetSettingData(); }
    // The messages shown, by text.
    QStringList Shown() const {
        QStringList texts;
        for (const ShownMessage& m : m_Host->ui.shown) texts << QString::fromStdString(m.text);
        return texts;
    }
    void TypeInto(SettingsField field, const QString& text) {
        CNumberEdit* edit = m_Page->Edit(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private slots:
    void init() {
        m_Env = std::make_unique<CTestEnvironment>();
        S().SetWorkFolder(m_Env->Path(QStringLiteral("work")).toStdString());
        QDir().mkpath(QString::fromStdString(S().GetWorkFolder()));
        S().SetProjectPrefix("Oven");
        LineOptions options;
        options.kind = LineOptions::Kind::kVirtualController;
        options.timeScale = 1000.0;
        std::string error;
        m_Line = CControllerLine::Open(options, &error);
        QVERIFY2(m_Line != nullptr, error.c_str());
        m_Host = std::make_unique<CTestHost>();
        m_Page = std::make_unique<CSettingsDlg>(*m_Host, *m_Line, &m_Host->window);
        m_Host->window.show();
    }
    void cleanup() {
        m_Page.reset();
        m_Host.reset();
        m_Line.reset();
        m_Env.reset();
    }

    // Guards against a read that leaves the page (or the store) with other
    // values than the controller's, shows them in the wrong format, or keeps
    // the old log file.
    void readFillsThePageWithTheControllersValues() {
        Controller().SetVariable(q7r::kSensorType, 6);   // one decimal
        Controller().SetVariable(q7r::kP, 62);
        Controller().SetVariable(q7r::kI, 88);
        Controller().SetVariable(q7r::kD, 22);
        Controller().SetVariable(q7r::kAlpha, 50);
        Controller().SetVariable(q7r::kMVHigherLimit, 950);
        Controller().SetVariable(q7r::kSPRampSet, 15);
        Controller().SetVariable(q7r::kSPRampUnit, 2);
        S().SetLogFile("/old/log.csv");
        Ui().answers = {project::kAnswerOk};
        m_Page->ReadButton()->click();
        QCOMPARE(Shown(), QStringList{Text(settings_ids::kAskRead)});
        QCOMPARE(Ui().shown[0].buttons, MessageButtons::OkCancel);
        QCOMPARE(m_Page->InputTypeCombo()->currentIndex(), 6);
        QCOMPARE(m_Page->RampUnitCombo()->currentIndex(), 2);
        QCOMPARE(m_Page->Edit(SettingsField::P)->text(), QStringLiteral("6.2"));
        QCOMPARE(m_Page->Edit(SettingsField::I)->text(), QStringLiteral("88"));
        QCOMPARE(m_Page->Edit(SettingsField::D)->text(), QStringLiteral("22"));
        QCOMPARE(m_Page->Edit(SettingsField::Alpha)->text(), QStringLiteral("0.50"));
        QCOMPARE(m_Page->Edit(SettingsField::MvHigh)->text(), QStringLiteral("95.0"));
        QCOMPARE(m_Page->Edit(SettingsField::RampRise)->text(), QStringLiteral("1.5"));
        QCOMPARE(m_Page->Edit(SettingsField::RampFall)->text(), QStringLiteral("-0.1"));
        QCOMPARE(m_Page->RangeLabel(SettingsField::RampRise)->text(), QStringLiteral("0.0, 0.1～999.9"));
        QCOMPARE(m_Page->RiseUnitLabel()->text(), QStringLiteral("℃/h"));
        QCOMPARE(m_Page->ModelField()->text(), QString::fromLatin1(emu::kDefaultModel));
        QCOMPARE(S().GetP(), 6.2f);
        QCOMPARE(S().GetLogFile(), std::string());
        QVERIFY(S().GetModified());
        QCOMPARE(m_Line->InProcess()->openPorts, 0);
    }

    void refusedControllerLeavesThePage_data() {
        using SetUp = std::function<void(emu::CVirtualController&)>;
        QTest::addColumn<SetUp>("setUp");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ON/OFF control") << SetUp([](auto& c) { c.SetVariable(q7r::kPIDOnOff, 0); }) << true;
        QTest::newRow("heating and cooling") << SetUp([](auto& c) { c.SetVariable(q7r::kStandardHeatCool, 1); }) << true;
        QTest::newRow("ST on") << SetUp([](auto& c) { c.SetVariable(q7r::kST, 1); }) << true;
        QTest::newRow("direct action") << SetUp([](auto& c) { c.SetVariable(q7r::kDirectReverse, 1); }) << true;
        QTest::newRow("event input 1 fitted and assigned") << SetUp([](auto& c) {
            c.SetOption(1);
            c.SetVariable(q7r::kEV1, 1);
        }) << true;
        QTest::newRow("event input 3 assigned") << SetUp([](auto& c) { c.SetVariable(q7r::kEV3, 2); }) << true;
        QTest::newRow("event input 1 assigned, not fitted") << SetUp([](auto& c) {
            c.SetOption(0);
            c.SetVariable(q7r::kEV1, 1);
        }) << false;
    }
    // Guards against a controller the tool cannot tune putting its values
    // on the page or into the store, and against the accepted case (an
    // assignment on an input the controller does not have) being refused.
    void refusedControllerLeavesThePage() {
        QFETCH(std::function<void(emu::CVirtualController&)>, setUp);
        QFETCH(bool, refused);
        setUp(Controller());
        Controller().SetVariable(q7r::kP, 99);   // 9.9
        const PageState before = StateOf(*m_Page);
        Ui().answers = {project::kAnswerOk};
        m_Page->ReadButton()->click();
        if (refused) {
            QCOMPARE(Shown(), (QStringList{Text(settings_ids::kAskRead), Text(13005)}));
            QCOMPARE(Ui().shown[1].icon, MessageIcon::Information);
            QVERIFY(StateOf(*m_Page) == before);
            QCOMPARE(S().GetP(), 8.0f);
            QVERIFY(!S().GetModified());
        } else {
            QCOMPARE(Shown(), QStringList{Text(settings_ids::kAskRead)});
            QCOMPARE(m_Page->Edit(SettingsField::P)->text(), QStringLiteral("9.9"));
        }
    }

    // Guards against an unsupported controller keeping the model of an
    // earlier one on the page, or shown with another message.
    void unsupportedModelShows13006AndNoModel() {
        S().SetTC_Type(emu::kDefaultModel);
        m_Page->RefreshControls();
        QCOMPARE(m_Page->ModelField()->text(), QString::fromLatin1(emu::kDefaultModel));
        Controller().SetModel(emu::kUnsupportedModel);
        const PageState before = StateOf(*m_Page);
        Ui().answers = {project::kAnswerOk};
        m_Page->ReadButton()->click();
        QCOMPARE(Shown(), (QStringList{Text(settings_ids::kAskRead), Text(13006)}));
        QCOMPARE(m_Page->ModelField()->text(), QString());
        QCOMPARE(S().GetTC_Type(), std::string());
        QVERIFY(StateOf(*m_Page) == before);
    }

    // Guards against a project set up with another controller refusing the
    // connected one (18001): the page identifies the controller afresh on
    // every read and write.
    void anotherProjectsControllerIsIdentifiedAfresh() {
        for (bool read : {true, false}) {
            S().SetTC_Type("Q7VR-P99999-999");
            Ui().shown.clear();
            Ui().answers = {project::kAnswerOk};
            (read ? m_Page->ReadButton() : m_Page->WriteButton())->click();
            QCOMPARE(Shown().size(), 1);
            QCOMPARE(m_Page->ModelField()->text(), QString::fromLatin1(emu::kDefaultModel));
        }
    }

    void cancelSendsNothing_data() {
        QTest::addColumn<bool>("read");
        QTest::newRow("read (13002)") << true;
        QTest::newRow("write (13001)") << false;
    }
    // Guards against a Cancel in the question that still talks to the
    // controller or changes the page.
    void cancelSendsNothing() {
        QFETCH(bool, read);
        Controller().SetVariable(q7r::kP, 99);
        const PageState before = StateOf(*m_Page);
        Ui().answers = {project::kAnswerCancel};
        (read ? m_Page->ReadButton() : m_Page->WriteButton())->click();
        QCOMPARE(Shown(), QStringList{Text(read ? settings_ids::kAskRead : settings_ids::kAskWrite)});
        QCOMPARE(Connects(), 0);
        QVERIFY(StateOf(*m_Page) == before);
        QCOMPARE(*Controller().Variable(q7r::kP), 99);
    }

    // Guards against a write that sends other values than the page shows
    // (the entry still being typed included), or whose values a later read
    // does not bring back.
    void writeReachesTheControllerAndReadsBack() {
        m_Page->InputTypeCombo()->setCurrentIndex(2);   // 0.0..100.0 degC, one decimal
        TypeInto(SettingsField::P, QStringLiteral("12.5"));
        QVERIFY(m_Page->Edit(SettingsField::P)->Validate());
        TypeInto(SettingsField::I, QStringLiteral("300"));
        QVERIFY(m_Page->Edit(SettingsField::I)->Validate());
        TypeInto(SettingsField::RampRise, QStringLiteral("2.5"));   // not yet checked: the write commits it
        Ui().answers = {project::kAnswerOk};
        m_Page->WriteButton()->click();
        QCOMPARE(Shown(), QStringList{Text(settings_ids::kAskWrite)});
        QCOMPARE(*Controller().Variable(q7r::kSensorType), 2);
        QCOMPARE(*Controller().Variable(q7r::kP), 125);
        QCOMPARE(*Controller().Variable(q7r::kI), 300);
        QCOMPARE(*Controller().Variable(q7r::kSPRampSet), 25);
        QCOMPARE(m_Page->ModelField()->text(), QString::fromLatin1(emu::kDefaultModel));

        // Other values on the page; the read brings the written ones back.
        TypeInto(SettingsField::P, QStringLiteral("20"));
        QVERIFY(m_Page->Edit(SettingsField::P)->Validate());
        Ui().answers = {project::kAnswerOk};
        m_Page->ReadButton()->click();
        QCOMPARE(m_Page->Edit(SettingsField::P)->text(), QStringLiteral("12.5"));
        QCOMPARE(m_Page->Edit(SettingsField::I)->text(), QStringLiteral("300"));
        QCOMPARE(m_Page->Edit(SettingsField::RampRise)->text(), QStringLiteral("2.5"));
        QCOMPARE(m_Page->InputTypeCombo()->currentIndex(), 2);
    }

    // Guards against a value out of range reaching the controller: an
    // analogue input type from a project file, a time that the time unit's
    // change left behind; and against an entry the field refuses being sent.
    void unwritableValuesAreNeverSent() {
        S().SetSensor_Type(25);
        m_Page->RefreshControls();
        QCOMPARE(m_Page->InputTypeCombo()->currentIndex(), -1);
        m_Page->WriteButton()->click();
        QCOMPARE(Shown(), QStringList{Text(settings_ids::kUnwritable)});
        QCOMPARE(Ui().shown[0].icon, MessageIcon::Warning);
        QCOMPARE(Connects(), 0);

        S().SetSensor_Type(5);
        S().SetI(5000.0f);
        S().SetID_TIME_UNIT(1);   // behind the page's back: 5000 is beyond 999.9
        m_Page->RefreshControls();
        Ui().shown.clear();
        m_Page->WriteButton()->click();
        QCOMPARE(Shown(), QStringList{Text(settings_ids::kUnwritable)});
        QCOMPARE(Connects(), 0);

        S().SetI(233.0f);
        m_Page->RefreshControls();
        TypeInto(SettingsField::P, QStringLiteral("1000"));   // beyond 999.9: the field refuses it
        Ui().shown.clear();
        Ui().answers = {project::kAnswerOk};
        m_Page->WriteButton()->click();
        QCOMPARE(Shown(), QStringList{Text(settings_ids::kAskWrite)});
        QCOMPARE(m_Page->Edit(SettingsField::P)->text(), QStringLiteral("8.0"));
        QCOMPARE(*Controller().Variable(q7r::kP), 80);
    }

    // Guards against a combo whose rule does not reach the page: ramp values
    // and their range texts after the input type, unit texts after the
    // temperature and ramp units, P, I and D after the time unit.
    void comboChangesRefreshThePage() {
        TypeInto(SettingsField::RampRise, QStringLiteral("10"));
        QVERIFY(m_Page->Edit(SettingsField::RampRise)->Validate());
        S().SetModified(false);
        m_Page->InputTypeCombo()->setCurrentIndex(6);
        QCOMPARE(m_Page->Edit(SettingsField::RampRise)->text(), QStringLiteral("1.0"));
        QCOMPARE(m_Page->Edit(SettingsField::RampFall)->text(), QStringLiteral("-0.1"));
        QCOMPARE(m_Page->RangeLabel(SettingsField::RampFall)->text(), QStringLiteral("-0.1, 0.0, 0.1～999.9"));
        QVERIFY(S().GetModified());
        m_Page->InputTypeCombo()->setCurrentIndex(5);
        QCOMPARE(m_Page->Edit(SettingsField::RampRise)->text(), QStringLiteral("10"));

        m_Page->TempUnitCombo()->setCurrentIndex(1);
        m_Page->RampUnitCombo()->setCurrentIndex(2);
        QCOMPARE(m_Page->PUnitLabel()->text(), QStringLiteral("ﾟF"));
        QCOMPARE(m_Page->RiseUnitLabel()->text(), QStringLiteral("ﾟF/h"));
        QCOMPARE(m_Page->FallUnitLabel()->text(), QStringLiteral("ﾟF/h"));

        TypeInto(SettingsField::P, QStringLiteral("12.5"));
        QVERIFY(m_Page->Edit(SettingsField::P)->Validate());
        m_Page->TimeUnitCombo()->setCurrentIndex(1);
        QCOMPARE(m_Page->Edit(SettingsField::P)->text(), QStringLiteral("8.0"));
        QCOMPARE(m_Page->Edit(SettingsField::I)->text(), QStringLiteral("233.0"));
        QCOMPARE(m_Page->Edit(SettingsField::D)->text(), QStringLiteral("40.0"));
        QCOMPARE(m_Page->RangeLabel(SettingsField::I)->text(), QStringLiteral("0.0～999.9"));
        // I now takes tenths and at most 999.9.
        TypeInto(SettingsField::I, QStringLiteral("123.45"));
        QVERIFY(m_Page->Edit(SettingsField::I)->Validate());
        QCOMPARE(S().GetI(), 123.4f);
        TypeInto(SettingsField::I, QStringLiteral("1000"));
        QVERIFY(!m_Page->Edit(SettingsField::I)->Validate());
        QCOMPARE(S().GetI(), 123.4f);
    }

    // Guards against Enter on a combo doing anything but moving on, and
    // against filling the page marking the project modified.
    void enterOnComboMovesOnAndFillingChangesNothing() {
        QApplication::setActiveWindow(&m_Host->window);
        QVERIFY(QTest::qWaitForWindowActive(&m_Host->window));
        m_Page->Activate(project::kActivateTabClicked);
        QVERIFY(m_Page->InputTypeCombo()->hasFocus());
        QTest::keyClick(m_Page->InputTypeCombo(), Qt::Key_Return);
        QVERIFY(!m_Page->InputTypeCombo()->hasFocus());
        QCOMPARE(m_Page->InputTypeCombo()->currentIndex(), 5);
        QTest::keyClick(m_Page.get(), Qt::Key_Escape);
        QVERIFY(m_Host->window.isVisible());
        m_Page->RefreshControls();
        m_Page->RetranslateUi();
        QVERIFY(!S().GetModified());
    }

    // Guards against the refusal's list (label, tabs, value) shown with
    // the label's fixed tab stops, which do not line up, and against other
    // texts being changed on the way.
    void messageListsLineUpInTwoColumns() {
        const QString refused = MessageBoxText(LoadString(13005));
        QCOMPARE(refused.count(QStringLiteral("<tr>")), 6);
        QVERIFY(!refused.contains(QLatin1Char('\t')));
        QVERIFY(refused.contains(QStringLiteral("<tr><td>ST</td><td>&nbsp;&nbsp;：ON</td></tr>")));
        QVERIFY(refused.startsWith(QString::fromStdString(LoadString(13005)).section(QLatin1Char('\n'), 0, 0)));
        QCOMPARE(MessageBoxText("a\r\nb<c>"), QStringLiteral("a\nb<c>"));
        QCOMPARE(MessageBoxText("x\t\t: <1>\nnext"),
                 QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\"><tr><td>x</td><td>&nbsp;&nbsp;: &lt;1&gt;</td></tr></table>next"));
    }

    // Guards against New leaving entered settings on the page or marking
    // the fresh project modified, and against Open not showing the opened
    // project's settings.
    void newAndOpenRefreshThePage() {
        TypeInto(SettingsField::P, QStringLiteral("12.5"));
        QVERIFY(m_Page->Edit(SettingsField::P)->Validate());
        S().SetLogFile("/old/log.csv");
        S().SetModified(false);
        m_Page->OnNewProject();
        QCOMPARE(m_Page->Edit(SettingsField::P)->text(), QStringLiteral("8.0"));
        QCOMPARE(S().GetLogFile(), std::string());
        QVERIFY(!S().GetModified());

        S().SetD(55.0f);
        S().SetTemp_Unit(1);
        m_Page->OnProjectOpened();
        QCOMPARE(m_Page->Edit(SettingsField::D)->text(), QStringLiteral("55"));
        QCOMPARE(m_Page->TempUnitCombo()->currentIndex(), 1);
    }
};

// Settings complete inside the main window: the gate and the switch.
class SettingsCompleteTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;
    std::unique_ptr<CControllerLine> m_Line;
    std::unique_ptr<CScriptedShellUi> m_Ui;
    std::unique_ptr<CVarnexDlg> m_Window;

    CSettingsDlg* Page() const { return qobject_cast<CSettingsDlg*>(m_Window->PageAt(project::kPageSettings)); }

private slots:
    void init() {
        m_Env = std::make_unique<CTestEnvironment>();
        LineOptions options;
        options.kind = LineOptions::Kind::kVirtualController;
        options.timeScale = 1000.0;
        m_Line = CControllerLine::Open(options);
        m_Ui = std::make_unique<CScriptedShellUi>();
        ShellOptions shell;
        shell.programFolder = m_Env->Path(QStringLiteral("prog")).toStdString();
        CControllerLine* line = m_Line.get();
        shell.pages.Set(project::kPageSettings, [line](CPageHost& host, QWidget* parent) {
            return new CSettingsDlg(host, *line, parent);
        });
        for (int i = 1; i < project::kPageCount; ++i)
            shell.pages.Set(i, [i](CPageHost& host, QWidget* parent) { return new CRecordingPage(i, host, parent); });
        m_Window = std::make_unique<CVarnexDlg>(*m_Ui, std::move(shell));
        m_Window->OnNew();
        QVERIFY(Page() != nullptr);
    }
    void cleanup() {
        m_Window.reset();
        m_Ui.reset();
        m_Line.reset();
        m_Env.reset();
    }

    // Guards against the logging page opening when Set.csv could not be
    // saved, or not opening (nor taking the PID) when it was.
    void completeSavesThenOpensTheLoggingPage() {
        const std::string folder = GetSettingData()->GetWorkFolder();
        GetSettingData()->SetWorkFolder(folder + "/missing/folder");
        Page()->CompleteButton()->click();
        QCOMPARE(m_Ui->Texts(), std::vector<std::string>{LoadString(settings_ids::kSaveFailed)});
        QCOMPARE(m_Ui->shown[0].icon, MessageIcon::Error);
        QCoreApplication::processEvents();
        QCOMPARE(m_Window->CurrentPage(), 0);
        QCOMPARE(m_Window->Gate().HighestPage(), 0);

        GetSettingData()->SetWorkFolder(folder);
        Page()->Edit(SettingsField::P)->SetValue(6.2);
        GetSettingData()->SetP(6.2f);
        Page()->CompleteButton()->click();
        QCOMPARE(m_Ui->shown.size(), size_t(1));
        QCOMPARE(m_Window->Gate().HighestPage(), 1);
        QTRY_COMPARE(m_Window->CurrentPage(), 1);
        QCOMPARE(GetSettingData()->GetLogP(), double(6.2f));
        QVERIFY(QFile::exists(QString::fromStdString(folder + "/" + GetSettingData()->GetProjectPrefix() + "_Set.csv")));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    {
        SettingsPageTest page;
        status |= QTest::qExec(&page, argc, argv);
    }
    {
        SettingsCompleteTest complete;
        status |= QTest::qExec(&complete, argc, argv);
    }
    return status;
}

#include "SettingsPageTest.moc"
