// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/port_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <climits>

#include "serial/com_map.h"

namespace velko {

namespace {

constexpr int kMaxSysfsRead = 256;  // sysfs attributes of interest are one short line
constexpr int kMaxLinkHops = 8;     // udev's links are one hop; margin for a user's own chain

bool Exists(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool IsBuiltInUartName(const QString& base) {
    return base.size() > 4 && base.startsWith(u"ttyS") && base[4].isDigit();
}

// The 8250 driver registers a ttyS node for every legacy port slot, found or not. A
// node with no device behind it in sysfs is not hardware; a slot whose probe found no
// UART reports type 0 (unknown). Where the type can't be read, the device link decides.
bool UartBehind(const QString& root, const QString& base) {
    const QString dir = UnderRoot(root, QStringLiteral("/sys/class/tty/") + base);
    if (!Exists(dir + QStringLiteral("/device"))) return false;
    const std::optional<QByteArray> type = ReadSysfsAttribute(dir + QStringLiteral("/type"));
    if (!type) return true;
    bool ok = false;
    const int value = type->trimmed().toInt(&ok);
    return ok && value != 0;
}

// One hop of a symbolic link, or empty when 'path' is none.
QString LinkTarget(const QString& path) {
    std::array<char, PATH_MAX> buf{};
    const ssize_t got = ::readlink(QFile::encodeName(path).constData(), buf.data(), buf.size());
    if (got <= 0 || got >= ssize_t(buf.size())) return {};
    return QFile::decodeName(QByteArray(buf.data(), qsizetype(got)));
}

}  // namespace

QString UnderRoot(const QString& root, const QString& absolute) {
    QString r = root;
    while (r.endsWith(u'/')) r.chop(1);
    return r + absolute;
}

QString SystemPath(const QString& root, const QString& path) {
    const QString base = QDir::cleanPath(UnderRoot(root, QStringLiteral("/")));
    if (base == u"/") return path;
    if (path.startsWith(base + u'/')) return path.mid(base.size());
    return path;
}

bool DeviceIsCharDevice(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISCHR(st.st_mode);
}

std::optional<QByteArray> ReadSysfsAttribute(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QByteArray bytes(kMaxSysfsRead, '\0');
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (got < 0) return std::nullopt;
    bytes.truncate(qsizetype(got));
    return bytes;
}

bool TtyPresent(const QString& root, const QString& name) {
    if (!DeviceIsCharDevice(UnderRoot(root, QStringLiteral("/dev/") + name))) return false;
    return !IsBuiltInUartName(name) || UartBehind(root, name);
}

QString TtyBehind(const QString& root, const QString& path) {
    if (path.isEmpty()) return {};
    const QString dev = QDir::cleanPath(UnderRoot(root, QStringLiteral("/dev")));
    QString at = QDir::cleanPath(path);
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const QFileInfo info(at);
        if (info.path() == dev && ComForDevice(info.fileName()) != 0) return info.fileName();
        const QString target = LinkTarget(at);
        if (target.isEmpty()) return {};
        at = QDir::cleanPath(QDir::isAbsolutePath(target) ? target : info.path() + u'/' + target);
    }
    return {};
}

std::map<QString, QString> SerialLinks(const QString& root, const QString& folder) {
    const QString system_dir = QStringLiteral("/dev/serial/") + folder;
    const QDir dir(UnderRoot(root, system_dir));
    std::map<QString, QString> links;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString tty = TtyBehind(root, dir.filePath(name));
        if (!tty.isEmpty()) links.try_emplace(tty, system_dir + u'/' + name);
    }
    return links;
}

}  // namespace velko
