/*
 * Opens the serial device chosen in the settings and moves bytes through it. Connect has to
 * succeed first: it turns the stored port number into a path through the port registry, opens the
 * device, purges it and applies the stored line settings. Read and Write then use that same
 * device, and exceptions come back as a code or false instead of reaching the caller.
 */
#include "comm/SerialPort.h"

#include <cerrno>
#include <cstring>

#include "comm/PortRegistry.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace varnex {

namespace {
// Time the driver gets to take a whole frame (the write total time-out).
constexpr int kWriteTimeoutMs = 1000;
}  // namespace

CSerialPort::~CSerialPort() { m_Device.Close(); }

LineSettings CSerialPort::StoreLineSettings() {
    const CSettingData* s = GetSettingData();
    LineSettings line;
    line.baudRate = s->GetBaudRate();
    line.byteSize = s->GetByteSize();
    line.parity = s->GetParity();
    line.stopBits = s->GetStopBits();
    return line;
}

int CSerialPort::Connect() {
    DebugTrace("CSerialPort::Connect START");
    try {
        Disconnect();
        // Disconnect has just closed an open device, so -1 means it still reports open after that,
        // not that Connect was called twice.
        if (m_Device.IsOpen()) {
            DebugTrace("[ERROR]Port is already open.");
            return -1;
        }
        const int number = GetSettingData()->GetComPort();
        const std::string path = PortRegistry().PathOf(number);
        // The path is empty for 0 or a number not given in this process; ENODEV sends that case
        // through the same -2 exit as a failed open.
        const int openError = path.empty() ? ENODEV : m_Device.Open(path);
        if (openError != 0) {
            DebugTrace("[ERROR]Port(%d) could not open, GetLastError=%ld.", number,
                       static_cast<long>(openError));
            DebugTrace("[ERROR]Port(%d) path=\"%s\": %s", number, path.c_str(), std::strerror(openError));
            return -2;
        }
        // Driver buffer sizes are fixed by the kernel on this platform.
        if (!m_Device.Purge()) {
            DebugTrace("[ERROR]PurgeComm() failed.");
            return -4;
        }
        const LineSettings line = StoreLineSettings();
        std::string error;
        // Shares -4 with a failed purge; only the trace tells them apart.
        if (!m_Device.ApplyLine(line, error)) {
            DebugTrace("[ERROR]SetCommState() failed. (%s)", error.c_str());
            return -4;
        }
        // Reads never wait; the write time-out is applied by each write.
        DebugTrace("Port(%d) %s open: %d bit/s, %d data bits, parity %d, stop bits %d", number,
                   path.c_str(), line.baudRate, line.byteSize, line.parity, line.stopBits);
        DebugTrace("CSerialPort::Connect END");
        return 0;
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return -9999;
    }
}

int CSerialPort::Disconnect() {
    if (m_Device.IsOpen()) m_Device.Close();
    return 0;
}

int CSerialPort::Read(std::string& chunk, int& count) {
    chunk.clear();
    count = 0;
    try {
        switch (m_Device.Read(chunk)) {
            case CSerialDevice::kReadOk:
                count = static_cast<int>(chunk.size());
                return 0;
            case CSerialDevice::kReadLineError:
                // Bytes read before the error are dropped, so after any failure `chunk` is empty
                // and `count` is 0.
                chunk.clear();
                return -20;
            case CSerialDevice::kReadFailed:
            default:
                chunk.clear();
                return -6;
        }
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        chunk.clear();
        return -9999;
    }
}

// False covers a failed write and an exception alike; only the exception is traced here.
bool CSerialPort::Write(const std::string& frame) {
    try {
        return m_Device.Write(frame, kWriteTimeoutMs);
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        return false;
    }
}

// Each call of the factory makes a new, unconnected port owned by the caller.
PortFactory SerialPortFactory() {
    return [] { return std::unique_ptr<ISerialPort>(new CSerialPort()); };
}

}  // namespace varnex
