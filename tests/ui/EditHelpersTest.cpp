// The number field and the message area as widgets: the check runs on the
// way out of a field and on Enter, a refused entry returns to the last
// accepted text, values are cut; the message area keeps its line limit.

#include <QtTest>

#include <memory>

#include "tests/ui/UiFixture.h"
#include "ui/shell/MessageArea.h"
#include "ui/shell/NumberEdit.h"

using varnex::ui::CMessageArea;
using varnex::ui::CNumberEdit;

class EditHelpersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_Form;
    CNumberEdit* m_Edit = nullptr;
    CNumberEdit* m_Other = nullptr;

private slots:
    void init() {
        m_Form = std::make_unique<QWidget>();
        m_Edit = new CNumberEdit(m_Form.get());
        m_Other = new CNumberEdit(m_Form.get());
        m_Other->move(0, 40);
        m_Edit->SetRange(1, -100.0, 100.0);
        m_Edit->SetValue(2.5);
        m_Form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_Form.get()));
    }
    void cleanup() { m_Form.reset(); }

    void leavingTheFieldChecksIt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("cut, not rounded") << "2.99" << "2.9" << true;
        QTest::newRow("minus zero") << "-0.0" << "0.0" << true;
        QTest::newRow("small negative") << "-0.04" << "0.0" << true;
        QTest::newRow("lone minus") << "-" << "0.0" << true;
        QTest::newRow("plus sign") << "+5" << "2.5" << false;
        QTest::newRow("exponent") << "1e3" << "2.5" << false;
        QTest::newRow("trailing blank") << "5 " << "2.5" << false;
        QTest::newRow("comma") << "5,0" << "2.5" << false;
        QTest::newRow("empty") << "" << "2.5" << false;
        QTest::newRow("above range") << "100.1" << "2.5" << false;
        QTest::newRow("same value, other form") << "2.50" << "2.5" << false;
    }
    // Guards against a refused entry that stays in the field, a value that
    // is rounded instead of cut, and a signal for an unchanged value.
    void leavingTheFieldChecksIt() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, accepted);
        QSignalSpy spy(m_Edit, &CNumberEdit::valueAccepted);
        m_Edit->setFocus();
        m_Edit->setText(typed);
        m_Other->setFocus();
        QTRY_VERIFY(m_Other->hasFocus());
        QCOMPARE(m_Edit->text(), shown);
        QCOMPARE(spy.count(), accepted ? 1 : 0);
        QCOMPARE(QString::fromStdString(m_Edit->LastAccepted()), accepted ? shown : QStringLiteral("2.5"));
    }

    // Guards against Enter leaving the entry unchecked.
    void enterChecksTheField() {
        m_Edit->setFocus();
        m_Edit->clear();
        QTest::keyClicks(m_Edit, QStringLiteral("7.77"));
        QTest::keyClick(m_Edit, Qt::Key_Return);
        QCOMPARE(m_Edit->text(), QStringLiteral("7.7"));
        QCOMPARE(m_Edit->Value(), 7.7);
    }

    // Guards against a value put in by the page being cut (it rounds as
    // printf does) or not becoming the text a refused entry returns to.
    void setValueRoundsAndBecomesTheLastAcceptedText() {
        m_Edit->SetValue(2.99);
        QCOMPARE(m_Edit->text(), QStringLiteral("3.0"));
        m_Edit->setText(QStringLiteral("x"));
        QVERIFY(!m_Edit->Validate());
        QCOMPARE(m_Edit->text(), QStringLiteral("3.0"));
    }

    // Guards against a from-to pair whose lower bound can reach the upper
    // one (or the other way round).
    void pairKeepsLowerBelowUpper() {
        CNumberEdit* lower = m_Edit;
        CNumberEdit* upper = m_Other;
        lower->SetLowerOf(upper, 0, 0.0);
        upper->SetUpperOf(lower, 0, 100.0);
        lower->SetValue(10);
        upper->SetValue(20);
        lower->setText(QStringLiteral("20"));
        QVERIFY(!lower->Validate());
        QCOMPARE(lower->text(), QStringLiteral("10"));
        upper->setText(QStringLiteral("10"));
        QVERIFY(!upper->Validate());
        QCOMPARE(upper->text(), QStringLiteral("20"));
        lower->setText(QStringLiteral("15.9"));
        QVERIFY(lower->Validate());
        QCOMPARE(lower->text(), QStringLiteral("15"));
        upper->setText(QStringLiteral("101"));
        QVERIFY(!upper->Validate());
        QCOMPARE(upper->text(), QStringLiteral("20"));
    }

    // Guards against a message area that grows past its limit or drops
    // the wrong line.
    void messageAreaKeepsItsLineLimit() {
        CMessageArea area(3);
        for (const char* text : {"a", "b", "c", "d"}) area.AppendLine(QString::fromUtf8(text));
        QCOMPARE(area.toPlainText(), QStringLiteral("b\nc\nd"));
        area.RemoveLine(QStringLiteral("c"));
        QCOMPARE(area.toPlainText(), QStringLiteral("b\nd"));
        QVERIFY(area.isReadOnly());
        area.Clear();
        area.AppendLine(QStringLiteral("シミュレーションを中止しました。"));
        QCOMPARE(area.toPlainText(), QStringLiteral("シミュレーションを中止しました。"));
    }
};

QTEST_MAIN(EditHelpersTest)
#include "EditHelpersTest.moc"
