#include <gtest/gtest.h>

#include "comm/Frame.h"
#include "comm/FrameProtocol.h"
#include "tests/comm/FakeController.h"

using namespace varnex;
using varnex::test::CFakeLine;
using varnex::test::CFakePort;

namespace {

class FrameProtocol : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(port.Connect(), 0); }

    // Queues the pieces of one answer, each returned by one Read.
    void Queue(std::initializer_list<std::string> pieces) {
        for (const std::string& p : pieces) line.reads.push_back({0, p});
    }
    std::int64_t Elapsed() { return clock.NowMs() - start; }

    CManualClock clock;
    CFakeLine line{clock};
    CFakePort port{line};
    std::int64_t start = clock.NowMs();
    const std::string good = frame::BuildAnswerFrame("0101", "000000E9");
};

// Guards against pieces being reordered or the answer being cut at the first piece.
TEST_F(FrameProtocol, SplitAnswerIsAssembledAndEndsOnEtxPlusOne) {
    Queue({good.substr(0, 5), "", good.substr(5, 7), good.substr(12)});
    std::string text;
    EXPECT_EQ(Recieve(port, text, 1000, clock), 0);
    EXPECT_EQ(text, "01010000000000E9");
    // Three polls that did not complete the answer, 50 ms each.
    EXPECT_EQ(Elapsed(), 150);
}

// Guards against losing an answer whose BCC arrives in the piece after ETX.
TEST_F(FrameProtocol, EtxAtPieceEdgeStillSucceedsAtTimeOut) {
    Queue({good.substr(0, good.size() - 1), good.substr(good.size() - 1)});
    std::string text;
    EXPECT_EQ(Recieve(port, text, 1000, clock), 0);
    EXPECT_EQ(text, "01010000000000E9");
    EXPECT_EQ(Elapsed(), 1000);
}

// Guards against a time-out that is not honoured or polls at another rate.
TEST_F(FrameProtocol, NothingReceivedIsTimeOutAfterPollingEvery50ms) {
    std::string text = "old";
    EXPECT_EQ(Recieve(port, text, 1000, clock), -7);
    EXPECT_EQ(Elapsed(), 1000);
    EXPECT_EQ(line.readCalls, 20);
    EXPECT_EQ(text, "old");
}

// Guards against passing bad answers to the command layer.
TEST_F(FrameProtocol, BadAnswersGiveTheirCodes) {
    std::string badBcc = good;
    badBcc.back() = static_cast<char>(badBcc.back() ^ 0x40);
    const std::pair<std::string, int> cases[] = {
        {frame::BuildAnswerFrame("0101", "", "14"), -8},
        {frame::BuildAnswerFrame("0101", "", "00", "1100"), -9},
        {badBcc, -10},
    };
    for (const auto& [answer, code] : cases) {
        line.reads.clear();
        Queue({answer});
        std::string text;
        EXPECT_EQ(Recieve(port, text, 1000, clock), code);
    }
}

// Guards against using bytes received after a line error.
TEST_F(FrameProtocol, LineErrorDiscardsTheRestOfTheAnswer) {
    line.reads.push_back({-20, ""});
    Queue({good});
    std::string text;
    EXPECT_EQ(Recieve(port, text, 1000, clock), -7);
    EXPECT_EQ(Elapsed(), 1000);
}

// Guards against a partial answer before a line error being completed by later bytes.
TEST_F(FrameProtocol, LineErrorAfterAPartialAnswerFailsItsChecks) {
    Queue({good.substr(0, 5)});
    line.reads.push_back({-20, ""});
    Queue({good.substr(5)});
    std::string text;
    EXPECT_EQ(Recieve(port, text, 1000, clock), -8);
}

// Guards against a failing read being retried silently until the time-out.
TEST_F(FrameProtocol, ReadFailureEndsReceptionAtOnce) {
    line.reads.push_back({-6, ""});
    std::string text;
    EXPECT_EQ(Recieve(port, text, 1000, clock), -6);
    EXPECT_EQ(Elapsed(), 0);
}

// Guards against writing to or reading from a closed port.
TEST_F(FrameProtocol, ClosedPortIsRefused) {
    port.Disconnect();
    std::string text;
    EXPECT_EQ(Send(port, "05A0"), -3);
    EXPECT_EQ(Recieve(port, text, 1000, clock), -3);
    EXPECT_TRUE(line.frames.empty());
}

// Guards against a failed write reported as success.
TEST_F(FrameProtocol, WriteFailureIsReported) {
    line.writeFails = true;
    EXPECT_EQ(Send(port, "05A0"), -5);
}

