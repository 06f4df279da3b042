// The simulation page's condition and graph dialogs as widgets: which
// entries each field refuses, how partners bound each other, the labels and
// read-only columns, and what OK hands to the page.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "resources/StringTable.h"
#include "tests/ui/UiFixture.h"
#include "ui/pages/PIDSimConditionSettingDlg.h"
#include "ui/pages/PIDSimGraphSettingDlg.h"

using varnex::pages::CPIDSimConditionSettingDlg;
using varnex::pages::CPIDSimGraphSettingDlg;
using varnex::ui::CNumberEdit;

namespace {

// Types a text into a field and leaves it (the check that runs on the way out).
QString Enter(CNumberEdit* edit, const QString& text) {
    edit->setText(text);
    edit->Validate();
    return edit->text();
}

QString Qs(int id) { return QString::fromStdString(varnex::LoadString(id)); }

// The current run's conditions of the tests.
SimConditions SampleConditions() {
    SimConditions c;
    c.MVUpperLimit = 80.0f;
    c.MVLowerLimit = 10.0f;
    c.SPRampTmUnit = 1;
    c.SPRampUpVal = 5.0f;
    c.SPRampDownVal = 3.0f;
    c.StepVal = -10.0f;
    c.StepStartTime = 600.0f;
    c.StepEndTime = 900.0f;
    c.StableRange = 1.0f;
    c.EasySim = false;
    c.ElectricPower = 1000;
    c.HeatVolumeChg = 1.0f;
    return c;
}

}  // namespace

class SimDialogsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;

