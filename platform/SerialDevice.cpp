#include "platform/SerialDevice.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace varnex {

namespace {

struct SpeedEntry {
    int rate;
    speed_t speed;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

// True when two settings differ at most in the character format (data bits,
// parity), which a device without that capability overrides.
bool SameExceptFormat(const termios& a, const termios& b) {
    const tcflag_t format = CSIZE | PARENB | PARODD | CMSPAR;
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           (a.c_cflag & ~format) == (b.c_cflag & ~format) && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME] && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace

bool BaudRateToSpeed(int baudRate, speed_t& speed) {
    for (const SpeedEntry& e : kSpeeds) {
        if (e.rate == baudRate) {
            speed = e.speed;
            return true;
        }
    }
    return false;
}

bool BuildRawTermios(termios& tio, const LineSettings& line, std::string* error) {
    speed_t speed = B0;
    if (!BaudRateToSpeed(line.baudRate, speed)) {
        SetError(error, "BaudRate=" + std::to_string(line.baudRate));
        return false;
    }
    tcflag_t size = 0;
    switch (line.byteSize) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default:
            SetError(error, "ByteSize=" + std::to_string(line.byteSize));
            return false;
    }
    tcflag_t parity = 0;
    switch (line.parity) {
        case 0: parity = 0; break;
        case 1: parity = PARENB | PARODD; break;
        case 2: parity = PARENB; break;
        case 3: parity = PARENB | PARODD | CMSPAR; break;
        case 4: parity = PARENB | CMSPAR; break;
        default:
            SetError(error, "Parity=" + std::to_string(line.parity));
            return false;
    }
    tcflag_t stop = 0;
    switch (line.stopBits) {
        case 0: stop = 0; break;
        case 2: stop = CSTOPB; break;
        case 1:
            // A UART sends one and a half stop bits for CSTOPB with 5 data
            // bits; with more data bits the value cannot be set.
            if (line.byteSize == 5) {
                stop = CSTOPB;
                break;
            }
            [[fallthrough]];
        default:
            SetError(error, "StopBits=" + std::to_string(line.stopBits) +
                                " with ByteSize=" + std::to_string(line.byteSize));
            return false;
    }

    termios t = tio;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR |
                                        IGNCR | ICRNL | IXON | IXOFF | IXANY | IMAXBEL);
    // Parity and framing errors and breaks are marked in the stream.
    t.c_iflag |= PARMRK;
    if (parity != 0) t.c_iflag |= INPCK;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    // Modem-line handling on close (HUPCL) stays as the driver has it.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL | size | parity | stop;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) {
        SetError(error, "BaudRate=" + std::to_string(line.baudRate));
        return false;
    }
    tio = t;
    return true;
}

bool CLineMarkDecoder::Decode(std::string_view raw, std::string& out) {
    bool error = false;
    std::string in = m_Pending;
    in.append(raw);
    m_Pending.clear();
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c != '\xFF') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= in.size()) {
            m_Pending.assign(in, i, std::string::npos);
            break;
        }
        if (in[i + 1] == '\xFF') {   // an escaped data byte 0xFF
            out.push_back('\xFF');
            i += 2;
            continue;
        }
        if (in[i + 1] == '\0') {     // 0xFF 0x00 X: X arrived with an error
            if (i + 2 >= in.size()) {
                m_Pending.assign(in, i, std::string::npos);
                break;
            }
            error = true;
            i += 3;
            continue;
        }
        // Not a mark: the driver only doubles 0xFF, so take the byte as data.
        out.push_back(c);
        ++i;
    }
    return error;
}

CSerialDevice::~CSerialDevice() { Close(); }

int CSerialDevice::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    if (!::isatty(fd)) {
        ::close(fd);
        return ENOTTY;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        return e == EWOULDBLOCK ? EBUSY : e;
    }
    // Keeps out other non-root openers while we hold the device.
    (void)::ioctl(fd, TIOCEXCL);
    m_Fd = fd;
    m_Decoder.Reset();
    m_HasCounters = ErrorCount(m_LastErrorCount);
    return 0;
}

