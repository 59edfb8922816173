// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/port_probe.h"

#include <gtest/gtest.h>

#include "serial/port_map.h"
#include "support/fake_device_tree.h"

namespace velko {
namespace {

using FakeTree = FakeDeviceTree;

TEST(PortProbe, CharDeviceTestFollowsLinksAndRefusesOtherFiles) {
    FakeTree t;
    t.file("plain", "x");
    t.mkdirs("folder");
    t.link("to-null", kCharDevice);
    t.link("dangling", t.path("nowhere"));
    t.link("to-plain", t.path("plain"));
    struct Case {
        QString path;
        bool is_char;
    };
    const Case cases[] = {
        {kCharDevice, true},         {t.path("to-null"), true},
        {t.path("plain"), false},    {t.path("folder"), false},
        {t.path("dangling"), false}, {t.path("to-plain"), false},
        {t.path("missing"), false},  {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(DeviceIsCharDevice(c.path), c.is_char);
    }
}

class PortProbeTree : public testing::Test {
protected:
    void SetUp() override {
        // An Arduino on the ACM driver: tty -> interface -> USB device with a product.
        t.device("ttyACM0");
        t.tty("ttyACM0", "pci0/usb1/1-2/1-2:1.0");
        t.file("sys/devices/pci0/usb1/1-2/product", "Arduino Nano\n");
        t.file("sys/devices/pci0/usb1/product", "xHCI Host Controller\n");
        // A USB-serial adapter: one level more (the port device), noisy long product.
        t.device("ttyUSB1");
        t.tty("ttyUSB1", "pci0/usb1/1-3/1-3:1.0/ttyUSB1");
        t.file("sys/devices/pci0/usb1/1-3/product",
               "\x01"
               "FT232R\tUSB\r\nUART\x7f with a product name far too long to show\n");
        // ttyUSB0 is a plain file, not a device.
        t.file("dev/ttyUSB0", "");
        // A device node with nothing in sysfs.
        t.device("ttyACM1");
        // UART slots: found (type 4), not found (type 0), no device behind, type unreadable.
        t.device("ttyS0");
        t.tty("ttyS0", "platform/serial8250/tty/ttyS0");
        t.file("sys/class/tty/ttyS0/type", "4\n");
        t.device("ttyS1");
        t.tty("ttyS1", "platform/serial8250/tty/ttyS1");
        t.file("sys/class/tty/ttyS1/type", "0\n");
        t.device("ttyS2");
        t.mkdirs("sys/class/tty/ttyS2");
        t.file("sys/class/tty/ttyS2/type", "4\n");
        t.device("ttyS3");
        t.tty("ttyS3", "platform/serial8250/tty/ttyS3");
        t.device("rfcomm0");
        // A /dev/serial/by-id style link and a regular file, for overrides.
        t.link("dev/serial/by-id/usb-Arduino_Nano_1234-if00", kCharDevice);
        t.file("not-a-device", "");
    }
    FakeTree t;
};

TEST_F(PortProbeTree, ExistenceAndDescriptionPerNumber) {
    const std::map<int64_t, QString> overrides{
        {7, t.path("dev/serial/by-id/usb-Arduino_Nano_1234-if00")},
        {8, t.path("not-a-device")},
        {34, t.path("missing")},  // hides ttyACM1, which exists
        {300, kCharDevice},
    };
    struct Case {
        int64_t com;
        const char* shown;  // "" = does not exist
    };
    const Case cases[] = {
        {0, ""},
        {1, ""},  // a regular file
        {2, "ttyUSB1 FT232R USB UART with a product name far"},
        {3, ""},
        {7, "usb-Arduino_Nano_1234-if00"},
        {8, ""},
        {33, "ttyACM0 Arduino Nano"},
        {34, ""},
        {35, ""},
        {65, "ttyS0"},
        {66, ""},  // no UART found in the slot
        {67, ""},  // no device behind the node
        {68, "ttyS3"},
        {69, ""},
        {97, "rfcomm0"},
        {129, ""},
        {255, ""},
        {300, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.com);
        EXPECT_EQ(PortExists(c.com, overrides, t.root()), *c.shown != '\0');
        EXPECT_EQ(PortDescription(c.com, overrides, t.root()).toStdString(), c.shown);
    }
    EXPECT_EQ(PortDescription(34, {}, t.root()), "ttyACM1") << "without the override";
}

TEST_F(PortProbeTree, ProductTextIsPlainAndShort) {
    const QString shown = PortDescription(2, {}, t.root());
    const QString product = shown.section(' ', 1);
    EXPECT_LE(product.size(), 40);
    for (QChar c : shown) EXPECT_TRUE(c.isPrint()) << int(c.unicode());
    EXPECT_FALSE(shown.endsWith(' '));
}

TEST_F(PortProbeTree, WalkStopsAtTheTreesEdge) {
    // A device link that leads out of sys/ must not pick up a product file there.
    t.file("outside/product", "Not this one\n");
    t.device("ttyACM2");
    t.link("sys/class/tty/ttyACM2/device", t.path("outside/iface"));
    t.mkdirs("outside/iface");
    EXPECT_EQ(PortDescription(35, {}, t.root()), "ttyACM2");
}

TEST(PortProbe, RootMayEndWithASlash) {
    FakeTree t;
    t.device("ttyACM0");
    EXPECT_TRUE(PortExists(33, {}, t.root() + '/'));
    EXPECT_EQ(PortDescription(33, {}, t.root() + "//"), "ttyACM0");
}

}  // namespace
}  // namespace velko
