/*
 * Carries out one exchange with the controller over a port that is already open: send a request,
 * collect the answer, check it and try again if needed. SendRecieve drives the attempts, clearing
 * old input before each request so that a late answer is not taken for the new one. ReceiveAnswer
 * gathers pieces until a frame seems complete or time runs out, then leaves the judgement to the
 * frame checks. Failures come back as negative codes, and exceptions in the sending and receiving
 * calls become -9999.
 */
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

namespace {

// Reads a bounded number of times when discarding: a device that never stops
// sending cannot hold an exchange up.
constexpr int kMaxDiscardReads = 64;

// One reception: the answer text on success, and what was seen on the line.
struct Reception {
    int code = -7;
    bool heard = false;   // bytes of an answer frame (from STX on) arrived
    bool bccOk = false;   // the frame taken was whole and its BCC right
};

// The time-out covers the whole reception and does not start again with each piece. answerText is
// written only on success.
Reception ReceiveAnswer(ISerialPort& port, std::string& answerText, int timeoutMs, IClock& clock,
                        std::string_view expectedEcho) {
    Reception r;
    const std::int64_t start = clock.NowMs();
    std::string received;   // from the first STX on
    int noise = 0;
    bool lineError = false;
    while (clock.NowMs() - start < timeoutMs) {
        std::string chunk;
        int count = 0;
        const int rc = port.Read(chunk, count);
        // Once set, lineError empties each later piece, so the loop keeps draining the line until
        // the time-out. What arrived before the error is then checked as it stands.
        if (rc == -20 || lineError) {
            // After a line error nothing more of this answer can be trusted.
            lineError = true;
            chunk.clear();
            count = 0;
        } else if (rc != 0) {
            DebugTrace("[ERROR]Read() failed.");
            r.code = -6;
            return r;
        }
        if (count <= 0 || chunk.empty()) {
            clock.SleepMs(kPollIntervalMs);
            continue;
        }
        if (received.empty()) {
            // Bytes before the start of an answer are noise on the line.
            const size_t stx = chunk.find(frame::kStx);
            // Only the first piece with an STX starts the answer; from then on pieces are appended
            // unsearched.
            if (stx == std::string::npos) {
                noise += static_cast<int>(chunk.size());
                clock.SleepMs(kPollIntervalMs);
                continue;
            }
            noise += static_cast<int>(stx);
            received.append(chunk, stx, std::string::npos);
        } else {
            received += chunk;
        }
        if (frame::PieceEndsAnswer(chunk)) break;
        clock.SleepMs(kPollIntervalMs);
    }
    if (noise > 0) DebugTrace("Noise bytes before the answer skipped: %d", noise);
    r.heard = !received.empty();

    // The first frame: STX up to the first ETX (data bytes are printable) and
    // the BCC after it. A second frame behind it means two answers arrived
    // together, one of them stale: neither can be trusted.
    std::string_view answer = received;
    // The search starts at 1 because STX is at 0. Without an ETX and a byte behind it, everything
    // received goes to CheckAnswer, which reports what is lacking.
    const size_t etx = received.find(frame::kEtx, 1);
    if (etx != std::string::npos && etx + 2 <= received.size()) {
        answer = std::string_view(received).substr(0, etx + 2);
        if (received.find(frame::kStx, etx + 2) != std::string::npos) {
            DebugTrace("[ERROR]More than one answer received.");
            r.code = -21;
            return r;
        }
    }

    const frame::AnswerCheck check = frame::CheckAnswer(answer);
    // Kept apart from the code because CheckAnswer reports -8 and -9 before it looks at the BCC.
    r.bccOk = answer.size() >= 2 && check.receivedBcc == check.computedBcc;
    r.code = check.code;
    switch (check.code) {
        case 0:
            // An empty expectedEcho turns this check off. The answer text begins with the echo, so
            // its first four characters name the command answered.
            if (!expectedEcho.empty() && std::string_view(check.answerText).substr(0, 4) != expectedEcho) {
                DebugTrace("[ERROR]Answer to another command (%s) received.", frame::FrameBody(answer).c_str());
                r.code = -21;
                break;
            }
            answerText = check.answerText;
            DebugTrace("RecieveText=[STX]%s[ETX]", frame::FrameBody(answer).c_str());
            break;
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
    return r;
}

}  // namespace

int Recieve(ISerialPort& port, std::string& answerText, int timeoutMs, IClock& clock,
            std::string_view expectedEcho) {
    try {
        if (!port.IsOpen()) {
            DebugTrace("[ERROR]Port is not open.");
            return -3;
        }
        return ReceiveAnswer(port, answerText, timeoutMs, clock, expectedEcho).code;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

// Stops at the first read that brings nothing or fails. Reads with a line error do not stop it but
// count towards the limit.
int DiscardInput(ISerialPort& port) {
    int discarded = 0;
    for (int k = 0; k < kMaxDiscardReads; ++k) {
        std::string chunk;
        int count = 0;
        const int rc = port.Read(chunk, count);
        if (rc == -20) continue;   // error marks of stale bytes: gone with them
        if (rc != 0 || count <= 0) break;
        discarded += count;
    }
    if (discarded > 0) DebugTrace("Stale input discarded: %d bytes", discarded);
    return discarded;
}

// Makes up to retries + 1 attempts, so retries = 0 still sends once. When all fail the result is
// -19, and the reason for the last failure is in outcome->lastCode.
int SendRecieve(ISerialPort& port, const std::string& commandText, std::string& answerText, int retries,
                int timeoutMs, IClock& clock, ExchangeOutcome* outcome) {
    ExchangeOutcome seen;
    try {
        // Returns before any attempt, and `outcome` is left unwritten.
        if (commandText.empty() || retries < 0) return -18;
        // The command text needs at least four characters: a shorter echo never equals the four
        // taken from the answer, and the exchange would end in -21 each time.
        const std::string_view echo = std::string_view(commandText).substr(0, 4);
        int result = -19;
        for (int attempt = 0; attempt <= retries; ++attempt) {
            const std::int64_t attemptStart = clock.NowMs();
            ++seen.attempts;
            // `refused` describes the latest attempt alone, while `heard` stays set once an
            // attempt has received something.
            seen.refused = false;
            // Whatever waits now answers an earlier request.
            if (port.IsOpen()) DiscardInput(port);
            const int sendRc = Send(port, commandText);
            if (sendRc != 0) {
                seen.lastCode = sendRc;
                DebugTrace("[ERROR]Send() failed.");
            } else {
                // Keeps an earlier answer from being left in the caller's string when this attempt
                // fails.
                answerText.clear();
                Reception r;
                if (!port.IsOpen()) {
                    DebugTrace("[ERROR]Port is not open.");
                    r.code = -3;
                } else {
                    r = ReceiveAnswer(port, answerText, timeoutMs, clock, echo);
                }
                seen.lastCode = r.code;
                if (r.heard) {
                    seen.heard = true;
                    seen.heardAtMs = clock.NowMs();
                }
                // An error code counts as the controller's refusal only when the BCC is right;
                // otherwise line noise could have altered the code.
                seen.refused = (r.code == -8 || r.code == -9) && r.bccOk;
                if (r.code == 0) {
                    result = 0;
                    break;
                }
                DebugTrace("[ERROR]Recieve() failed.");
            }
            if (attempt < retries) {
                // Attempts are spaced from start to start, so one that used up its time in waiting
                // for an answer is followed at once by the next. There is no wait after the last.
                const std::int64_t next = attemptStart + kAttemptSpacingMs;
                const std::int64_t wait = next - clock.NowMs();
                if (wait > 0) clock.SleepMs(wait);
            }
        }
        if (outcome) *outcome = seen;
        return result;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        if (outcome) *outcome = seen;
        return -9999;
    }
}

}  // namespace varnex