bool CSerialDevice::Purge() {
    if (m_Fd < 0) return false;
    if (::tcflush(m_Fd, TCIOFLUSH) != 0) return false;
    m_Decoder.Reset();
    if (m_HasCounters) m_HasCounters = ErrorCount(m_LastErrorCount);
    return true;
}

bool CSerialDevice::ApplyLine(const LineSettings& line, std::string& error) {
    if (m_Fd < 0) {
        error = "device not open";
        return false;
    }
    termios tio{};
    if (::tcgetattr(m_Fd, &tio) != 0) {
        error = "tcgetattr() failed";
        return false;
    }
    std::string why;
    if (!BuildRawTermios(tio, line, &why)) {
        error = "line setting refused: " + why;
        return false;
    }
    if (::tcsetattr(m_Fd, TCSANOW, &tio) != 0) {
        const int setError = errno;
        // A device that cannot do a character format (a pseudo-terminal has
        // no parity and always 8 bits) quietly keeps its own on the first
        // call; newer kernels refuse a repeated call that would change
        // nothing else. The device is then already as the first call left it.
        termios now{};
        if (setError == EINVAL && ::tcgetattr(m_Fd, &now) == 0 && SameExceptFormat(now, tio)) return true;
        error = std::string("tcsetattr() failed: ") + std::strerror(setError);
        return false;
    }
    return true;
}

bool CSerialDevice::ErrorCount(std::uint64_t& count) const {
    serial_icounter_struct ic{};
    if (m_Fd < 0 || ::ioctl(m_Fd, TIOCGICOUNT, &ic) != 0) return false;
    count = static_cast<std::uint64_t>(ic.frame) + static_cast<std::uint64_t>(ic.parity) +
            static_cast<std::uint64_t>(ic.overrun) + static_cast<std::uint64_t>(ic.buf_overrun) +
            static_cast<std::uint64_t>(ic.brk);
    return true;
}

CSerialDevice::ReadResult CSerialDevice::Read(std::string& data) {
    data.clear();
    if (m_Fd < 0) return kReadFailed;
    int waiting = 0;
    if (::ioctl(m_Fd, FIONREAD, &waiting) != 0) return kReadOk;
    bool lineError = false;
    if (m_HasCounters) {
        std::uint64_t count = 0;
        if (ErrorCount(count) && count != m_LastErrorCount) {
            m_LastErrorCount = count;
            lineError = true;
        }
    }
    if (waiting > 0) {
        std::string raw(static_cast<size_t>(waiting), '\0');
        ssize_t got = 0;
        do {
            got = ::read(m_Fd, raw.data(), raw.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) return kReadFailed;
            got = 0;
        }
        raw.resize(static_cast<size_t>(got));
        if (m_Decoder.Decode(raw, data)) lineError = true;
    }
    return lineError ? kReadLineError : kReadOk;
}

bool CSerialDevice::Write(std::string_view bytes, int timeoutMs) {
    if (m_Fd < 0) return false;
    const std::int64_t deadline = SteadyMs() + (timeoutMs > 0 ? timeoutMs : 0);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(m_Fd, bytes.data() + done, bytes.size() - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const std::int64_t left = deadline - SteadyMs();
        if (left <= 0) return false;
        pollfd p{m_Fd, POLLOUT, 0};
        (void)::poll(&p, 1, static_cast<int>(left));
    }
    return true;
}

bool CSerialDevice::Close() {
    if (m_Fd < 0) return true;
    // Exclusivity stays on the terminal until its last opener closes it; a
    // peer that keeps the device open (the virtual controller) would else
    // lock us out of our own next open.
    (void)::ioctl(m_Fd, TIOCNXCL);
    // Linux frees the descriptor even when close reports an error.
    (void)::close(m_Fd);
    m_Fd = -1;
    m_Decoder.Reset();
    return true;
}

}  // namespace varnex