private slots:
    void init() {
        m_Env = std::make_unique<CTestEnvironment>();
        GetProjectData()->NowRun().SetConditions(SampleConditions());
    }
    void cleanup() { m_Env.reset(); }

    void conditionFieldsRefuseEntriesOutsideTheirRows_data() {
        QTest::addColumn<int>("sensorType");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lower above upper") << 5 << "mvLower" << "85" << "10.0";
        QTest::newRow("lower equal to upper") << 5 << "mvLower" << "80" << "10.0";
        QTest::newRow("lower a tenth below upper") << 5 << "mvLower" << "79.9" << "79.9";
        QTest::newRow("upper at lower") << 5 << "mvUpper" << "10.0" << "80.0";
        QTest::newRow("upper a tenth above lower") << 5 << "mvUpper" << "10.1" << "10.1";
        QTest::newRow("upper above 100") << 5 << "mvUpper" << "100.1" << "80.0";
        QTest::newRow("step start after end") << 5 << "stepStart" << "901" << "600";
        QTest::newRow("step start at end") << 5 << "stepStart" << "900" << "900";
        QTest::newRow("step end before start") << 5 << "stepEnd" << "599" << "900";
        QTest::newRow("fall -1, whole type") << 5 << "rampDown" << "-1" << "-1";
        QTest::newRow("fall -2, whole type") << 5 << "rampDown" << "-2" << "3";
        QTest::newRow("fall -0.1, whole type cut to 0") << 5 << "rampDown" << "-0.1" << "0";
        QTest::newRow("fall -0.1, decimal type") << 1 << "rampDown" << "-0.1" << "-0.1";
        QTest::newRow("fall -1, decimal type") << 1 << "rampDown" << "-1" << "3.0";
        QTest::newRow("rise 1000, decimal type") << 1 << "rampUp" << "1000" << "5.0";
        QTest::newRow("rise 1000, whole type") << 5 << "rampUp" << "1000" << "1000";
        QTest::newRow("stable range 0") << 5 << "stableRange" << "0" << "1.0";
        QTest::newRow("factor 10.1") << 5 << "heatFactor" << "10.1" << "1.0";
        QTest::newRow("capacity 100001") << 5 << "electricPower" << "100001" << "1000";
        QTest::newRow("step size -100") << 5 << "stepVal" << "-100" << "-100.0";
    }
    // Guards against a field that takes a value its row excludes (crossed MV
    // limits, a step that ends before it starts, a ramp fall below the
    // input type's -1 / -0.1) or refuses one it allows.
    void conditionFieldsRefuseEntriesOutsideTheirRows() {
        QFETCH(int, sensorType);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QVERIFY(GetSettingData()->SetSensor_Type(sensorType));
        GetProjectData()->NowRun().SetConditions(SampleConditions());
        CPIDSimConditionSettingDlg dialog;
        auto* edit = dialog.findChild<CNumberEdit*>(field);
        QVERIFY(edit != nullptr);
        QCOMPARE(Enter(edit, typed), shown);
    }

    // Guards against a partner bound taken from the value at opening instead
    // of the partner's accepted value.
    void partnersFollowEachOthersAcceptedValue() {
        CPIDSimConditionSettingDlg dialog;
        QCOMPARE(Enter(dialog.MVUpperEdit(), "50"), QStringLiteral("50.0"));
        QCOMPARE(Enter(dialog.MVLowerEdit(), "60"), QStringLiteral("10.0"));
        QCOMPARE(Enter(dialog.MVLowerEdit(), "49.9"), QStringLiteral("49.9"));
        QCOMPARE(Enter(dialog.StepEndEdit(), "1200"), QStringLiteral("1200"));
        QCOMPARE(Enter(dialog.StepStartEdit(), "1100"), QStringLiteral("1100"));
        QCOMPARE(Enter(dialog.StepEndEdit(), "1000"), QStringLiteral("1200"));
    }

    // Guards against ramp labels that do not follow the selected time unit or
    // the temperature unit, and a stable range label in the wrong unit.
    void labelsFollowTheUnits() {
        QVERIFY(GetSettingData()->SetTemp_Unit(1));
        CPIDSimConditionSettingDlg dialog;
        QCOMPARE(dialog.RampUpLabel()->text(), Qs(26016));     // degF per minute
        QCOMPARE(dialog.RampDownLabel()->text(), Qs(26019));
        dialog.TimeUnitCombo()->setCurrentIndex(2);
        QCOMPARE(dialog.RampUpLabel()->text(), Qs(26017));
        QCOMPARE(dialog.RampDownLabel()->text(), Qs(26020));
        QVERIFY(!dialog.findChildren<QLabel*>().isEmpty());
        bool stable = false;
        for (QLabel* label : dialog.findChildren<QLabel*>()) stable = stable || label->text() == Qs(26025);
        QVERIFY(stable);
    }

    // Guards against a recorded column filled from a run without rows, a
    // stable range that does not reach the other columns at once, and a
    // capacity product that does not follow its fields.
    void readOnlyColumnsAndImmediateReactions() {
        CSettingData& s = *GetSettingData();
        SimConditions base = SampleConditions();
        base.MVUpperLimit = 70.0f;
        s.BasRun().SetConditions(base);
        s.MemRun().SetConditions(base);
        {
            CPIDSimConditionSettingDlg dialog;
            QCOMPARE(dialog.ColumnEdit(1, 0)->text(), QStringLiteral("70.0"));
            QCOMPARE(dialog.ColumnEdit(1, 2)->text(), Qs(26101));
            QCOMPARE(dialog.ColumnEdit(0, 0)->text(), QString());   // recorded run has no rows
            QCOMPARE(dialog.CapacityTimesFactor()->text(), QStringLiteral("1000.0"));
            Enter(dialog.HeatFactorEdit(), "1.5");
            QCOMPARE(dialog.CapacityTimesFactor()->text(), QStringLiteral("1500.0"));
            Enter(dialog.ElectricPowerEdit(), "2000");
            QCOMPARE(dialog.CapacityTimesFactor()->text(), QStringLiteral("3000.0"));
            Enter(dialog.StableRangeEdit(), "2.5");
            QCOMPARE(dialog.ColumnEdit(1, 8)->text(), QStringLiteral("2.5"));
            QCOMPARE(dialog.ColumnEdit(0, 8)->text(), QString());
        }
        QVERIFY(s.MemRun().SetCount(3));
        CPIDSimConditionSettingDlg dialog;
        QCOMPARE(dialog.ColumnEdit(0, 0)->text(), QStringLiteral("70.0"));
        Enter(dialog.StableRangeEdit(), "3.0");
        QCOMPARE(dialog.ColumnEdit(0, 8)->text(), QStringLiteral("3.0"));
    }

    // Guards against OK without checking the field still being edited, and
    // against OK or Cancel writing the store themselves (the page stores).
    void okChecksPendingEntriesAndHandsThemOver() {
        CPIDSimConditionSettingDlg dialog;
        dialog.StepValEdit()->setText(QStringLiteral("25.55"));   // not left yet
        dialog.MVLowerEdit()->setText(QStringLiteral("95"));      // above the upper limit
        dialog.EasySimCombo()->setCurrentIndex(1);
        dialog.OkButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const SimConditions e = dialog.Entered();
        QCOMPARE(e.StepVal, 25.5f);
        QCOMPARE(e.MVLowerLimit, 10.0f);
        QVERIFY(e.EasySim);
        QCOMPARE(dialog.AtOpening().StepVal, -10.0f);
        QCOMPARE(GetProjectData()->NowRun().GetConditions().StepVal, -10.0f);
    }

    // Guards against a value the field cannot show exactly counting as a
    // change (a new run) when the user changed nothing.
    void untouchedFieldsHandBackTheValuesAtOpening() {
        SimConditions c = SampleConditions();
        c.MVUpperLimit = 99.95f;
        c.StableRange = 0.15f;
        c.HeatVolumeChg = 1.05f;
        GetProjectData()->NowRun().SetConditions(c);
        CPIDSimConditionSettingDlg dialog;
        dialog.OkButton()->click();
        const SimConditions e = dialog.Entered();
        QCOMPARE(e.MVUpperLimit, c.MVUpperLimit);
        QCOMPARE(e.StableRange, c.StableRange);
        QCOMPARE(e.HeatVolumeChg, c.HeatVolumeChg);
        QCOMPARE(e.ElectricPower, c.ElectricPower);
    }

    void graphFieldsRefuseEntriesOutsideTheirRows_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("time max 0") << "timeMax" << "0" << "1800";
        QTest::newRow("time max 0.5") << "timeMax" << "0.5" << "1800";
        QTest::newRow("time max 1") << "timeMax" << "1" << "1";
        QTest::newRow("time max 60001") << "timeMax" << "60001" << "1800";
        QTest::newRow("PV min at max") << "pvMin" << "300" << "0";
        QTest::newRow("PV min below -999") << "pvMin" << "-1000" << "0";
        QTest::newRow("PV max at min") << "pvMax" << "0" << "300";
        QTest::newRow("PV max above 9999") << "pvMax" << "10000" << "300";
        QTest::newRow("MV max cut") << "mvMax" << "99.99" << "99.9";
        QTest::newRow("MV min at max") << "mvMin" << "100" << "0.0";
    }
    // Guards against a zero or fractional run span, and axis pairs whose
    // minimum reaches their maximum.
    void graphFieldsRefuseEntriesOutsideTheirRows() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CSettingData& s = *GetSettingData();
        s.SetGraphPVMin(0.0f);
        s.SetGraphPVMax(300.0f);
        s.SetGraphTimeMax(1800.0f);
        CPIDSimGraphSettingDlg dialog;
        QVERIFY(!dialog.TimeMinEdit()->isEnabled());
        auto* edit = dialog.findChild<CNumberEdit*>(field);
        QVERIFY(edit != nullptr);
        QCOMPARE(Enter(edit, typed), shown);
    }

    // Guards against OK taking an unchecked entry, or losing the time
    // maximum at opening that decides whether a new run is needed.
    void graphOkChecksPendingEntries() {
        CSettingData& s = *GetSettingData();
        s.SetGraphPVMax(300.0f);
        s.SetGraphTimeMax(1800.0f);
        CPIDSimGraphSettingDlg dialog;
        dialog.TimeMaxEdit()->setText(QStringLiteral("0"));
        dialog.PVMaxEdit()->setText(QStringLiteral("450.7"));
        dialog.OkButton()->click();
        const CPIDSimGraphSettingDlg::Values v = dialog.Entered();
        QCOMPARE(v.timeMax, 1800.0f);
        QCOMPARE(v.pvMax, 450.0f);
        QCOMPARE(dialog.TimeMaxAtOpening(), 1800.0f);
        QCOMPARE(s.GetGraphPVMax(), 300.0f);
    }
};

QTEST_MAIN(SimDialogsTest)
#include "SimDialogsTest.moc"
