#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "comm/ComService.h"
#include "comm/PortRegistry.h"
#include "comm/SerialPort.h"
#include "platform/SerialDevice.h"
#include "tests/comm/FakeController.h"
#include "tests/store/StoreFixture.h"

using namespace varnex;

namespace {

// ---------------- Line settings ----------------

termios CookedTermios() {
    termios t{};
    t.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | IGNPAR | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    t.c_cflag = CS8 | CREAD | CRTSCTS | HUPCL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    return t;
}

// Guards against the default line (7 data bits, even parity, 2 stop bits) or raw mode being set wrongly.
TEST(LineSettings, DefaultLineIsRaw7E2WithErrorMarking) {
    termios t = CookedTermios();
    ASSERT_TRUE(BuildRawTermios(t, LineSettings{}));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
    EXPECT_TRUE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & PARODD);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE((t.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD));
    EXPECT_TRUE(t.c_iflag & INPCK);
    EXPECT_TRUE(t.c_iflag & PARMRK);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP | IGNPAR | BRKINT));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B38400));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B38400));
}

struct LineCase {
    const char* name;
    LineSettings line;
    bool ok;
    tcflag_t set;      // cflag bits that must be set
    tcflag_t clear;    // cflag bits that must be clear
};

// Guards against parity, stop-bit or size choices mapped to the wrong bits, or impossible ones accepted.
TEST(LineSettings, EachLineValueMapsOrIsRefused) {
    const LineCase cases[] = {
        {"8N1 9600", {9600, 8, 0, 0}, true, CS8, PARENB | CSTOPB},
        {"odd", {38400, 7, 1, 2}, true, PARENB | PARODD, CMSPAR},
        {"mark", {38400, 7, 3, 2}, true, PARENB | PARODD | CMSPAR, 0},
        {"space", {38400, 7, 4, 2}, true, PARENB | CMSPAR, PARODD},
        {"1.5 stop bits with 5 data bits", {38400, 5, 0, 1}, true, CSTOPB, 0},
        {"1.5 stop bits with 7 data bits", {38400, 7, 2, 1}, false, 0, 0},
        {"speed without constant", {12345, 7, 2, 2}, false, 0, 0},
        {"9 data bits", {38400, 9, 2, 2}, false, 0, 0},
        {"parity 5", {38400, 7, 5, 2}, false, 0, 0},
        {"stop bits 3", {38400, 7, 2, 3}, false, 0, 0},
    };
    for (const LineCase& c : cases) {
        termios t = CookedTermios();
        const termios before = t;
        std::string error;
        EXPECT_EQ(BuildRawTermios(t, c.line, &error), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(t.c_cflag & c.set, c.set) << c.name;
            EXPECT_EQ(t.c_cflag & c.clear, 0u) << c.name;
            EXPECT_EQ((t.c_iflag & INPCK) != 0, c.line.parity != 0) << c.name;
        } else {
            EXPECT_FALSE(error.empty()) << c.name;
            EXPECT_EQ(t.c_cflag, before.c_cflag) << c.name;
        }
    }
}

// ---------------- Error marks ----------------

struct MarkCase {
    const char* name;
    std::vector<std::string> chunks;
    std::string data;
    bool error;
};

// Guards against error marks passed on as data, doubled 0xFF kept double, or marks cut between reads missed.
TEST(LineMarkDecoder, RemovesMarksAndReportsErrors) {
    using namespace std::string_literals;
    const MarkCase cases[] = {
        {"plain", {"\x02" "0100\x03" "A"s}, "\x02" "0100\x03" "A"s, false},
        {"escaped 0xFF", {"A\xFF\xFF" "B"s}, "A\xFF" "B"s, false},
        {"parity mark", {"AB\xFF\x00" "CD"s}, "ABD", true},
        {"mark cut after 0xFF", {"AB\xFF"s, "\x00" "CD"s}, "ABD", true},
        {"mark cut after 0xFF 0x00", {"AB\xFF\x00"s, "CD"s}, "ABD", true},
        {"escaped 0xFF cut", {"A\xFF"s, "\xFF"s}, "A\xFF"s, false},
    };
    for (const MarkCase& c : cases) {
        CLineMarkDecoder decoder;
        std::string out;
        bool error = false;
        for (const std::string& chunk : c.chunks) error = decoder.Decode(chunk, out) || error;
        EXPECT_EQ(out, c.data) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_FALSE(decoder.HasPending()) << c.name;
    }
}

