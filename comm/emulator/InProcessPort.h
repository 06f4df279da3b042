#pragma once
// The virtual controller on a line without a device: a port whose writes go
// straight to a CVirtualController and whose reads return its answers. With
// a CManualClock and a stepped logging session a whole experiment then runs
// in virtual time, exactly repeatable, in milliseconds of real time.
//
//   CManualClock clock(start);
//   CVirtualController controller(clock);
//   InProcessLine line(controller);
//   CComService service(InProcessPortFactory(line), clock);
//
// The line outlives every port made from it. Ports of one line are used by
// one thread at a time (as a CComService is).

#include <memory>
#include <string>

#include "comm/Frame.h"
#include "comm/SerialPort.h"
#include "comm/emulator/VirtualController.h"

namespace varnex::emu {

// What the ports of one line share: the controller and the line's counters.
struct InProcessLine {
    explicit InProcessLine(CVirtualController& c) : controller(c) {}
    CVirtualController& controller;
    // Sample reads (four variables: PV, status, SP, MV) left unanswered, counted down.
    int dropSampleReads = 0;
    // The cable is pulled: requests are lost, nothing is answered.
    bool silent = false;
    int connects = 0;
    int openPorts = 0;
    int sampleReads = 0;
};

class CInProcessPort : public ISerialPort {
public:
    explicit CInProcessPort(InProcessLine& line) : m_Line(line) {}
    ~CInProcessPort() override;
    CInProcessPort(const CInProcessPort&) = delete;
    CInProcessPort& operator=(const CInProcessPort&) = delete;

    int Connect() override;
    int Disconnect() override;
    bool IsOpen() const override { return m_Open; }
    // Everything answered since the last read, at once.
    int Read(std::string& chunk, int& count) override;
    // Takes one request frame and queues the controller's answer.
    bool Write(const std::string& bytes) override;

    // The request text of the logging run's sample read.
    static constexpr const char* kSampleRead = "0104C0000100C0000000C1000300C0000400";

private:
    InProcessLine& m_Line;
    std::string m_Pending;
    bool m_Open = false;
};

PortFactory InProcessPortFactory(InProcessLine& line);

}  // namespace varnex::emu
