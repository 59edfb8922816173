// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/port_map.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <vector>

#include "serial/port_probe.h"
#include "support/fake_device_tree.h"

namespace velko {
namespace {

// One COM number as the map gives it: the system path it opens and, with
// stableports, the link it is (or would be) remembered by.
struct Row {
    int64_t com;
    QString shown;
    QString path;
    QString stable_name;
};

// Takes the tree's root off each path, so that expected rows can be written as plain system paths
// whatever folder the tree is in. Tool tips are dropped here and have their own test.
std::vector<Row> Rows(const std::vector<MappedPort>& ports, const QString& root) {
    std::vector<Row> rows;
    for (const MappedPort& p : ports)
        rows.push_back({p.com, p.shown, SystemPath(root, p.path), p.stable_name});
    return rows;
}

// Turns rows into text, so that a failed comparison prints both lists readably. The rows are
// joined as they come, so their order counts too.
std::string Describe(const std::vector<Row>& rows) {
    QStringList out;
    for (const Row& r : rows) {
        // The three texts go in with one arg() call: a percent sign inside one of them is then not
        // taken for a placeholder.
        out << QStringLiteral("COM%1 [%2] %3 {%4}").arg(r.com).arg(r.shown, r.path, r.stable_name);
    }
    return out.join(QStringLiteral("\n")).toStdString();
}

// One arrangement of adapters and settings lines, with the complete list of ports it must give. A
// port that is shown but not wanted fails the case as well.
struct MapCase {
    const char* name;
    bool stable;
    // Fills a fresh tree, so no case sees another's devices.
    std::function<void(FakeDeviceTree&)> plug;
    std::map<int64_t, QString> remembered;
    // The user's lines, each a system path that the tree holds.
    std::map<int64_t, QString> by_hand;
    // In ascending COM order, as the map must list them.
    std::vector<Row> want;
};

// Walks through who gets a number: the user's lines, then remembered adapters, then the fixed map
// for what is left. The last case turns remembering off.
TEST(PortMap, NumbersFollowTheirAdaptersWhereverTheKernelPutsThem) {
    const QString board_id = kBoard.ById();
    const QString twin_a = kTwinA.ByPath(), twin_b = kTwinB.ByPath();
    const MapCase cases[] = {
        {"fresh: the fixed map, and each adapter's name to be remembered by",
         true,
         [](FakeDeviceTree& t) {
             t.Plug(kBoard, QStringLiteral("ttyUSB0"));
             t.Plug(kTwinA, QStringLiteral("ttyUSB1"));
             t.Plug(kTwinB, QStringLiteral("ttyUSB2"));
         },
         {},
         {},
         {{1, "ttyUSB0 Board One", "/dev/ttyUSB0", board_id},
          // Twins without a serial number share a by-id name: their sockets tell them apart.
          {2, "ttyUSB1 USB Serial", "/dev/ttyUSB1", twin_a},
          {3, "ttyUSB2 USB Serial", "/dev/ttyUSB2", twin_b}}},
        {"twins plugged in the other order follow their sockets",
         true,
         [](FakeDeviceTree& t) {
             // By the fixed map ttyUSB1 would be COM2, but the twin on it sits in the socket
             // remembered for COM3.
             t.Plug(kTwinB, QStringLiteral("ttyUSB1"));
             t.Plug(kTwinA, QStringLiteral("ttyUSB2"));
         },
         {{2, twin_a}, {3, twin_b}},
         {},
         {{2, "ttyUSB2 USB Serial", twin_a, twin_a}, {3, "ttyUSB1 USB Serial", twin_b, twin_b}}},
        {"back on another kernel name while another adapter holds its old one",
         true,
         [](FakeDeviceTree& t) {
             // The fixed map would give this adapter COM1, which is held for the board. It gets
             // COM2, which is free because the board on ttyUSB1 shows on COM1.
             t.Plug(kOther, QStringLiteral("ttyUSB0"));
             t.Plug(kBoard, QStringLiteral("ttyUSB1"));
         },
         {{1, board_id}},
         {},
         {{1, "ttyUSB1 Board One", board_id, board_id},
          {2, "ttyUSB0 Other Serial", "/dev/ttyUSB0", kOther.ById()}}},
        {"an absent remembered adapter leaves its number unused",
         true,
         [](FakeDeviceTree& t) { t.Plug(kOther, QStringLiteral("ttyUSB0")); },
         {{1, board_id}, {3, twin_b}},
         {},
         {{2, "ttyUSB0 Other Serial", "/dev/ttyUSB0", kOther.ById()}}},
        {"a line written by hand holds its number and its device",
         true,
         [](FakeDeviceTree& t) {
             // The board is named for COM4 by both kinds of line. The user's wins, so the row has
             // no name to be remembered by and shows the link's last part instead of the product.
             t.Plug(kBoard, QStringLiteral("ttyUSB0"));
             t.Plug(kOther, QStringLiteral("ttyUSB1"));
         },
         {{4, board_id}},
         {{1, kOther.ById()}, {4, kBoard.ById()}},
         {{1, kOther.ById().section(u'/', -1), kOther.ById(), {}},
          {4, kBoard.ById().section(u'/', -1), kBoard.ById(), {}}}},
        {"a device the fixed map would put on a held number takes the first free one",
         true,
         [](FakeDeviceTree& t) {
             // COM1 is held for the absent board and COM2 by the user's line, so ttyUSB0 moves on
             // to COM3. ttyUSB1 finds its own COM2 held and COM3 just taken, and ends on COM4.
             t.Plug(kTwinA, QStringLiteral("ttyUSB0"));
             t.Plug(kTwinB, QStringLiteral("ttyUSB1"));
             t.device(QStringLiteral("ttyACM0"));  // keeps COM33: no line holds it
         },
         {{1, board_id}},
         {{2, QStringLiteral("/dev/pts/9")}},  // the user's, its device away
         {{3, "ttyUSB0 USB Serial", "/dev/ttyUSB0", twin_a},
          {4, "ttyUSB1 USB Serial", "/dev/ttyUSB1", twin_b},
          {33, "ttyACM0", "/dev/ttyACM0", {}}}},
        {"without stableports the fixed map and the user's lines alone count",
         false,
         [](FakeDeviceTree& t) {
             // The remembered lines are ignored, so this adapter gets COM1 although the board is
             // remembered there. The board itself shows twice, on its fixed COM2 and on the user's
             // COM5.
             t.Plug(kOther, QStringLiteral("ttyUSB0"));
             t.Plug(kBoard, QStringLiteral("ttyUSB1"));
         },
         {{1, board_id}, {7, twin_a}},
         {{5, kBoard.ById()}},
         {{1, "ttyUSB0 Other Serial", "/dev/ttyUSB0", {}},
          {2, "ttyUSB1 Board One", "/dev/ttyUSB1", {}},
          {5, kBoard.ById().section(u'/', -1), kBoard.ById(), {}}}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDeviceTree t;
        c.plug(t);
        std::map<int64_t, QString> by_hand;
        // The user's lines are used as written, so they need the tree's root in front to reach the
        // made-up devices. Remembered names go in without it.
        for (const auto& [n, path] : c.by_hand) by_hand[n] = t.at(path);
        const PortLines lines{.by_hand = by_hand, .remembered = c.remembered, .stable = c.stable};
        EXPECT_EQ(Describe(Rows(MapPorts(lines, t.root()), t.root())), Describe(c.want));
    }
}

// Asks for one number at a time, including numbers that the list does not show, and must agree
// with the list on who owns which device.
TEST(PortMap, EachNumberOpensItsOwnDeviceOrNone) {
    FakeDeviceTree t;
    // With stableports COM1 and COM2 are both held, so this adapter moves from COM1 to COM3.
    // Without it, COM1 opens it again.
    t.Plug(kOther, QStringLiteral("ttyUSB0"));
    t.Plug(kTwinA, QStringLiteral("ttyUSB3"));
    const std::map<int64_t, QString> remembered{{1, kBoard.ById()}, {2, kTwinA.ByPath()}};
    const std::map<int64_t, QString> by_hand{{9, QStringLiteral("/dev/pts/4")}};
    struct Case {
        int64_t com;
        bool stable;
        QString opens;  // a system path; "" = nothing
    };
    const Case cases[] = {
        {1, true, kBoard.ById()},  // away: its number is not handed on
        {2, true, kTwinA.ByPath()},
        {3, true, "/dev/ttyUSB0"},  // moved here: the first number free
        {4, true, ""},              // ttyUSB3 shows on COM2
        {5, true, "/dev/ttyUSB4"},  // nothing there: the fixed map's, which fails to open
        {9, true, "/dev/pts/4"},
        {129, true, ""},
        {1, false, "/dev/ttyUSB0"},
        {4, false, "/dev/ttyUSB3"},
        {9, false, "/dev/pts/4"},
        {129, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "COM" << c.com << (c.stable ? " stable" : ""));
        const PortLines lines{.by_hand = by_hand, .remembered = remembered, .stable = c.stable};
        const QString opens = ComDevicePath(lines, t.root(), c.com);
        EXPECT_EQ(SystemPath(t.root(), opens), c.opens);
        // The comparison above works on paths without the root, so a path that never had it could
        // pass unnoticed. COM9 is left out because the user's line names a device outside the
        // tree.
        if (!c.opens.isEmpty() && c.com != 9) {
            EXPECT_TRUE(opens.startsWith(t.root())) << "in the tree, not the machine's /dev";
        }
    }
}

// Compares the complete tips of one tree in both modes.
TEST(PortMap, ToolTipsNameTheAdapterAndTheDevice) {
    FakeDeviceTree t;
    t.Plug(kBoard, QStringLiteral("ttyUSB0"));
    t.Plug(kTwinA, QStringLiteral("ttyUSB1"));
    FakeAdapter noisy = kOther;  // strings as a cheap adapter may give them
    // Without a manufacturer the tip must leave out the brackets as well.
    noisy.manufacturer = {};
    // The control character is dropped, the tab becomes a space and the line end goes: "Serial
    // Bridge" remains.
    noisy.product = QStringLiteral("\x01Serial\tBridge\r\n");
    t.Plug(noisy, QStringLiteral("ttyACM0"));
    t.device(QStringLiteral("ttyS0"));
    // A tty that belongs to no USB device, so its tip is the path alone.
    t.tty(QStringLiteral("ttyS0"), QStringLiteral("platform/serial8250/tty/ttyS0"));
    const std::map<int64_t, QString> by_hand{{200, kCharDevice}, {201, t.at(kBoard.ById())}};
    // With stableports the last line of COM2's tip is this link, otherwise the kernel's name.
    const std::map<int64_t, QString> remembered{{2, kTwinA.ByPath()}};
    for (const bool stable : {false, true}) {
        SCOPED_TRACE(stable ? "stableports" : "fixed map");
        const PortLines lines{.by_hand = by_hand, .remembered = remembered, .stable = stable};
        std::map<int64_t, QString> tips;
        for (const MappedPort& p : MapPorts(lines, t.root())) tips[p.com] = p.tool_tip;
        std::map<int64_t, QString> want{
            {1, "Board One (Example Works)\nUSB ID ABCD:0001, serial number EX1234\n/dev/ttyUSB0"},
            {2, "USB Serial (Generic)\nUSB ID ABCD:7523\n" +
                    (stable ? kTwinA.ByPath() : QStringLiteral("/dev/ttyUSB1"))},
            {33, "Serial Bridge\nUSB ID ABCD:0002, serial number OT99\n/dev/ttyACM0"},
            {65, "/dev/ttyS0"},
            {200, "/dev/null"},
            // A user's line to an adapter's link names the adapter too.
            {201,
             "Board One (Example Works)\nUSB ID ABCD:0001, serial number EX1234\n" + kBoard.ById()},
        };
        if (stable) {
            // The board shows on the user's COM201 alone.
            auto without_one = want;
            without_one.erase(1);
            EXPECT_EQ(tips, without_one);
        } else {
            // The classic list has no tool tips.
            for (auto& [com, tip] : want) tip.clear();
            // The numbers are still compared: COM1 stays in the list beside the user's COM201.
            EXPECT_EQ(tips, want);
        }
    }
}

// A true result means that a line was added, not merely that the adapter is known.
TEST(PortMap, AnOpenedAdapterIsRememberedOnlyWhereNoLineHoldsItsNumber) {
    FakeDeviceTree t;
    t.Plug(kBoard, QStringLiteral("ttyUSB0"));
    t.Plug(kTwinA, QStringLiteral("ttyUSB1"));
    t.device(QStringLiteral("ttyUSB2"));  // a tty of no USB adapter
    t.device(QStringLiteral("ttyACM0"));
    t.tty(QStringLiteral("ttyACM0"), QStringLiteral("pci0/usb2/2-1/2-1:1.0"));
    t.file(QStringLiteral("sys/devices/pci0/usb2/2-1/product"), "No Links\n");  // no udev here
    AppState s;
    s.stableports = true;
    // The user's line holds COM5, so nothing may be remembered there.
    s.port_paths[5] = QStringLiteral("/dev/pts/2");
    struct Case {
        int64_t com;
        bool added;
    };
    // The order matters, since all cases share one state: the first COM1 adds the line, the second
    // finds it already there. COM3 and COM33 have devices but no name to remember, and COM6 has no
    // device.
    for (const Case c : {Case{1, true}, Case{2, true}, Case{1, false}, Case{3, false},
                         Case{33, false}, Case{5, false}, Case{6, false}}) {
        SCOPED_TRACE(c.com);
        EXPECT_EQ(RememberAdapter(s, t.root(), c.com), c.added);
    }
    // The refused calls must leave no entries behind, not even empty ones. The board is kept by
    // its id, the twin by its socket.
    EXPECT_EQ(s.remembered_ports,
              (std::map<int64_t, QString>{{1, kBoard.ById()}, {2, kTwinA.ByPath()}}));
    EXPECT_EQ(s.port_paths, (std::map<int64_t, QString>{{5, QStringLiteral("/dev/pts/2")}}));

    // A fresh state has stableports off, so even COM1, which was remembered above, is refused.
    AppState off;
    EXPECT_FALSE(RememberAdapter(off, t.root(), 1));
    EXPECT_TRUE(off.remembered_ports.empty());
}

}  // namespace
}  // namespace velko
