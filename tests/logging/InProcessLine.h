#pragma once
// The virtual controller on a line without a device: a port whose writes
// go straight to a CVirtualController and whose reads return its answers.
// With a CManualClock and a stepped session a whole experiment then runs in
// virtual time, exactly repeatable, in milliseconds of real time.

#include <memory>
#include <string>

#include "comm/Frame.h"
#include "comm/SerialPort.h"
#include "comm/emulator/VirtualController.h"

namespace varnex::test {

// What the ports of one test share: the controller and the line's counters.
struct InProcessLine {
    explicit InProcessLine(emu::CVirtualController& c) : controller(c) {}
    emu::CVirtualController& controller;
    // Sample reads ("0104C00001..." with four variables) left unanswered, counted down.
    int dropSampleReads = 0;
    int connects = 0;
    int openPorts = 0;
    int sampleReads = 0;
};

class CInProcessPort : public ISerialPort {
public:
    explicit CInProcessPort(InProcessLine& line) : m_Line(line) {}
    ~CInProcessPort() override { Disconnect(); }
    int Connect() override {
        Disconnect();
        m_Open = true;
        ++m_Line.connects;
        ++m_Line.openPorts;
        return 0;
    }
    int Disconnect() override {
        if (m_Open) --m_Line.openPorts;
        m_Open = false;
        m_Pending.clear();
        return 0;
    }
    bool IsOpen() const override { return m_Open; }
    int Read(std::string& chunk, int& count) override {
        chunk.swap(m_Pending);
        m_Pending.clear();
        count = static_cast<int>(chunk.size());
        return 0;
    }
    bool Write(const std::string& bytes) override {
        if (!m_Open) return false;
        std::string buffer = bytes;
        frame::RequestFrame request;
        const frame::RequestParse parsed = frame::TakeRequestFrame(buffer, request);
        if (parsed == frame::RequestParse::kOk && request.commandText == kSampleRead) {
            ++m_Line.sampleReads;
            if (m_Line.dropSampleReads > 0) {
                --m_Line.dropSampleReads;
                return true;
            }
        }
        m_Pending += m_Line.controller.AnswerFrame(parsed, request);
        return true;
    }

    static constexpr const char* kSampleRead = "0104C0000100C0000000C1000300C0000400";

private:
    InProcessLine& m_Line;
    std::string m_Pending;
    bool m_Open = false;
};

inline PortFactory InProcessPortFactory(InProcessLine& line) {
    return [&line] { return std::unique_ptr<ISerialPort>(new CInProcessPort(line)); };
}

}  // namespace varnex::test
