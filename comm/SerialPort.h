#pragma once
// The serial line to the controller.
//
// ISerialPort is what the frame protocol and the command set talk to; the
// real port (CSerialPort), and the scripted test doubles, implement it.
//
// Result codes: Connect 0, -1 (closing the previous handle failed), -2 (the
// device could not be opened), -4 (configuring it failed), -9999; Read 0,
// -6 (read failed), -20 (line error: parity, framing, break or overrun),
// -9999.

#include <functional>
#include <memory>
#include <string>

#include "platform/SerialDevice.h"

namespace varnex {

class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    // Opens the port chosen in the store (ComPort) with the store's line settings.
    virtual int Connect() = 0;
    // Closes the port if open; always 0.
    virtual int Disconnect() = 0;
    virtual bool IsOpen() const = 0;
    // Everything the driver holds, without waiting; `count` is its byte count.
    virtual int Read(std::string& chunk, int& count) = 0;
    // Writes the whole frame; true on success.
    virtual bool Write(const std::string& frame) = 0;
};

// Makes a fresh, closed port (the service and the command set each own one).
using PortFactory = std::function<std::unique_ptr<ISerialPort>()>;

class CSerialPort : public ISerialPort {
public:
    CSerialPort() = default;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;
    ~CSerialPort() override;

    // Resolves the store's ComPort to a device path through the port
    // registry, opens it exclusively, purges it and applies the store's
    // BaudRate, ByteSize, Parity and StopBits in raw mode. A port that fails
    // configuration (-4) stays open until the next Connect or Disconnect.
    int Connect() override;
    int Disconnect() override;
    bool IsOpen() const override { return m_Device.IsOpen(); }
    int Read(std::string& chunk, int& count) override;
    bool Write(const std::string& frame) override;

    // Line settings of the store as the port applies them.
    static LineSettings StoreLineSettings();

private:
    CSerialDevice m_Device;
};

// Factory of real ports.
PortFactory SerialPortFactory();

}  // namespace varnex
