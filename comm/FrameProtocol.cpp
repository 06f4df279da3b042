#include "comm/FrameProtocol.h"

#include "comm/Frame.h"
#include "store/DebugTrace.h"

namespace varnex {

int Send(ISerialPort& port, const std::string& commandText) {
    try {
        if (!port.IsOpen()) {
            DebugTrace("[ERROR]Port is not open.");
            return -3;
        }
        const std::string frame = frame::BuildRequestFrame(commandText);
        if (!port.Write(frame)) {
            DebugTrace("[ERROR]Send Error: %s.", frame::FrameBody(frame).c_str());
            return -5;
        }
        DebugTrace("SendText=[STX]%s[ETX]", frame::FrameBody(frame).c_str());
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int Recieve(ISerialPort& port, std::string& answerText, int timeoutMs, IClock& clock) {
    try {
        if (!port.IsOpen()) {
            DebugTrace("[ERROR]Port is not open.");
            return -3;
        }
        const std::int64_t start = clock.NowMs();
        std::string received;
        bool lineError = false;
        while (clock.NowMs() - start < timeoutMs) {
            std::string chunk;
            int count = 0;
            const int rc = port.Read(chunk, count);
            if (rc == -20 || lineError) {
                // After a line error nothing more of this answer can be trusted.
                lineError = true;
                chunk.clear();
                count = 0;
            } else if (rc != 0) {
                DebugTrace("[ERROR]Read() failed.");
                return -6;
            }
            if (count <= 0 || chunk.empty()) {
                clock.SleepMs(kPollIntervalMs);
                continue;
            }
            received += chunk;
            if (frame::PieceEndsAnswer(chunk)) break;
            clock.SleepMs(kPollIntervalMs);
        }
        const frame::AnswerCheck check = frame::CheckAnswer(received);
        switch (check.code) {
            case 0:
                answerText = check.answerText;
                DebugTrace("RecieveText=[STX]%s[ETX]", frame::FrameBody(received).c_str());
                return 0;
            case -7:
                DebugTrace("[ERROR]No Read Data(Timeout).");
                break;
            case -8:
                DebugTrace("[ERROR]End Code=%s(Response Code=%s) failed.", check.endCode.c_str(),
                           check.responseCode.c_str());
                break;
            case -9:
                DebugTrace("[ERROR]Response Code=%s failed.", check.responseCode.c_str());
                break;
            case -10:
                DebugTrace("[ERROR]RecieveText BCC=%02X failed.", check.receivedBcc);
                DebugTrace("Calc BCC=%02X failed", check.computedBcc);
                break;
            default:
                break;
        }
        return check.code;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int SendRecieve(ISerialPort& port, const std::string& commandText, std::string& answerText, int retries,
                int timeoutMs, IClock& clock) {
    try {
        if (commandText.empty() || retries < 0) return -18;
        for (int attempt = 0; attempt <= retries; ++attempt) {
            const std::int64_t attemptStart = clock.NowMs();
            if (Send(port, commandText) != 0) {
                DebugTrace("[ERROR]Send() failed.");
            } else {
                answerText.clear();
                if (Recieve(port, answerText, timeoutMs, clock) == 0) return 0;
                DebugTrace("[ERROR]Recieve() failed.");
            }
            if (attempt < retries) {
                const std::int64_t next = attemptStart + kAttemptSpacingMs;
                const std::int64_t wait = next - clock.NowMs();
                if (wait > 0) clock.SleepMs(wait);
            }
        }
        return -19;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

}  // namespace varnex
