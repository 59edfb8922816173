// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace velko {

// /dev/null is a character device every machine has; a link to it stands in for
// a device node in the made-up /dev.
inline const QString kCharDevice = QStringLiteral("/dev/null");

// A USB serial adapter as the kernel and udev describe it. The strings are
// made up; 'serial' empty is an adapter without a serial number.
struct FakeAdapter {
    QString socket;  // the USB port it is plugged into, "1-2"
    QString manufacturer;
    QString product;
    QString vid, pid;  // as sysfs writes them, "abcd"
    QString serial;

    // udev's names for it, as the system names them. Two adapters without a
    // serial number share their by-id name; the socket tells them apart.
    QString ById() const {
        QString id = manufacturer + u'_' + product + (serial.isEmpty() ? QString() : u'_' + serial);
        id.replace(u' ', u'_');
        return QStringLiteral("/dev/serial/by-id/usb-") + id + QStringLiteral("-if00-port0");
    }
    QString ByPath() const {
        return QStringLiteral("/dev/serial/by-path/pci-0000:00:14.0-usb-0:") + socket.mid(2) +
               QStringLiteral(":1.0-port0");
    }
};

// Made-up adapters: a board with a serial number, two identical adapters
// without one (for two sockets), and another with a serial number.
inline const FakeAdapter kBoard{.socket = QStringLiteral("1-1"),
                                .manufacturer = QStringLiteral("Example Works"),
                                .product = QStringLiteral("Board One"),
                                .vid = QStringLiteral("abcd"),
                                .pid = QStringLiteral("0001"),
                                .serial = QStringLiteral("EX1234")};
inline const FakeAdapter kTwinA{.socket = QStringLiteral("1-2"),
                                .manufacturer = QStringLiteral("Generic"),
                                .product = QStringLiteral("USB Serial"),
                                .vid = QStringLiteral("abcd"),
                                .pid = QStringLiteral("7523"),
                                .serial = {}};
inline const FakeAdapter kTwinB{.socket = QStringLiteral("1-3"),
                                .manufacturer = kTwinA.manufacturer,
                                .product = kTwinA.product,
                                .vid = kTwinA.vid,
                                .pid = kTwinA.pid,
                                .serial = {}};
inline const FakeAdapter kOther{.socket = QStringLiteral("1-4"),
                                .manufacturer = QStringLiteral("Example Works"),
                                .product = QStringLiteral("Other Serial"),
                                .vid = QStringLiteral("abcd"),
                                .pid = QStringLiteral("0002"),
                                .serial = QStringLiteral("OT99")};

// A made-up root with dev/ and sys/ laid out as the kernel and udev lay them
// out, for the port probe to read in place of "/".
class FakeDeviceTree {
public:
    FakeDeviceTree() { EXPECT_TRUE(dir_.isValid()); }
    QString root() const { return dir_.path(); }
    QString path(const QString& rel) const { return dir_.path() + u'/' + rel; }
    // A system path ("/dev/ttyUSB0") in this tree.
    QString at(const QString& system_path) const { return dir_.path() + system_path; }

    void mkdirs(const QString& rel) { ASSERT_TRUE(QDir().mkpath(path(rel))); }
    void file(const QString& rel, const QByteArray& text) {
        mkdirs(rel.section(u'/', 0, -2));
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A symbolic link; a link already there is replaced, as udev does.
    void link(const QString& rel, const QString& target) {
        mkdirs(rel.section(u'/', 0, -2));
        QFile::remove(path(rel));
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(path(rel)).constData()),
                  0);
    }
    void device(const QString& name, const QString& node = kCharDevice) {
        link(QStringLiteral("dev/") + name, node);
    }
    // sysfs entry of a tty whose device is 'device_dir' (relative to sys/devices).
    void tty(const QString& name, const QString& device_dir) {
        mkdirs(QStringLiteral("sys/devices/") + device_dir);
        link(QStringLiteral("sys/class/tty/") + name + QStringLiteral("/device"),
             QStringLiteral("../../../devices/") + device_dir);
    }

    // 'adapter' plugged in as tty 'name' ("ttyUSB0"), its node leading to
    // 'node': the device node, the USB device with its attributes, the tty's
    // sysfs entry and udev's by-id and by-path links.
    void Plug(const FakeAdapter& adapter, const QString& name, const QString& node = kCharDevice) {
        const QString usb = kUsbBus + adapter.socket;
        const QString attributes[][2] = {{QStringLiteral("manufacturer"), adapter.manufacturer},
                                         {QStringLiteral("product"), adapter.product},
                                         {QStringLiteral("idVendor"), adapter.vid},
                                         {QStringLiteral("idProduct"), adapter.pid},
                                         {QStringLiteral("serial"), adapter.serial}};
        for (const auto& [attribute, value] : attributes) {
            if (!value.isEmpty())
                file(QStringLiteral("sys/devices/") + usb + u'/' + attribute,
                     value.toUtf8() + '\n');
        }
        device(name, node);
        tty(name, usb + u'/' + adapter.socket + QStringLiteral(":1.0/") + name);
        for (const QString& system_link : {adapter.ById(), adapter.ByPath()})
            link(system_link.mid(1), QStringLiteral("../../") + name);
        usb_of_[name] = usb;
    }
    // The adapter on tty 'name' unplugged: its node, its sysfs entries and the
    // links that led to it are gone.
    void Unplug(const QString& name) {
        QFile::remove(path(QStringLiteral("dev/") + name));
        QDir(path(QStringLiteral("sys/class/tty/") + name)).removeRecursively();
        if (const auto it = usb_of_.find(name); it != usb_of_.end()) {
            QDir(path(QStringLiteral("sys/devices/") + it->second)).removeRecursively();
            usb_of_.erase(it);
        }
        for (const QString& folder : {QStringLiteral("by-id"), QStringLiteral("by-path")}) {
            QDir links(path(QStringLiteral("dev/serial/") + folder));
            for (const QString& entry : links.entryList(QDir::System | QDir::NoDotAndDotDot)) {
                if (LinkTarget(links.filePath(entry)) == QStringLiteral("../../") + name)
                    links.remove(entry);
            }
        }
    }

private:
    static QString LinkTarget(const QString& link) {
        char buf[512];
        const ssize_t got = ::readlink(QFile::encodeName(link).constData(), buf, sizeof buf);
        return got > 0 ? QFile::decodeName(QByteArray(buf, qsizetype(got))) : QString();
    }
    inline static const QString kUsbBus = QStringLiteral("pci0000:00/0000:00:14.0/usb1/");
    QTemporaryDir dir_;
    std::map<QString, QString> usb_of_;  // tty name -> its USB device under sys/devices
};

}  // namespace velko