// ---------------- A real pseudo-terminal ----------------

// A pseudo-terminal pair whose master side a scripted controller answers.
class PseudoTerminal : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        char name[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        slavePath = name;
        S().SetComPort(PortRegistry().NumberOf(slavePath));
    }
    void TearDown() override {
        StopPeer();
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        FreshStore::TearDown();
    }
    void StartPeer() {
        peer = std::thread([this] {
            std::string buffer;
            while (!stop.load()) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
                char bytes[512];
                const ssize_t n = ::read(master, bytes, sizeof bytes);
                if (n <= 0) continue;
                buffer.append(bytes, static_cast<size_t>(n));
                frame::RequestFrame request;
                for (;;) {
                    const frame::RequestParse parsed = frame::TakeRequestFrame(buffer, request);
                    if (parsed == frame::RequestParse::kIncomplete) break;
                    if (parsed != frame::RequestParse::kOk) continue;
                    const std::string answer = controller.AnswerTo(frame::BuildRequestFrame(request.commandText));
                    // The answer goes out in two pieces, as a slow line delivers it.
                    (void)!::write(master, answer.data(), answer.size() / 2);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    (void)!::write(master, answer.data() + answer.size() / 2, answer.size() - answer.size() / 2);
                }
            }
        });
    }
    void StopPeer() {
        stop.store(true);
        if (peer.joinable()) peer.join();
    }

    int master = -1;
    int slave = -1;
    std::string slavePath;
    test::CFakeController controller;
    std::thread peer;
    std::atomic<bool> stop{false};
};

// Guards against the termios path (open, raw mode, non-blocking reads, writes) failing on a real terminal.
TEST_F(PseudoTerminal, SettingsAreReadThroughARealTerminal) {
    controller.Set(q7r::kP, 123);
    controller.Set(q7r::kSensorType, 6);
    controller.option = 1;
    StartPeer();
    CComService service;
    SettingsRecord r;
    ASSERT_EQ(service.LoadSettings(r), 0);
    StopPeer();
    EXPECT_FLOAT_EQ(r.P, 12.3f);
    EXPECT_EQ(r.Sensor_Type, 6);
    EXPECT_EQ(r.EventInput1_Fitted, 1);
    EXPECT_EQ(S().GetTC_Type(), "Q7AR-P12345-ABC");
}

// Guards against two port objects sharing the device, or a closed port locking out the next open.
TEST_F(PseudoTerminal, PortIsExclusiveAndCanBeReopened) {
    CSerialPort first, second;
    ASSERT_EQ(first.Connect(), 0);
    EXPECT_EQ(second.Connect(), -2);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(first.Disconnect(), 0);
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.Connect(), 0);
    EXPECT_EQ(first.Connect(), -2);
}

// Guards against a line speed the platform cannot set being accepted, or an unknown port number opening anything.
TEST_F(PseudoTerminal, BadSpeedAndUnknownPortAreRefused) {
    CSerialPort port;
    S().SetBaudRate(12345);
    EXPECT_EQ(port.Connect(), -4);
    S().SetBaudRate(38400);
    EXPECT_EQ(port.Connect(), 0);
    S().SetComPort(0);
    EXPECT_EQ(port.Connect(), -2);
    EXPECT_FALSE(port.IsOpen());
}

// Guards against 0xFF data bytes from the line being taken for error marks or doubled.
TEST_F(PseudoTerminal, BytesPassUnchangedIncluding0xFF) {
    CSerialPort port;
    ASSERT_EQ(port.Connect(), 0);
    const std::string sent("A\xFF\x00" "B\r\n\x03", 7);
    ASSERT_EQ(::write(master, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    std::string got;
    for (int i = 0; i < 200 && got.size() < sent.size(); ++i) {
        std::string chunk;
        int count = 0;
        ASSERT_EQ(port.Read(chunk, count), 0);
        EXPECT_EQ(count, static_cast<int>(chunk.size()));
        got += chunk;
        if (got.size() < sent.size()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(got, sent);
    ASSERT_TRUE(port.Write("\x02" "xyz"));
    char back[8] = {};
    pollfd p{master, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(::read(master, back, sizeof back), 4);
    EXPECT_EQ(std::string(back, 4), "\x02" "xyz");
}

}  // namespace
