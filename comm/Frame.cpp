/*
 * Builds, checks and takes apart the frames of both directions without touching a port or keeping
 * state. One end builds requests and checks answers; the other takes requests out of a byte buffer
 * and builds answers. Both rest on the same check character, formed over the bytes after STX up to
 * and including ETX.
 */
#include "comm/Frame.h"

#include <cctype>
#include <cstdio>

namespace varnex::frame {

namespace {

// Substring that never throws: shorter (or empty) when the text is short.
std::string_view Part(std::string_view text, size_t offset, size_t count) {
    if (offset >= text.size()) return {};
    return text.substr(offset, count);
}

// Empty text counts as no digits. The cast is needed because the <cctype> functions are undefined
// for negative char values.
bool AllDigits(std::string_view text, bool hex) {
    if (text.empty()) return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (hex ? std::isxdigit(u) == 0 : std::isdigit(u) == 0) return false;
    }
    return true;
}

// Expects text that AllDigits has accepted; "1F" gives 1 * 16 + 15 = 31.
int HexValue(std::string_view text) {
    int v = 0;
    for (char c : text) {
        v *= 16;
        if (c >= '0' && c <= '9') v += c - '0';
        else if (c >= 'A' && c <= 'F') v += c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') v += c - 'a' + 10;
    }
    return v;
}

}  // namespace

unsigned char Bcc(std::string_view bytes) {
    unsigned char bcc = 0;
    for (char c : bytes) bcc ^= static_cast<unsigned char>(c);
    return bcc;
}

std::string BuildRequestFrame(std::string_view commandText) {
    // "%c%02d%02X%01X%s%c" with STX, node 1, sub-address 0, service ID 0.
    std::string frame;
    frame.reserve(commandText.size() + 8);
    frame.push_back(kStx);
    frame += "01";
    frame += "00";
    frame += "0";
    frame.append(commandText);
    frame.push_back(kEtx);
    // ETX must already be in the frame, and substr(1) leaves STX out. For "AB" the header gives
    // 0x31, 'A' ^ 'B' gives 0x03 and ETX is 0x03, so the BCC is 0x31.
    frame.push_back(static_cast<char>(Bcc(std::string_view(frame).substr(1))));
    return frame;
}

std::string BuildAnswerFrame(std::string_view echo, std::string_view data, std::string_view endCode,
                             std::string_view responseCode, int node, int subAddress) {
    // The remainder and the mask hold the fields to two characters: node 101 is written as "01".
    char head[8];
    std::snprintf(head, sizeof head, "%02d%02X", node % 100, subAddress & 0xFF);
    std::string frame;
    frame.push_back(kStx);
    frame += head;
    frame.append(endCode);
    frame.append(echo);
    frame.append(responseCode);
    frame.append(data);
    frame.push_back(kEtx);
    frame.push_back(static_cast<char>(Bcc(std::string_view(frame).substr(1))));
    return frame;
}

AnswerCheck CheckAnswer(std::string_view received) {
    AnswerCheck check;
    const size_t n = received.size();
    if (n == 0) {
        check.code = -7;
        return check;
    }
    // Skips STX and the BCC itself. The shortest full answer has 17 bytes, so 15 are covered, and
    // its answer text is 17 - 9 = 8 characters.
    check.computedBcc = (n >= 2) ? Bcc(received.substr(1, n - 2)) : 0;
    check.receivedBcc = static_cast<unsigned char>(received[n - 1]);
    check.endCode = std::string(Part(received, 5, 2));
    check.responseCode = std::string(Part(received, 11, 4));
    // The codes are judged before the BCC, so -8 or -9 can also come from a damaged answer;
    // callers compare the two BCC fields to tell.
    if (check.endCode != "00") {
        check.code = -8;
        return check;
    }
    if (check.responseCode != "0000") {
        check.code = -9;
        return check;
    }
    if (check.receivedBcc != check.computedBcc) {
        check.code = -10;
        return check;
    }
    // n >= 15 here (the response code was found whole).
    check.answerText = std::string(received.substr(7, n - 9));
    check.code = 0;
    return check;
}

std::string FrameBody(std::string_view frame) {
    size_t begin = 0;
    if (!frame.empty() && frame.front() == kStx) begin = 1;
    size_t end = frame.find(kEtx, begin);
    if (end == std::string_view::npos) end = frame.size();
    return std::string(frame.substr(begin, end - begin));
}

RequestParse TakeRequestFrame(std::string& buffer, RequestFrame& request) {
    const size_t stx = buffer.find(kStx);
    if (stx == std::string::npos) {
        buffer.clear();
        return RequestParse::kIncomplete;
    }
    buffer.erase(0, stx);
    const size_t etx = buffer.find(kEtx, 1);
    // The byte after ETX is the BCC, so the frame waits in the buffer until that has arrived too.
    if (etx == std::string::npos || etx + 1 >= buffer.size()) return RequestParse::kIncomplete;
    const std::string frame = buffer.substr(0, etx + 2);
    // Removed before the checks, so a bad frame is not met again on the next call.
    buffer.erase(0, etx + 2);

    const std::string_view body = std::string_view(frame).substr(1, etx - 1);
    if (static_cast<unsigned char>(frame[etx + 1]) != Bcc(std::string_view(frame).substr(1, etx)))
        return RequestParse::kBadBcc;
    // Five header characters and at least one of command text.
    if (body.size() < 6 || !AllDigits(body.substr(0, 2), false) || !AllDigits(body.substr(2, 2), true) ||
        !AllDigits(body.substr(4, 1), true))
        return RequestParse::kMalformed;
    request.node = (body[0] - '0') * 10 + (body[1] - '0');
    request.subAddress = HexValue(body.substr(2, 2));
    request.serviceId = HexValue(body.substr(4, 1));
    request.commandText = std::string(body.substr(5));
    return RequestParse::kOk;
}

}  // namespace varnex::frame
