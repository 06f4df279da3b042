#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <fstream>

#include "comm/PortRegistry.h"
#include "comm/SerialPortEnumerator.h"
#include "platform/SysfsPorts.h"

using namespace varnex;
namespace fs = std::filesystem;

namespace {

// A fake sysfs tree: class/tty/<name> folders with "device" links into devices/.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("varnex-sysfs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "class" / "tty");
    }
    void TearDown() override { fs::remove_all(root); }

    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }
    // A tty whose device link points at `deviceDir` (relative to root/devices).
    void Tty(const std::string& name, const std::string& deviceDir, const char* type = nullptr) {
        const fs::path ttyDir = root / "class" / "tty" / name;
        fs::create_directories(ttyDir);
        if (!deviceDir.empty()) {
            fs::create_directories(root / "devices" / deviceDir);
            fs::create_directory_symlink(root / "devices" / deviceDir, ttyDir / "device");
        }
        if (type != nullptr) Write(ttyDir / "type", type);
    }
    // A USB-serial adapter: device 1-1 with its texts, interface 1-1:1.0, port ttyUSBn.
    void UsbSerial(const std::string& name, const std::string& usb, const std::string& manufacturer,
                   const std::string& product, const std::string& interfaceText) {
        const std::string dev = "pci0/" + usb;
        Write(root / "devices" / dev / "idVendor", "0403");
        if (!manufacturer.empty()) Write(root / "devices" / dev / "manufacturer", manufacturer);
        if (!product.empty()) Write(root / "devices" / dev / "product", product);
        const std::string intf = dev + "/" + usb + ":1.0";
        Write(root / "devices" / intf / "bInterfaceNumber", "00");
        if (!interfaceText.empty()) Write(root / "devices" / intf / "interface", interfaceText);
        Tty(name, intf + "/" + name);
    }

    fs::path root;
};

// Guards against listing terminals without hardware or losing the cable's texts.
TEST_F(FakeSysfs, ListsHardwarePortsWithUsbTexts) {
    UsbSerial("ttyUSB0", "1-1", "Maker", "USB-Serial Cable K31-UAXR5", "");
    // ttyACM: the device link is the interface itself.
    Write(root / "devices/pci0/1-2/idVendor", "2341");
    Write(root / "devices/pci0/1-2/product", "Bench Meter");
    Write(root / "devices/pci0/1-2/1-2:1.0/bInterfaceNumber", "00");
    Write(root / "devices/pci0/1-2/1-2:1.0/interface", "CDC Port");
    Tty("ttyACM0", "pci0/1-2/1-2:1.0");
    Tty("ttyS0", "pnp0/00:01/port0", "4");
    Tty("ttyS1", "platform/serial8250/port1", "0");   // placeholder
    Tty("tty0", "");                                   // virtual terminal
    Tty("ptmx", "");

    std::vector<SysfsSerialPort> ports;
    ASSERT_TRUE(ListSysfsSerialPorts(root.string(), ports, "/dev"));
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].devicePath, "/dev/ttyUSB0");
    EXPECT_EQ(ports[0].description, "Maker USB-Serial Cable K31-UAXR5");
    EXPECT_EQ(ports[1].devicePath, "/dev/ttyACM0");
    EXPECT_EQ(ports[1].description, "Bench Meter CDC Port");
    EXPECT_EQ(ports[2].devicePath, "/dev/ttyS0");
    EXPECT_EQ(ports[2].description, "");
}

// Guards against a missing sysfs being taken for a machine without ports.
TEST_F(FakeSysfs, MissingClassFolderFails) {
    std::vector<SysfsSerialPort> ports;
    EXPECT_FALSE(ListSysfsSerialPorts((root / "nothing").string(), ports));
}

