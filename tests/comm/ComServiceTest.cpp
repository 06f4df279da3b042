#include <gtest/gtest.h>

#include "comm/ComService.h"
#include "tests/comm/FakeController.h"
#include "tests/store/StoreFixture.h"

using namespace varnex;
using varnex::test::CFakeController;
using varnex::test::CFakeLine;
using varnex::test::FakePortFactory;
using Seq = std::vector<std::string>;

namespace {

const std::string kIdentify[] = {"CONNECT", "05A0", "DISCONNECT"};

// A port list of fixed candidates with a registry of its own.
CSerialPortEnumerator FixedPorts(CPortRegistry& registry, std::vector<PortCandidate> ports, bool ok = true) {
    return CSerialPortEnumerator(
        [ports, ok](std::vector<PortCandidate>& found) {
            found = ports;
            return ok;
        },
        registry);
}

class ComService : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        controller.Attach(line);
    }

    CManualClock clock;
    CFakeLine line{clock};
    CFakeController controller;
    CPortRegistry registry;
    CComService service{FakePortFactory(line), clock, FixedPorts(registry, {})};
};

// Guards against requests of a logging run reaching the line before going online.
TEST_F(ComService, RequestsBeforeOnlineAreRefusedWithoutSending) {
    bool at = false;
    float a = 0, b = 0, c = 0;
    EXPECT_EQ(service.Offline(true), -14);
    EXPECT_EQ(service.AtExecuteOnlineOperation(), -14);
    EXPECT_EQ(service.AtCancelOnlineOperation(), -14);
    EXPECT_EQ(service.StopOnlineOperation(), -14);
    EXPECT_EQ(service.LoadLoggingStart(a, b, c), -14);
    EXPECT_EQ(service.LoadLoggingDatas(at, a, b, c, false), -14);
    EXPECT_EQ(service.UpdateLoggingSP(100.0), -14);
    EXPECT_TRUE(line.log.empty());
}

// Guards against forgetting the identified model, or identifying with the command set's port open.
TEST_F(ComService, OnlineIdentifiesRemembersModelAndGoesOnline) {
    bool was = false;
    ASSERT_EQ(service.Online(was), 0);
    EXPECT_TRUE(service.IsOnline());
    EXPECT_EQ(S().GetTC_Type(), "Q7AR-P12345-ABC");
    ASSERT_GE(line.log.size(), 4u);
    EXPECT_EQ(Seq(line.log.begin(), line.log.begin() + 3), Seq(std::begin(kIdentify), std::end(kIdentify)));
    EXPECT_EQ(line.maxOpenPorts, 1);
    EXPECT_EQ(line.openPorts, 1);
    line.log.clear();
    EXPECT_EQ(service.Offline(was), 0);
    EXPECT_FALSE(service.IsOnline());
    EXPECT_EQ(line.openPorts, 0);
    EXPECT_EQ(service.Offline(was), -14);
}

// Guards against checking the pattern again for a model the project already knows.
TEST_F(ComService, KnownModelIsAcceptedWithoutThePatternCheck) {
    controller.model = "Q7AR-X12345-ABC";   // would fail the pattern check
    S().SetTC_Type("Q7AR-X12345-ABC");
    bool was = false;
    EXPECT_EQ(service.Online(was), 0);
    EXPECT_TRUE(service.IsOnline());
}

// Guards against working with a controller of another model than the project was set up with.
TEST_F(ComService, OtherModelThanTheProjectsIsRefusedBeforeCreatingTheCommandSet) {
    S().SetTC_Type("Q7AR-P12345-ABC");
    controller.model = "Q7AR-P99999-ABC";
    bool was = false;
    EXPECT_EQ(service.Online(was), -12);
    EXPECT_FALSE(service.IsOnline());
    EXPECT_EQ(line.log, Seq(std::begin(kIdentify), std::end(kIdentify)));
    EXPECT_EQ(S().GetTC_Type(), "Q7AR-P12345-ABC");
}

