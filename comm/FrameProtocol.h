#pragma once
// The request/answer exchange over an open port: one framed request, one
// framed answer, a bounded number of attempts. Synchronous; keeps no state.
//
// Results: 0 success; -3 port not open; -5 write failed; -6 read failed;
// -7 nothing received in time; -8 end code not "00"; -9 response code not
// "0000"; -10 BCC mismatch; -18 empty command text or negative retry count;
// -19 every attempt failed; -9999 exception. SendRecieve reports only 0,
// -18, -19 or -9999.
//
// Time comes from the given clock: reception polls every 50 ms and attempts
// start at least 500 ms apart.

#include <string>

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
// text (from the four unexamined characters up to ETX).
int Recieve(ISerialPort& port, std::string& answerText, int timeoutMs, IClock& clock = RealClock());

// Up to retries + 1 attempts of Send and Recieve.
int SendRecieve(ISerialPort& port, const std::string& commandText, std::string& answerText, int retries,
                int timeoutMs, IClock& clock = RealClock());

}  // namespace varnex
