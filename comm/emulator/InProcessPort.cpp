/*
 * Answers requests inside Write: the frame is parsed and passed to the controller, and the answer
 * is queued until the next Read. Ports made from one line update its shared counters; silence and
 * dropped sample reads simply queue nothing.
 */
#include "comm/emulator/InProcessPort.h"

namespace varnex::emu {

CInProcessPort::~CInProcessPort() { Disconnect(); }

int CInProcessPort::Connect() {
    Disconnect();
    m_Open = true;
    ++m_Line.connects;
    ++m_Line.openPorts;
    return 0;
}

int CInProcessPort::Disconnect() {
    // Counted down only when open, since Connect and the destructor also come through here.
    if (m_Open) --m_Line.openPorts;
    m_Open = false;
    m_Pending.clear();
    return 0;
}

int CInProcessPort::Read(std::string& chunk, int& count) {
    chunk.swap(m_Pending);
    // The swap left the caller's old bytes here; they must not come back as an answer.
    m_Pending.clear();
    count = static_cast<int>(chunk.size());
    return 0;
}

bool CInProcessPort::Write(const std::string& bytes) {
    if (!m_Open) return false;
    if (m_Line.silent) return true;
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

PortFactory InProcessPortFactory(InProcessLine& line) {
    return [&line] { return std::unique_ptr<ISerialPort>(new CInProcessPort(line)); };
}

}  // namespace varnex::emu