// Guards against ttyUSB10 sorting before ttyUSB2, or the USB ports after the built-in ones.
TEST(SerialPortNames, SortUsbFirstThenByNumberValue) {
    std::vector<std::string> names = {"ttyS10", "ttyUSB10", "ttyS2", "ttyACM0", "ttyUSB2", "ttyAMA0"};
    std::sort(names.begin(), names.end(), SerialPortNameLess);
    EXPECT_EQ(names, (std::vector<std::string>{"ttyUSB2", "ttyUSB10", "ttyACM0", "ttyAMA0", "ttyS2", "ttyS10"}));
}

// Guards against user-named devices missing from the list, or listed when they do not exist.
TEST_F(FakeSysfs, ExtraPathsAreListedWhenTheyExist) {
    ::unsetenv("VARNEX_PORTS");
    UsbSerial("ttyUSB0", "1-1", "Maker", "Cable", "");
    const fs::path present = root / "vctl";
    Write(present, "");
    CPortRegistry registry;
    registry.AddExtraPath(present.string());
    registry.AddExtraPath((root / "gone").string());
    registry.AddExtraPath("/dev/ttyUSB0");   // already discovered
    std::vector<PortCandidate> found;
    ASSERT_TRUE(SystemPortDiscovery(root.string(), &registry)(found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, "/dev/ttyUSB0");
    EXPECT_EQ(found[1].path, present.string());
}

// Guards against port numbers that change between enumerations or a list out of number order.
TEST(PortEnumerator, NumbersAreStableAndTheListSortedByNumber) {
    CPortRegistry registry;
    std::vector<PortCandidate> ports = {{"/dev/ttyUSB0", "a"}, {"/dev/ttyS0", "b"}};
    CSerialPortEnumerator e([&ports](std::vector<PortCandidate>& f) { f = ports; return true; }, registry);
    ASSERT_EQ(e.DoEnumerate(), 0);
    int n = 0;
    std::string name, desc;
    ASSERT_TRUE(e.GetPortItemInfo(0, n, name, desc));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(name, "/dev/ttyUSB0");

    // The cable is unplugged and plugged in again after another device appeared.
    ports = {{"/dev/ttyS0", "b"}};
    ASSERT_EQ(e.DoEnumerate(), 0);
    ports = {{"/dev/ttyACM0", "c"}, {"/dev/ttyUSB0", "a"}, {"/dev/ttyS0", "b"}, {"/dev/ttyS0", "dup"}};
    ASSERT_EQ(e.DoEnumerate(), 0);
    ASSERT_EQ(e.GetCount(), 3);
    std::vector<int> numbers;
    std::vector<std::string> names;
    for (int i = 0; i < e.GetCount(); ++i) {
        ASSERT_TRUE(e.GetPortItemInfo(i, n, name, desc));
        numbers.push_back(n);
        names.push_back(name);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyACM0"}));
    EXPECT_EQ(registry.PathOf(2), "/dev/ttyS0");
    EXPECT_EQ(registry.PathOf(0), "");
    EXPECT_EQ(registry.PathOf(4), "");
    EXPECT_FALSE(e.GetPortItemInfo(3, n, name, desc));
}

// Guards against a failed discovery leaving the previous list in place.
TEST(PortEnumerator, FailedDiscoveryEmptiesTheList) {
    CPortRegistry registry;
    bool ok = true;
    CSerialPortEnumerator e(
        [&ok](std::vector<PortCandidate>& f) {
            f = {{"/dev/ttyUSB0", ""}};
            return ok;
        },
        registry);
    ASSERT_EQ(e.DoEnumerate(), 0);
    ok = false;
    EXPECT_EQ(e.DoEnumerate(), -16);
    EXPECT_EQ(e.GetCount(), 0);
}

// Guards against blanks or empty entries of VARNEX_PORTS becoming device paths.
TEST(PortRegistry, PortListSplitsOnCommas) {
    EXPECT_EQ(SplitPortList(" /dev/pts/3 ,, /tmp/vctl,/dev/pts/3"),
              (std::vector<std::string>{"/dev/pts/3", "/tmp/vctl"}));
    EXPECT_TRUE(SplitPortList("").empty());
}

}  // namespace
