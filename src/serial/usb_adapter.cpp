// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/usb_adapter.h"

#include <QFileInfo>
#include <QStringList>

#include <optional>

#include "serial/port_probe.h"

namespace velko {

namespace {

// Finds the USB device behind a tty by resolving the tty's device link in sysfs and climbing
// parent directories until one holds idVendor or product, then reads the text and ID attributes
// there. The texts are flattened to one line and cut before ShortProduct and PortToolTip build
// what the user sees. An attribute that cannot be read leaves its field empty or at -1, and the
// tool tip leaves that part out.
constexpr int kMaxProductChars = 40;  // keeps the port list narrow
constexpr int kMaxTextChars = 128;    // a tool tip line, not a screenful
constexpr int kMaxWalkUp = 8;  // tty -> port -> interface -> USB device is 3; margin for hubs

QString PlainText(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    // Line breaks and other control characters become spaces, which simplified() then folds, so a
    // device's text cannot add lines to the tool tip.
    for (QChar& c : text) {
        if (!c.isPrint()) c = u' ';
    }
    // Trimmed again because the cut may fall right after a space.
    return text.simplified().left(kMaxTextChars).trimmed();
}

QString TextAttribute(const QString& dir, const char* name) {
    const auto bytes = ReadSysfsAttribute(dir + u'/' + QLatin1String(name));
    return bytes ? PlainText(*bytes) : QString();
}

int HexAttribute(const QString& dir, const char* name) {
    const auto bytes = ReadSysfsAttribute(dir + u'/' + QLatin1String(name));
    if (!bytes) return -1;
    bool ok = false;
    const int value = bytes->trimmed().toInt(&ok, 16);
    return ok && value >= 0 && value <= 0xFFFF ? value : -1;
}

bool IsUsbDevice(const QString& dir) {
    return QFileInfo::exists(dir + QStringLiteral("/idVendor")) ||
           QFileInfo::exists(dir + QStringLiteral("/product"));
}

QString Hex4(int value) {
    // Pads to four digits: 0x403 gives "0403".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

UsbAdapter ReadUsbAdapter(const QString& root, const QString& name, UsbDetail detail) {
    // Both paths are made canonical because the class entries are symbolic links and the loop
    // compares real locations. A missing path gives an empty string, so a tty without a device
    // link ends at the check below.
    const QString sys = QFileInfo(UnderRoot(root, QStringLiteral("/sys"))).canonicalFilePath();
    QString dir = QFileInfo(UnderRoot(root, QStringLiteral("/sys/class/tty/") + name +
                                                QStringLiteral("/device")))
                      .canonicalFilePath();
    if (sys.isEmpty() || dir.isEmpty()) return {};
    // The added slash keeps the climb strictly below sys, and a sibling that merely starts with
    // the same name does not match.
    for (int i = 0; i < kMaxWalkUp && dir.startsWith(sys + u'/'); ++i) {
        if (IsUsbDevice(dir)) {
            if (detail == UsbDetail::product) {
                // The IDs stay at -1 here, so found() is false for an adapter that has no product
                // text.
                UsbAdapter product_only;
                product_only.product = TextAttribute(dir, "product");
                return product_only;
            }
            return UsbAdapter{.product = TextAttribute(dir, "product"),
                              .manufacturer = TextAttribute(dir, "manufacturer"),
                              .serial = TextAttribute(dir, "serial"),
                              .vendor_id = HexAttribute(dir, "idVendor"),
                              .product_id = HexAttribute(dir, "idProduct")};
        }
        // Drops the last path component: "/sys/a/b" becomes "/sys/a".
        dir = dir.section(u'/', 0, -2);
    }
    return {};
}

QString ShortProduct(const UsbAdapter& adapter) {
    return adapter.product.left(kMaxProductChars).trimmed();
}

QString PortToolTip(const UsbAdapter& adapter, const QString& device) {
    QStringList lines;
    if (!adapter.product.isEmpty() && !adapter.manufacturer.isEmpty()) {
        lines << adapter.product + QStringLiteral(" (") + adapter.manufacturer + u')';
    } else if (!adapter.product.isEmpty() || !adapter.manufacturer.isEmpty()) {
        // At most one of the two has text here, so joining them gives that one alone.
        lines << adapter.product + adapter.manufacturer;
    }
    QString ids;
    if (adapter.vendor_id >= 0 && adapter.product_id >= 0)
        ids = QStringLiteral("USB ID ") + Hex4(adapter.vendor_id) + u':' + Hex4(adapter.product_id);
    if (!adapter.serial.isEmpty()) {
        ids += (ids.isEmpty() ? QString() : QStringLiteral(", ")) +
               QStringLiteral("serial number ") + adapter.serial;
    }
    if (!ids.isEmpty()) lines << ids;
    lines << device;
    return lines.join(u'\n');
}

}  // namespace velko
