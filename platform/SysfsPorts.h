#pragma once
// Discovery of the serial ports of this machine from sysfs.
//
// A serial port is a terminal under <root>/class/tty that is backed by a
// device (it has a "device" link); 8250-style ports whose "type" is 0 are
// placeholders without hardware and are left out. For a USB-serial port the
// description is made of the USB device's manufacturer and product texts and
// the interface text, which is where a cable shows its model.

#include <string>
#include <vector>

namespace varnex {

struct SysfsSerialPort {
    std::string name;          // "ttyUSB0"
    std::string devicePath;    // "/dev/ttyUSB0"
    std::string description;   // "FTDI USB-Serial Cable K31-UAXR5"; may be empty
};

// Lists the serial ports found under `sysfsRoot` (normally "/sys"), device
// paths formed under `devRoot` (normally "/dev"). Order: ttyUSB*, ttyACM*,
// then the others, each group by name with numbers compared as numbers.
// False when <root>/class/tty cannot be read.
bool ListSysfsSerialPorts(const std::string& sysfsRoot, std::vector<SysfsSerialPort>& ports,
                          const std::string& devRoot = "/dev");

// True when `a` sorts before `b` in the order above.
bool SerialPortNameLess(const std::string& a, const std::string& b);

}  // namespace varnex