struct ModelCase {
    const char* name;
    const char* model;
    int code;
};

// Guards against accepting unsupported models or remembering them in the project.
TEST_F(ComService, UnsupportedModelsAreRefusedAndNotRemembered) {
    const ModelCase cases[] = {
        {"family model, neither P nor T", "Q7AR-X12345-ABC", -11},
        {"family model, T pattern too short", "Q7AR-T12345-ABC", -11},
        {"another family", "Q8AR-P12345-ABC", -13},
        {"empty model text", "", -13},
    };
    for (const ModelCase& c : cases) {
        S().SetTC_Type("");
        controller.model = c.model;
        line.log.clear();
        SettingsRecord r;
        EXPECT_EQ(service.LoadSettings(r), c.code) << c.name;
        EXPECT_FALSE(service.IsOnline()) << c.name;
        EXPECT_EQ(S().GetTC_Type(), "") << c.name;
        EXPECT_EQ(line.log, Seq(std::begin(kIdentify), std::end(kIdentify))) << c.name;
    }
}

// Guards against a failed identification leaving the temporary port open.
TEST_F(ComService, SilentControllerFailsIdentificationAndClosesThePort) {
    controller.silentOn.insert("05A0");
    bool was = false;
    EXPECT_EQ(service.Online(was), 1);
    EXPECT_EQ(line.openPorts, 0);
    EXPECT_FALSE(service.IsOnline());
}

// Guards against a port that cannot be opened being reported as another failure.
TEST_F(ComService, PortOpenFailureIsPassedThrough) {
    line.connectResults = {-2};
    SettingsRecord r;
    EXPECT_EQ(service.LoadSettings(r), -2);
    EXPECT_TRUE(line.frames.empty());
}

// Guards against a failed going-online leaving the port open.
TEST_F(ComService, FailedOnlineClosesThePort) {
    controller.silentOn.insert("0101C0FFFE000001");
    bool was = false;
    EXPECT_EQ(service.Online(was), 1);
    EXPECT_EQ(line.openPorts, 0);
}

// Guards against a failed online step leaving write enable on when the controller had it off.
TEST_F(ComService, FailedOnlinePutsWriteEnableBackAsFound) {
    controller.status = 0;
    controller.errorOn.insert("30050100");   // RUN refused after write enable was switched on
    bool was = true;
    EXPECT_EQ(service.Online(was), 1);
    EXPECT_FALSE(was);
    const Seq cmds = line.Commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back(), "30050000");
    EXPECT_EQ(line.openPorts, 0);
}

// Guards against the settings read leaving the port open or losing the record.
TEST_F(ComService, LoadSettingsIdentifiesReadsAndCloses) {
    controller.Set(q7r::kP, 123);
    SettingsRecord r;
    ASSERT_EQ(service.LoadSettings(r), 0);
    EXPECT_FLOAT_EQ(r.P, 12.3f);
    EXPECT_EQ(line.openPorts, 0);
    EXPECT_EQ(line.maxOpenPorts, 1);
    EXPECT_EQ(S().GetTC_Type(), "Q7AR-P12345-ABC");
}

// Guards against a failed settings write leaving the port open.
TEST_F(ComService, FailedSaveClosesThePort) {
    controller.silentOn.insert("30050700");
    EXPECT_EQ(service.SaveSettings(), 1);
    EXPECT_EQ(line.openPorts, 0);
}

// Guards against requests being forwarded with the wrong command after going online.
TEST_F(ComService, LoggingRequestsAreForwardedWhileOnline) {
    bool was = false;
    ASSERT_EQ(service.Online(was), 0);
    line.log.clear();
    EXPECT_EQ(service.UpdateLoggingSP(50.0), 0);
    EXPECT_EQ(service.AtExecuteOnlineOperation(), 0);
    EXPECT_EQ(service.StopOnlineOperation(), 0);
    EXPECT_EQ(line.log, (Seq{"0102C10003000001" "00000032", "30050301", "30050101"}));
}