// Guards against sending a frame for an empty command or looping on a negative count.
TEST_F(FrameProtocol, EmptyCommandOrNegativeRetriesSendNothing) {
    std::string text;
    EXPECT_EQ(SendRecieve(port, "", text, 2, 1000, clock), -18);
    EXPECT_EQ(SendRecieve(port, "05A0", text, -1, 1000, clock), -18);
    EXPECT_TRUE(line.frames.empty());
}

// Guards against retries that follow each other faster than 500 ms or exceed the count.
TEST_F(FrameProtocol, RetriesStartAtLeast500msApart) {
    line.onWrite = [this](const std::string&) { Queue({frame::BuildAnswerFrame("0101", "", "0F")}); };
    std::string text;
    EXPECT_EQ(SendRecieve(port, "0101C00001000001", text, 2, 1000, clock), -19);
    ASSERT_EQ(line.frames.size(), 3u);
    EXPECT_EQ(line.frames[0].first - start, 0);
    EXPECT_EQ(line.frames[1].first - start, 500);
    EXPECT_EQ(line.frames[2].first - start, 1000);
    // No sleep after the last attempt.
    EXPECT_EQ(Elapsed(), 1000);
}

// Guards against an extra attempt or a sleep when no retry is asked for.
TEST_F(FrameProtocol, ZeroRetriesMeansOneAttemptWithoutSleep) {
    line.onWrite = [this](const std::string&) { Queue({frame::BuildAnswerFrame("0101", "", "0F")}); };
    std::string text;
    EXPECT_EQ(SendRecieve(port, "0101C00001000001", text, 0, 1000, clock), -19);
    EXPECT_EQ(line.frames.size(), 1u);
    EXPECT_EQ(Elapsed(), 0);
}

// Guards against giving up after one bad answer, or keeping the bad answer's text.
TEST_F(FrameProtocol, RetryAfterBadBccSucceeds) {
    int writes = 0;
    line.onWrite = [&](const std::string&) {
        std::string answer = good;
        if (writes++ == 0) answer.back() = static_cast<char>(answer.back() ^ 0x01);
        Queue({answer});
    };
    std::string text;
    EXPECT_EQ(SendRecieve(port, "0101C00001000001", text, 2, 1000, clock), 0);
    EXPECT_EQ(text, "01010000000000E9");
    EXPECT_EQ(line.frames.size(), 2u);
    EXPECT_EQ(line.frames[1].first - start, 500);
}

// Guards against a time-out that stretches the retry schedule beyond three seconds.
TEST_F(FrameProtocol, SilentControllerTakesThreeTimeOuts) {
    std::string text;
    EXPECT_EQ(SendRecieve(port, "05A0", text, 2, 1000, clock), -19);
    EXPECT_EQ(line.frames.size(), 3u);
    EXPECT_EQ(Elapsed(), 3000);
}

// Guards against the exchange reporting the individual failure instead of -19.
TEST_F(FrameProtocol, SendFailureOnEveryAttemptIsMinus19) {
    port.Disconnect();
    std::string text;
    EXPECT_EQ(SendRecieve(port, "05A0", text, 2, 1000, clock), -19);
    EXPECT_EQ(Elapsed(), 1000);
}

// Guards against an answer left on the line by an earlier request being taken for this one's.
TEST_F(FrameProtocol, StaleInputIsDiscardedBeforeEachAttempt) {
    Queue({frame::BuildAnswerFrame("3005", "")});   // an earlier operation's success, never read
    line.onWrite = [this](const std::string&) { Queue({frame::BuildAnswerFrame("3005", "", "00", "2203")}); };
    std::string text;
    EXPECT_EQ(SendRecieve(port, "30050000", text, 2, 1000, clock), -19);
    EXPECT_EQ(line.frames.size(), 3u);
}

// Guards against a late answer shifting the next request's answer: the refusal must not become a success.
TEST_F(FrameProtocol, LateAnswerIsNotTakenForTheNextRequest) {
    // The answer to a STOP arrives 1200 ms after it was sent, after its time-out.
    line.onWrite = [this](const std::string&) {
        line.reads.push_back({0, frame::BuildAnswerFrame("3005", ""), clock.NowMs() + 1200});
    };
    std::string text;
    EXPECT_EQ(SendRecieve(port, "30050101", text, 0, 1000, clock), -19);
    // The next request is refused each time; the late success must not stand in for a refusal.
    line.onWrite = [this](const std::string&) {
        line.reads.push_back({0, frame::BuildAnswerFrame("3005", "", "00", "2203"), clock.NowMs()});
    };
    EXPECT_EQ(SendRecieve(port, "30050000", text, 2, 1000, clock), -19);
    EXPECT_EQ(line.frames.size(), 4u);
}

