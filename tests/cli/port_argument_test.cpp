// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli/port_argument.h"

namespace velko {
namespace {

struct PortCase {
    QString arg;
    QString device;  // empty: not found
    int64_t com;
    QString error;
};

TEST(PortArgument, NamesTheDeviceToOpen) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString link = dir.filePath("board");
    ASSERT_TRUE(QFile::link("/dev/null", link));  // as the virtual board's --link leaves it
    const std::map<int64_t, QString> paths{
        {200, link}, {201, dir.filePath("gone")}, {202, plain}, {1, "/dev/zero"}};

    const PortCase cases[] = {
        {"COM200", link, 200, ""},
        {"com200", link, 200, ""},
        {"COM1", "/dev/zero", 1, ""},  // a portN line wins over the map
        {"/dev/null", "/dev/null", 0, ""},
        {"null", "/dev/null", 0, ""},
        {link, link, 200, ""},  // a device path that a portN line names
        {"COM201", "", 201, "port not found: COM201 (" + dir.filePath("gone") + ")"},
        {"COM202", "", 202, "not a serial device: COM202 (" + plain + ")"},
        {plain, "", 202, "not a serial device: " + plain},
        {"COM2", "", 2, "port not found: COM2 (/dev/ttyUSB1)"},
        {"ttyACM31", "", 64, "port not found: ttyACM31 (/dev/ttyACM31)"},
        {"/dev/ttyUSB7", "", 8, "port not found: /dev/ttyUSB7"},
        {"COM129", "", 129, "no device for COM129 (add a port129 line to velko.tpx)"},
        {"COM0", "", 0, "no such port: COM0 (ports count from COM1)"},
        {"COM", "", 0, "port not found: COM (/dev/COM)"},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.arg.toStdString());
        const PortChoice p = ResolvePortArgument(c.arg, paths);
        EXPECT_EQ(p.device, c.device);
        EXPECT_EQ(p.com, c.com);
        EXPECT_EQ(p.error, c.error);
    }
}

}  // namespace
}  // namespace velko
