// libFuzzer target of the controller line: arbitrary bytes arrive as answer
// pieces (reception with and without the echo check, and the discarding of
// stale input), as a request stream (the
// controller side's frame splitter), as command and answer texts, and
// through the driver's error-mark decoder. Nothing may crash or hang.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "comm/Frame.h"
#include "comm/FrameProtocol.h"
#include "comm/Q7RCommandText.h"
#include "platform/SerialDevice.h"

namespace {

// A port that hands out the input in pieces whose sizes the input chooses.
class PiecePort : public varnex::ISerialPort {
public:
    PiecePort(std::string_view data, std::uint8_t step) : m_Data(data), m_Step(step % 17 + 1) {}
    int Connect() override { return 0; }
    int Disconnect() override { return 0; }
    bool IsOpen() const override { return true; }
    int Read(std::string& chunk, int& count) override {
        chunk.clear();
        count = 0;
        if (m_Pos >= m_Data.size()) return 0;
        if (static_cast<unsigned char>(m_Data[m_Pos]) == 0xEE) {   // a line error in the stream
            ++m_Pos;
            return -20;
        }
        chunk = std::string(m_Data.substr(m_Pos, m_Step));
        m_Pos += chunk.size();
        count = static_cast<int>(chunk.size());
        return 0;
    }
    bool Write(const std::string&) override { return true; }

private:
    std::string_view m_Data;
    size_t m_Step;
    size_t m_Pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    (void)varnex::frame::CheckAnswer(data);

    varnex::CManualClock clock;
    PiecePort port(data, bytes[0]);
    std::string answer;
    if (varnex::Recieve(port, answer, 1000, clock) == 0) {
        std::int32_t value = 0;
        int option = 0;
        (void)varnex::q7r::ReadOneValue(answer, value);
        for (int i = 0; i < 4; ++i) (void)varnex::q7r::ReadManyValue(answer, i, value);
        (void)varnex::q7r::ModelFromAnswer(answer);
        (void)varnex::q7r::OptionFromAnswer(answer, option);
    }

    // The same bytes as the answer to a read request, and as stale input.
    PiecePort echoPort(data, bytes[0]);
    (void)varnex::Recieve(echoPort, answer, 1000, clock, "0101");
    PiecePort stalePort(data, bytes[0]);
    (void)varnex::DiscardInput(stalePort);

    std::string stream(data);
    varnex::frame::RequestFrame request;
    for (int guard = 0; guard < 10000; ++guard) {
        if (varnex::frame::TakeRequestFrame(stream, request) == varnex::frame::RequestParse::kIncomplete) break;
    }

    varnex::q7r::ParsedCommand command;
    (void)varnex::q7r::ParseCommandText(data, command);

    varnex::CLineMarkDecoder decoder;
    std::string decoded;
    (void)decoder.Decode(data.substr(0, data.size() / 2), decoded);
    (void)decoder.Decode(data.substr(data.size() / 2), decoded);
    return 0;
}
