#include <gtest/gtest.h>

#include "comm/Frame.h"

using namespace varnex::frame;

namespace {

// Guards against a wrong header, a missing ETX or a BCC that includes STX.
TEST(Frame, RequestFrameHasHeaderTextEtxAndBcc) {
    const std::string frame = BuildRequestFrame("05A0");
    EXPECT_EQ(frame, std::string("\x02" "01000" "05A0" "\x03" "\x46", 12));
    EXPECT_EQ(frame.substr(1, 5), "01000");
}

// Guards against a BCC over the wrong span: every byte after STX up to and including ETX.
TEST(Frame, BccIsXorFromNodeThroughEtx) {
    const std::string frame = BuildRequestFrame("0101C00001000001");
    unsigned char expected = 0;
    for (size_t i = 1; i + 1 < frame.size(); ++i) expected ^= static_cast<unsigned char>(frame[i]);
    EXPECT_EQ(static_cast<unsigned char>(frame.back()), expected);
    EXPECT_EQ(frame[frame.size() - 2], kEtx);
}

// Guards against an answer text with the wrong bounds (it runs from offset 7 to before ETX).
TEST(Frame, GoodAnswerGivesTextFromEchoToEtx) {
    const std::string answer = BuildAnswerFrame("0101", "000000E9");
    EXPECT_EQ(answer, std::string("\x02" "0100" "00" "0101" "0000" "000000E9" "\x03" "\x7e", 25));
    const AnswerCheck check = CheckAnswer(answer);
    EXPECT_EQ(check.code, 0);
    EXPECT_EQ(check.answerText, "01010000000000E9");
}

// Guards against refusing an answer without data: it is a success with eight characters.
TEST(Frame, AnswerWithEmptyDataIsSuccess) {
    const AnswerCheck check = CheckAnswer(BuildAnswerFrame("3005", ""));
    EXPECT_EQ(check.code, 0);
    EXPECT_EQ(check.answerText, "30050000");
}

struct CheckCase {
    const char* name;
    std::string received;
    int code;
};

std::string WithBadBcc(std::string frame) {
    frame.back() = static_cast<char>(frame.back() ^ 0x01);
    return frame;
}

// Guards against the checks running in another order or a short text being read out of bounds.
TEST(Frame, AnswerChecksRunInOrderEndCodeResponseCodeBcc) {
    const CheckCase cases[] = {
        {"nothing", "", -7},
        {"end code", BuildAnswerFrame("0101", "000000E9", "0F"), -8},
        {"end code wins over bad BCC", WithBadBcc(BuildAnswerFrame("0101", "", "0F")), -8},
        {"response code", BuildAnswerFrame("0101", "", "00", "1001"), -9},
        {"response code wins over bad BCC", WithBadBcc(BuildAnswerFrame("0101", "", "00", "2203")), -9},
        {"bcc", WithBadBcc(BuildAnswerFrame("0101", "000000E9")), -10},
        {"one byte", "\x02", -8},
        {"cut after end code", std::string("\x02" "010000" "01", 9), -9},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(CheckAnswer(c.received).code, c.code) << c.name;
}

// Guards against a completion test that fires too early or misses ETX followed by the BCC.
TEST(Frame, PieceEndsAnswerOnlyWithEtxBeforeLastByte) {
    EXPECT_TRUE(PieceEndsAnswer(std::string("AB\x03" "X", 4)));
    EXPECT_TRUE(PieceEndsAnswer(std::string("\x03" "X", 2)));
    EXPECT_FALSE(PieceEndsAnswer(std::string("AB\x03", 3)));
    EXPECT_FALSE(PieceEndsAnswer("X"));
    EXPECT_FALSE(PieceEndsAnswer(""));
}

// Guards against the controller side losing frames that arrive split, joined or after noise.
TEST(Frame, TakeRequestFrameHandlesNoiseSplitsAndBackToBackFrames) {
    const std::string a = BuildRequestFrame("05A0");
    const std::string b = BuildRequestFrame("30050100");
    std::string buffer = "xx" + a.substr(0, 4);
    RequestFrame request;
    EXPECT_EQ(TakeRequestFrame(buffer, request), RequestParse::kIncomplete);
    buffer += a.substr(4) + b;
    ASSERT_EQ(TakeRequestFrame(buffer, request), RequestParse::kOk);
    EXPECT_EQ(request.commandText, "05A0");
    EXPECT_EQ(request.node, 1);
    EXPECT_EQ(request.subAddress, 0);
    EXPECT_EQ(request.serviceId, 0);
    ASSERT_EQ(TakeRequestFrame(buffer, request), RequestParse::kOk);
    EXPECT_EQ(request.commandText, "30050100");
    EXPECT_TRUE(buffer.empty());
}

// Guards against the controller side accepting a corrupted request.
TEST(Frame, TakeRequestFrameRejectsBadBccAndHeader) {
    std::string buffer = WithBadBcc(BuildRequestFrame("05A0"));
    RequestFrame request;
    EXPECT_EQ(TakeRequestFrame(buffer, request), RequestParse::kBadBcc);
    EXPECT_TRUE(buffer.empty());
    std::string body = "0X0005A0\x03";
    std::string bad = "\x02" + body + static_cast<char>(Bcc(body));
    EXPECT_EQ(TakeRequestFrame(bad, request), RequestParse::kMalformed);
}

}  // namespace
