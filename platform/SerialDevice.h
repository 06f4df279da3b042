#pragma once
// POSIX serial device: exclusive open, raw line settings, reads that never
// wait and report line errors, whole writes within a time limit.
//
// Line errors: parity and framing errors (and breaks) are marked in the input
// stream by the terminal driver (PARMRK: 0xFF 0x00 X; a data byte 0xFF comes
// as 0xFF 0xFF); overruns are seen in the driver's error counters
// (TIOCGICOUNT), where the driver has them (a pseudo-terminal has not).

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace varnex {

// The four line values the program sets; everything else is raw mode.
struct LineSettings {
    int baudRate = 38400;   // bit/s
    int byteSize = 7;       // 5..8 data bits
    int parity = 2;         // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int stopBits = 2;       // 0 one, 1 one and a half, 2 two
};

// The termios speed constant of a bit rate; false for a rate the platform
// has no constant for.
bool BaudRateToSpeed(int baudRate, speed_t& speed);

// Turns `tio` (the device's current settings) into raw mode with the line
// values: no flow control, no echo, no character translation, reads that
// return at once, parity checking when a parity is chosen and error marking
// always. False (and `tio` unchanged) when a value cannot be set; `error`
// then names it.
bool BuildRawTermios(termios& tio, const LineSettings& line, std::string* error = nullptr);

// Removes the driver's error marks from the input stream. Keeps an escape
// sequence cut at the end of one chunk for the next one.
class CLineMarkDecoder {
public:
    // Appends the data bytes of `raw` to `out`; true when an error mark was seen.
    bool Decode(std::string_view raw, std::string& out);
    void Reset() { m_Pending.clear(); }
    bool HasPending() const { return !m_Pending.empty(); }

private:
    std::string m_Pending;
};

class CSerialDevice {
public:
    CSerialDevice() = default;
    CSerialDevice(const CSerialDevice&) = delete;
    CSerialDevice& operator=(const CSerialDevice&) = delete;
    ~CSerialDevice();

    // Opens a terminal device for reading and writing: not as the controlling
    // terminal, without waiting for a carrier, exclusively (TIOCEXCL and an
    // flock, which also keeps out root). 0 or the errno of the failure
    // (EBUSY when another process or object holds the device).
    int Open(const std::string& path);
    bool IsOpen() const { return m_Fd >= 0; }

    // Discards everything waiting in both directions.
    bool Purge();
    // Reads the current settings and applies raw mode with the line values.
    // False with the failing step in `error`.
    bool ApplyLine(const LineSettings& line, std::string& error);

    enum ReadResult { kReadOk = 0, kReadLineError = 1, kReadFailed = 2 };
    // Reads every byte the driver holds without waiting. kReadLineError when
    // a parity, framing, break or overrun error was seen since the last read
    // (the chunk is then given but should be thrown away). When the driver
    // cannot be asked how many bytes wait, returns kReadOk with no data.
    ReadResult Read(std::string& data);

    // Writes all bytes; waits at most `timeoutMs` for the driver to take them.
    bool Write(std::string_view bytes, int timeoutMs);

    // Releases exclusivity and closes; true when the device is closed.
    bool Close();

private:
    // Sum of the driver's error counters; false where it has none.
    bool ErrorCount(std::uint64_t& count) const;

    int m_Fd = -1;
    CLineMarkDecoder m_Decoder;
    bool m_HasCounters = false;
    std::uint64_t m_LastErrorCount = 0;
};

}  // namespace varnex