// Guards against accepting an answer that echoes another command than the one sent.
TEST_F(FrameProtocol, AnswerEchoingAnotherCommandIsRetried) {
    int writes = 0;
    line.onWrite = [&](const std::string&) {
        if (writes++ == 0)
            Queue({frame::BuildAnswerFrame("0101", "00000001")});   // another request's late answer
        else
            Queue({frame::BuildAnswerFrame("0104", "0000000064")});
    };
    std::string text;
    EXPECT_EQ(SendRecieve(port, "0104C0000000", text, 2, 1000, clock), 0);
    EXPECT_EQ(text, "010400000000000064");
    ASSERT_EQ(line.frames.size(), 2u);
    EXPECT_EQ(line.frames[1].first - start, 500);
    // Reception on its own checks the echo only when asked to.
    Queue({frame::BuildAnswerFrame("0101", "00000001")});
    EXPECT_EQ(Recieve(port, text, 1000, clock, "0104"), -21);
    Queue({frame::BuildAnswerFrame("0101", "00000001")});
    EXPECT_EQ(Recieve(port, text, 1000, clock), 0);
}

// Guards against line noise before STX failing an answer that is whole (or counting as one).
TEST_F(FrameProtocol, NoiseBeforeTheAnswerIsSkipped) {
    const std::vector<std::vector<std::string>> cases = {
        {"x#Q7" + good},           // noise and answer in one read
        {"!!", "", "k" + good},    // noise alone first, then more noise with the answer
        {"abcd", good.substr(0, 6), good.substr(6)},
    };
    for (const auto& pieces : cases) {
        line.reads.clear();
        for (const std::string& p : pieces) line.reads.push_back({0, p});
        std::string text;
        EXPECT_EQ(Recieve(port, text, 1000, clock), 0) << pieces.front();
        EXPECT_EQ(text, "01010000000000E9");
    }
    // Noise alone is no answer at all.
    line.reads.clear();
    Queue({"noise"});
    std::string text;
    EXPECT_EQ(Recieve(port, text, 1000, clock), -7);
}

// Guards against picking one of two answers that arrived together (one of them is stale).
TEST_F(FrameProtocol, TwoAnswersInOneReadAreNotTakenForEither) {
    int writes = 0;
    line.onWrite = [&](const std::string&) {
        if (writes++ == 0)
            Queue({frame::BuildAnswerFrame("3005", "") + frame::BuildAnswerFrame("3005", "", "00", "2203")});
        else
            Queue({frame::BuildAnswerFrame("3005", "", "00", "2203")});
    };
    std::string text;
    EXPECT_EQ(SendRecieve(port, "30050000", text, 2, 1000, clock), -19);
    EXPECT_EQ(line.frames.size(), 3u);
}

// Guards against the caller being unable to tell a refusal from silence or a garbled line.
TEST_F(FrameProtocol, OutcomeTellsRefusalFromSilence) {
    std::string badBcc = frame::BuildAnswerFrame("3005", "", "00", "2203");
    badBcc.back() = static_cast<char>(badBcc.back() ^ 0x01);
    struct Case {
        const char* name;
        std::string answer;   // "" no answer
        int rc;
        bool heard;
        bool refused;
    };
    const Case cases[] = {
        {"accepted", frame::BuildAnswerFrame("3005", ""), 0, true, false},
        {"refused", frame::BuildAnswerFrame("3005", "", "00", "2203"), -19, true, true},
        {"end code", frame::BuildAnswerFrame("3005", "", "0F"), -19, true, true},
        {"garbled", badBcc, -19, true, false},
        {"silent", "", -19, false, false},
    };
    for (const Case& c : cases) {
        line.reads.clear();
        line.onWrite = [&](const std::string&) {
            if (!c.answer.empty()) Queue({c.answer});
        };
        std::string text;
        ExchangeOutcome outcome;
        EXPECT_EQ(SendRecieve(port, "30050101", text, 1, 1000, clock, &outcome), c.rc) << c.name;
        EXPECT_EQ(outcome.heard, c.heard) << c.name;
        EXPECT_EQ(outcome.refused, c.refused) << c.name;
        EXPECT_EQ(outcome.attempts, c.rc == 0 ? 1 : 2) << c.name;
    }
}

// Guards against the request frame bytes differing from what the line carries.
TEST_F(FrameProtocol, SendWritesTheRequestFrame) {
    EXPECT_EQ(Send(port, "30050100"), 0);
    ASSERT_EQ(line.frames.size(), 1u);
    EXPECT_EQ(line.frames[0].second, frame::BuildRequestFrame("30050100"));
}

}  // namespace
