// The port settings and version dialogs: which port is proposed, what OK
// stores, the texts shown.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

#include "resources/StringTable.h"
#include "tests/ui/UiFixture.h"
#include "ui/shell/PortSettingsDlg.h"
#include "ui/shell/VersionInfoDlg.h"

using varnex::CPortRegistry;
using varnex::CSerialPortEnumerator;
using varnex::PortCandidate;
using varnex::ui::CPortSettingsDlg;

namespace {

// Test data for one port. Only the number is given, because Ports() builds the device name from
// it: 5 becomes "/dev/ttyT5".
struct FakePort {
    int number;
    const char* description;
};

// A registry in which port n is "/dev/ttyT<n>", and an enumerator that lists
// the given ports.
CSerialPortEnumerator Ports(CPortRegistry& registry, const std::vector<FakePort>& ports, bool ok = true) {
    // Registering the names in ascending order before any discovery ties each name to its own
    // number. Without this, a list of ports 3 and 6 would be the first names the registry sees,
    // and the number 6 expected in the store would not match. The range reaches past 100 so that
    // port 101 can be used as well.
    for (int n = 1; n <= 120; ++n) registry.NumberOf("/dev/ttyT" + std::to_string(n));
    std::vector<PortCandidate> list;
    for (const FakePort& p : ports) list.push_back({"/dev/ttyT" + std::to_string(p.number), p.description});
    // The lambda keeps copies of the list and the flag, since both locals are gone once the
    // enumerator has been returned.
    return CSerialPortEnumerator(
        [list, ok](std::vector<PortCandidate>& out) {
            // The list is handed over even when ok is false, so a failed discovery can still carry
            // ports that the dialog must ignore.
            out = list;
            return ok;
        },
        registry);
}

}  // namespace

// QFETCH and addColumn pass the vector through Qt's meta-type system, which needs this declaration
// at global scope and ahead of their first use.
Q_DECLARE_METATYPE(std::vector<FakePort>)

class DialogsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;

private slots:
    // Qt Test calls init() and cleanup() around each data row too, so no two rows share an
    // environment.
    void init() { m_Env = std::make_unique<CTestEnvironment>(); }
    void cleanup() { m_Env.reset(); }

    void proposesPortInUseElseCablePortElseFirst_data() {
        QTest::addColumn<int>("comPort");
        QTest::addColumn<std::vector<FakePort>>("ports");
        QTest::addColumn<QString>("selected");
        // The cable's port is listed first here, so neither the cable rule nor the first-entry
        // rule would give port 5.
        QTest::newRow("port in use wins over the cable")
            << 5 << std::vector<FakePort>{{3, "USB Serial K31-UAXR5"}, {5, "serial"}} << "/dev/ttyT5(serial)";
        // The cable's port is second, so falling back to the first entry would show port 1 and
        // fail.
        QTest::newRow("no port chosen: the cable")
            << 0 << std::vector<FakePort>{{1, "serial"}, {7, "USB K31-UAXR5"}} << "/dev/ttyT7(USB K31-UAXR5)";
        QTest::newRow("port in use missing, no cable: the first")
            << 9 << std::vector<FakePort>{{2, "a"}, {4, "b"}} << "/dev/ttyT2(a)";
        QTest::newRow("port in use before a cable port")
            << 2 << std::vector<FakePort>{{2, "a"}, {4, "K31-UAXR5"}} << "/dev/ttyT2(a)";
    }
    // Guards against the dialog proposing another port than the one in use,
    // or ignoring the cable's model.
    void proposesPortInUseElseCablePortElseFirst() {
        QFETCH(int, comPort);
        QFETCH(std::vector<FakePort>, ports);
        QFETCH(QString, selected);
        // The port in use has to be stored before the dialog is built, because the proposal is
        // checked right after construction.
        GetSettingData()->SetComPort(comPort);
        CPortRegistry registry;
        CPortSettingsDlg dialog(Ports(registry, ports), nullptr);
        QCOMPARE(dialog.PortList()->count(), int(ports.size()));
        QCOMPARE(dialog.PortList()->currentText(), selected);
        QVERIFY(dialog.OkButton()->isEnabled());
        QCOMPARE(dialog.windowTitle(), QString::fromStdString(varnex::LoadString(135)));
    }

    // Guards against OK storing another port than the chosen one, Cancel
    // storing anything, or a number above 100 reaching the store.
    void okStoresTheChosenPortAndCancelNothing() {
        GetSettingData()->SetComPort(0);
        CPortRegistry registry;
        {
            CPortSettingsDlg dialog(Ports(registry, {{3, "a"}, {6, "b"}, {101, "c"}}), nullptr);
            dialog.PortList()->setCurrentIndex(1);
            dialog.CancelButton()->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(GetSettingData()->GetComPort(), 0);
        }
        {
            CPortSettingsDlg dialog(Ports(registry, {{3, "a"}, {6, "b"}, {101, "c"}}), nullptr);
            dialog.PortList()->setCurrentIndex(1);
            dialog.OkButton()->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(GetSettingData()->GetComPort(), 6);
        }
        {
            // This block relies on the one before it: index 2 is port 101, OK still closes the
            // dialog as accepted, and the store keeps the 6 saved earlier.
            CPortSettingsDlg dialog(Ports(registry, {{3, "a"}, {6, "b"}, {101, "c"}}), nullptr);
            dialog.PortList()->setCurrentIndex(2);
            dialog.OkButton()->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(GetSettingData()->GetComPort(), 6);
        }
    }

    // Guards against an OK that could store a port when there is none to
    // choose.
    void noPortOrFailedDiscoveryDisablesOk() {
        // The first pass is a discovery that succeeds with no ports, the second one that fails
        // although it lists port 1.
        for (bool discoveryOk : {true, false}) {
            CPortRegistry registry;
            CPortSettingsDlg dialog(Ports(registry, discoveryOk ? std::vector<FakePort>{}
                                                                : std::vector<FakePort>{{1, "a"}},
                                          discoveryOk),
                                    nullptr);
            QCOMPARE(dialog.PortList()->count(), 0);
            QVERIFY(!dialog.OkButton()->isEnabled());
            QVERIFY(dialog.CancelButton()->isEnabled());
        }
    }

    // Guards against the version dialog showing other texts than its strings.
    void versionDialogShowsItsStrings() {
        varnex::ui::CVersionInfoDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Halvane Simulatorのバージョン情報"));
        QCOMPARE(dialog.NameLabel()->text(), QStringLiteral("Halvane Simulator\n\nVersion 1.00"));
        QCOMPARE(dialog.NoticeLabel()->text(), QString::fromStdString(varnex::LoadString(3002)));
    }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
