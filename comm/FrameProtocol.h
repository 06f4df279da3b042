#pragma once
// The request/answer exchange over an open port: one framed request, one
// framed answer, a bounded number of attempts. Synchronous; keeps no state.
//
// Results: 0 success; -3 port not open; -5 write failed; -6 read failed;
// -7 nothing received in time; -8 end code not "00"; -9 response code not
// "0000"; -10 BCC mismatch; -21 the answer does not belong to the request
// (it echoes another command, or more than one answer arrived at once);
// -18 empty command text or negative retry count; -19 every attempt
// failed; -9999 exception. SendRecieve reports only 0, -18, -19 or -9999.
//
// Time comes from the given clock: reception polls every 50 ms and attempts
// start at least 500 ms apart.
//
// Keeping answers paired with their requests: the line carries no sequence
// number, so an answer that arrives after its time-out would be taken for
// the answer to the next request, and every later answer would be shifted
// by one. Therefore each attempt first discards whatever is waiting on the
// line, an answer is accepted only when it echoes the request's command
// (its first four characters), and a read that brings two answers at once
// is not taken for either. Bytes before the start (STX) of an answer are
// line noise and are skipped.

#include <cstdint>
#include <string>
#include <string_view>

#include "comm/SerialPort.h"
#include "platform/Clock.h"

namespace varnex {

constexpr int kPollIntervalMs = 50;
constexpr int kAttemptSpacingMs = 500;
constexpr int kDefaultRetries = 2;
constexpr int kDefaultTimeoutMs = 1000;

// Builds the request frame for `commandText` and writes it in one call.
int Send(ISerialPort& port, const std::string& commandText);

// Collects one answer within `timeoutMs`, checks it and stores the answer
// text (from the four unexamined characters up to ETX). With `expectedEcho`
// (a command's first four characters) an answer echoing anything else is
// refused with -21.
int Recieve(ISerialPort& port, std::string& answerText, int timeoutMs, IClock& clock = RealClock(),
            std::string_view expectedEcho = {});

// Reads and throws away everything waiting on the line (at most a bounded
// number of reads); the count of bytes discarded.
int DiscardInput(ISerialPort& port);

// What the attempts of one exchange saw, for callers that must tell a silent
// controller from one that answers but refuses.
struct ExchangeOutcome {
    int attempts = 0;
    int lastCode = 0;          // the code of the last attempt (0 on success)
    bool heard = false;        // some attempt received an answer frame (good or bad)
    bool refused = false;      // the last attempt's answer was whole (right BCC) but refused
    std::int64_t heardAtMs = -1;   // clock time of the last answer frame received
};

// Up to retries + 1 attempts of Send and Recieve; stale input is discarded
// before each attempt.
int SendRecieve(ISerialPort& port, const std::string& commandText, std::string& answerText, int retries,
                int timeoutMs, IClock& clock = RealClock(), ExchangeOutcome* outcome = nullptr);

}  // namespace varnex
