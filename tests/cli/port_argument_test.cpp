// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli/port_argument.h"
#include "cli/tty_drivers.h"
#include "support/pty_pair.h"

namespace velko {
namespace {

struct PortCase {
    QString arg;
    QString device;  // empty: not found
    int64_t com;
    QString error;
    QString label;  // what the messages call it
};

TEST(PortArgument, NamesTheDeviceToOpen) {
    QTemporaryDir dir;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const QString plain = dir.filePath("plain");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString link = dir.filePath("board");
    ASSERT_TRUE(QFile::link(pty.slave_path, link));  // as the virtual board's --link leaves it
    const std::map<int64_t, QString> paths{{200, link},
                                           {201, dir.filePath("gone")},
                                           {202, plain},
                                           {203, "/dev/null"},
                                           {1, pty.slave_path}};

    const PortCase cases[] = {
        {"COM200", link, 200, "", ""},
        {"com200", link, 200, "", ""},
        {"COM1", pty.slave_path, 1, "", ""},  // a portN line wins over the map
        {pty.slave_path, pty.slave_path, 1, "", pty.slave_path},
        {link, link, 200, "", link},  // a device path that a portN line names
        {"COM201", "", 201, "port not found: COM201 (" + dir.filePath("gone") + ")", ""},
        {"COM202", "", 202, "not a serial device: COM202 (" + plain + ")", ""},
        {plain, "", 202, "not a serial device: " + plain, plain},
        // Character devices, and terminals too, but no line to a board.
        {"COM203", "", 203, "not a serial device: COM203 (/dev/null)", ""},
        {"/dev/null", "", 203, "not a serial device: /dev/null", "/dev/null"},
        {"null", "", 203, "not a serial device: null (/dev/null)", "null"},
        {"/dev/tty", "", 0, "not a serial device: /dev/tty", "/dev/tty"},
        {"ptmx", "", 0, "not a serial device: ptmx (/dev/ptmx)", "ptmx"},
        {"COM2", "", 2, "port not found: COM2 (/dev/ttyUSB1)", ""},
        {"ttyACM31", "", 64, "port not found: ttyACM31 (/dev/ttyACM31)", "ttyACM31"},
        {"/dev/ttyUSB7", "", 8, "port not found: /dev/ttyUSB7", "/dev/ttyUSB7"},
        {"COM129", "", 129, "no device for COM129 (add a port129 line to velko.tpx)", ""},
        {"COM0", "", 0, "no such port: COM0 (ports count from COM1)", ""},
        {"COM", "", 0, "port not found: COM (/dev/COM)", "COM"},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.arg.toStdString());
        const PortChoice p = ResolvePortArgument(c.arg, paths);
        EXPECT_EQ(p.device, c.device);
        EXPECT_EQ(p.com, c.com);
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.label, c.label);
    }
}

// A kernel's table with every kind of line it holds.
constexpr char kDrivers[] =
    "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
    "/dev/console         /dev/console    5       1 system:console\n"
    "/dev/ptmx            /dev/ptmx       5       2 system\n"
    "/dev/vc/0            /dev/vc/0       4       0 system:vtmaster\n"
    "rfcomm               /dev/rfcomm   216 0-255 serial\n"
    "acm                  /dev/ttyACM   166 0-255 serial\n"
    "usbserial            /dev/ttyUSB   188 0-511 serial\n"
    "serial               /dev/ttyS       4 64-95 serial\n"
    "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
    "pty_master           /dev/ptm      128 0-1048575 pty:master\n"
    "unknown              /dev/tty        4 1-63 console\n";

TEST(TtyDrivers, OnlySerialDriversAndPseudoTerminalSlavesAreLines) {
    struct Case {
        const char* what;
        unsigned major, minor;
        SerialLine line;
    };
    const Case cases[] = {
        {"ttyUSB0", 188, 0, SerialLine::yes},
        {"ttyUSB511", 188, 511, SerialLine::yes},
        {"past the adapters' minors", 188, 512, SerialLine::no},
        {"ttyACM3", 166, 3, SerialLine::yes},
        {"rfcomm0", 216, 0, SerialLine::yes},
        {"ttyS0", 4, 64, SerialLine::yes},
        {"ttyS31", 4, 95, SerialLine::yes},
        {"a pseudo-terminal's slave", 136, 7, SerialLine::yes},
        {"a pseudo-terminal's master", 128, 7, SerialLine::no},
        {"/dev/tty", 5, 0, SerialLine::no},
        {"/dev/console", 5, 1, SerialLine::no},
        {"/dev/ptmx", 5, 2, SerialLine::no},
        {"tty0", 4, 0, SerialLine::no},
        {"tty1, a virtual console", 4, 1, SerialLine::no},
        {"/dev/null, no terminal", 1, 3, SerialLine::no},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SerialLineIn(kDrivers, c.major, c.minor), c.line);
    }
    // A single minor, and lines that are no driver's.
    EXPECT_EQ(SerialLineIn("serial_8250 /dev/ttyS 4 64 serial\n", 4, 64), SerialLine::yes);
    EXPECT_EQ(SerialLineIn("serial_8250 /dev/ttyS 4 64 serial\n", 4, 65), SerialLine::no);
    EXPECT_EQ(SerialLineIn("\n  \nbroken 188\nacm /dev/ttyACM x 0-9 serial\n", 188, 0),
              SerialLine::no);
}

}  // namespace
}  // namespace velko