// Guards against out-of-list indexes reading past the port list.
TEST_F(ComService, PortItemOutsideTheListIsMinus16) {
    CComService withPorts(FakePortFactory(line), clock,
                          FixedPorts(registry, {{"/dev/ttyUSB0", "cable"}, {"/dev/ttyS0", ""}}));
    int count = 0;
    ASSERT_EQ(withPorts.GetPortItemCount(count), 0);
    ASSERT_EQ(count, 2);
    int number = 0;
    std::string name, description;
    EXPECT_EQ(withPorts.GetPortItemInfo(-1, number, name, description), -16);
    EXPECT_EQ(withPorts.GetPortItemInfo(count, number, name, description), -16);
    EXPECT_EQ(withPorts.GetPortItemInfo(1, number, name, description), 0);
    EXPECT_EQ(name, "/dev/ttyS0");
}

// Guards against a discovery failure being reported as an empty list.
TEST_F(ComService, DiscoveryFailureIsMinus16) {
    CComService failing(FakePortFactory(line), clock, FixedPorts(registry, {}, false));
    int count = 7;
    EXPECT_EQ(failing.GetPortItemCount(count), -16);
}

// ---------------- Port choice ----------------

class SelectCable : public ComService {
protected:
    int Select(std::vector<PortCandidate> ports, bool ok = true) {
        CComService s(FakePortFactory(line), clock, FixedPorts(registry, std::move(ports), ok));
        return SelectCablePort(s);
    }
};

// Guards against replacing a port the user has chosen.
TEST_F(SelectCable, ChosenPortIsKept) {
    S().SetComPort(9);
    EXPECT_EQ(Select({{"/dev/ttyUSB0", "Maker K31-UAXR5"}}), 0);
    EXPECT_EQ(S().GetComPort(), 9);
}

// Guards against choosing a later cable port, or not preferring the cable at all.
TEST_F(SelectCable, LowestNumberedCablePortWins) {
    registry.NumberOf("/dev/ttyS0");                        // 1
    const int cableA = registry.NumberOf("/dev/ttyUSB3");   // 2
    registry.NumberOf("/dev/ttyUSB1");                      // 3
    EXPECT_EQ(Select({{"/dev/ttyUSB1", "Maker USB-Serial K31-UAXR5"},
                      {"/dev/ttyS0", ""},
                      {"/dev/ttyUSB3", "Maker K31-UAXR5 rev2"}}),
              0);
    EXPECT_EQ(S().GetComPort(), cableA);
}

// Guards against leaving no port chosen when ports exist but none shows the cable.
TEST_F(SelectCable, WithoutCableTheFirstPortIsChosen) {
    registry.NumberOf("/dev/ttyS0");
    EXPECT_EQ(Select({{"/dev/ttyUSB0", "Other adapter"}, {"/dev/ttyS0", ""}}), 0);
    EXPECT_EQ(S().GetComPort(), registry.NumberOf("/dev/ttyS0"));
}

// Guards against success reported when there is no port or discovery failed.
TEST_F(SelectCable, NoPortOrFailedDiscoveryIsReported) {
    EXPECT_EQ(Select({}), -2);
    EXPECT_EQ(S().GetComPort(), 0);
    EXPECT_EQ(Select({{"/dev/ttyUSB0", "K31-UAXR5"}}, false), -16);
    EXPECT_EQ(S().GetComPort(), 0);
}

// Guards against storing a port number above 100.
TEST_F(SelectCable, PortNumberAbove100IsNotStored) {
    for (int i = 0; i < 100; ++i) registry.NumberOf("/dev/filler" + std::to_string(i));
    EXPECT_EQ(Select({{"/dev/ttyUSB9", "K31-UAXR5"}}), 0);
    EXPECT_EQ(S().GetComPort(), 0);
}

}  // namespace
