// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/port_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <optional>

#include "serial/com_map.h"

namespace velko {

namespace {

constexpr int kMaxSysfsRead = 256;    // sysfs attributes of interest are one short line
constexpr int kMaxProductChars = 40;  // keeps the port list narrow
constexpr int kMaxWalkUp = 8;  // tty -> port -> interface -> USB device is 3; margin for hubs

QString Under(const QString& root, const QString& absolute) {
    QString r = root;
    while (r.endsWith(u'/')) r.chop(1);
    return r + absolute;
}

bool Exists(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<QByteArray> ReadSmallFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QByteArray bytes(kMaxSysfsRead, '\0');
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (got < 0) return std::nullopt;
    bytes.truncate(int(got));
    return bytes;
}

bool IsBuiltInUartName(const QString& base) {
    return base.size() > 4 && base.startsWith(u"ttyS") && base[4].isDigit();
}

// The 8250 driver registers a ttyS node for every legacy port slot, found or not. A
// node with no device behind it in sysfs is not hardware; a slot whose probe found no
// UART reports type 0 (unknown). Where the type can't be read, the device link decides.
bool UartBehind(const QString& root, const QString& base) {
    const QString dir = Under(root, QStringLiteral("/sys/class/tty/") + base);
    if (!Exists(dir + QStringLiteral("/device"))) return false;
    const std::optional<QByteArray> type = ReadSmallFile(dir + QStringLiteral("/type"));
    if (!type) return true;
    bool ok = false;
    const int value = type->trimmed().toInt(&ok);
    return ok && value != 0;
}

QString PlainShortText(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    for (QChar& c : text) {
        if (!c.isPrint()) c = u' ';
    }
    return text.simplified().left(kMaxProductChars).trimmed();
}

// The product text of the USB device a tty belongs to, or empty.
QString UsbProduct(const QString& root, const QString& base) {
    const QString sys = QFileInfo(Under(root, QStringLiteral("/sys"))).canonicalFilePath();
    QString dir =
        QFileInfo(Under(root, QStringLiteral("/sys/class/tty/") + base + QStringLiteral("/device")))
            .canonicalFilePath();
    if (sys.isEmpty() || dir.isEmpty()) return {};
    for (int i = 0; i < kMaxWalkUp && dir.startsWith(sys + u'/'); ++i) {
        if (const auto product = ReadSmallFile(dir + QStringLiteral("/product"))) {
            return PlainShortText(*product);
        }
        dir = dir.section(u'/', 0, -2);
    }
    return {};
}

}  // namespace

bool DeviceIsCharDevice(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISCHR(st.st_mode);
}

bool PortExists(int64_t n, const std::map<int64_t, QString>& overrides, const QString& root) {
    const QString path = DevicePathForCom(n, overrides);
    if (path.isEmpty()) return false;
    if (overrides.count(n)) return DeviceIsCharDevice(path);
    if (!DeviceIsCharDevice(Under(root, path))) return false;
    const QString base = path.section(u'/', -1);
    return !IsBuiltInUartName(base) || UartBehind(root, base);
}

QString PortDescription(int64_t n, const std::map<int64_t, QString>& overrides,
                        const QString& root) {
    if (!PortExists(n, overrides, root)) return {};
    const QString path = DevicePathForCom(n, overrides);
    QString base = path.section(u'/', -1);
    if (overrides.count(n)) return base;
    const QString product = UsbProduct(root, base);
    return product.isEmpty() ? base : base + u' ' + product;
}

}  // namespace velko
