// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/port_map.h"

#include <algorithm>
#include <optional>
#include <set>

#include "serial/com_map.h"
#include "serial/port_probe.h"
#include "serial/usb_adapter.h"

namespace velko {

namespace {

// A tty of the fixed map that is there; claimed once a line shows it.
struct Tty {
    QString name;
    int64_t fixed = 0;
    bool claimed = false;
};

std::vector<Tty> PresentTtys(const QString& root) {
    std::vector<Tty> ttys;
    for (int64_t n = 1; n <= kLastFixedCom; ++n) {
        const QString name = DevicePathForCom(n, {}).mid(5);  // after "/dev/"
        if (TtyPresent(root, name)) ttys.push_back({name, n});
    }
    return ttys;
}

// udev's links for the adapters, read only with stableports.
struct StableLinks {
    std::map<QString, QString> by_id, by_path;
};

// The link that names a USB adapter wherever the kernel puts it: its by-id
// link when it has a serial number; without one, twins share a by-id name, so
// the USB socket it is plugged into (by-path) tells them apart.
QString StableName(const UsbAdapter& adapter, const QString& tty, const StableLinks& links) {
    if (!adapter.found()) return {};
    if (!adapter.serial.isEmpty()) {
        if (const auto it = links.by_id.find(tty); it != links.by_id.end()) return it->second;
    }
    const auto it = links.by_path.find(tty);
    return it != links.by_path.end() ? it->second : QString();
}

// Without stableports ('links' null) the list shows the product text alone,
// so nothing else is read.
MappedPort TtyPort(int64_t n, const QString& root, const QString& tty, const QString& path,
                   const StableLinks* links) {
    const UsbAdapter adapter =
        ReadUsbAdapter(root, tty, links ? UsbDetail::all : UsbDetail::product);
    const QString product = ShortProduct(adapter);
    return MappedPort{.com = n,
                      .path = path,
                      .shown = product.isEmpty() ? tty : tty + u' ' + product,
                      .tool_tip = links ? PortToolTip(adapter, SystemPath(root, path)) : QString(),
                      .tty = tty,
                      .stable_name = links ? StableName(adapter, tty, *links) : QString()};
}

// A line's own device: shown by its file name, as the user wrote it.
MappedPort HandPort(int64_t n, const QString& root, const QString& path, bool stable) {
    if (!stable) {
        return MappedPort{.com = n,
                          .path = path,
                          .shown = path.section(u'/', -1),
                          .tool_tip = {},
                          .tty = {},
                          .stable_name = {}};
    }
    const QString tty = TtyBehind(root, path);
    const UsbAdapter adapter = tty.isEmpty() ? UsbAdapter{} : ReadUsbAdapter(root, tty);
    return MappedPort{.com = n,
                      .path = path,
                      .shown = path.section(u'/', -1),
                      .tool_tip = PortToolTip(adapter, SystemPath(root, path)),
                      .tty = tty,
                      .stable_name = {}};
}

bool Claim(std::vector<Tty>& ttys, const QString& name) {
    const auto it = std::ranges::find(ttys, name, &Tty::name);
    if (it == ttys.end() || it->claimed) return false;
    it->claimed = true;
    return true;
}

}  // namespace

PortLines PortLinesOf(const AppState& s) {
    return PortLines{
        .by_hand = s.port_paths, .remembered = s.remembered_ports, .stable = s.stableports};
}

std::vector<MappedPort> MapPorts(const PortLines& lines, const QString& root) {
    std::vector<Tty> ttys = PresentTtys(root);
    std::optional<StableLinks> links;
    if (lines.stable) {
        links = StableLinks{.by_id = SerialLinks(root, QStringLiteral("by-id")),
                            .by_path = SerialLinks(root, QStringLiteral("by-path"))};
    }
    const StableLinks* stable = links ? &*links : nullptr;
    std::vector<MappedPort> ports;
    std::set<int64_t> taken;  // numbers a line holds or a device was given
    for (const auto& [n, path] : lines.by_hand) {
        taken.insert(n);
        if (!DeviceIsCharDevice(path)) continue;
        ports.push_back(HandPort(n, root, path, stable != nullptr));
        if (stable) Claim(ttys, ports.back().tty);
    }
    if (stable) {
        for (const auto& [n, name] : lines.remembered) {
            if (!taken.insert(n).second) continue;  // the user's own line wins
            const QString link = UnderRoot(root, name);
            const QString tty = TtyBehind(root, link);
            // An adapter that is away keeps its number unused until it is back.
            if (tty.isEmpty() || !Claim(ttys, tty)) continue;
            ports.push_back(TtyPort(n, root, tty, link, stable));
            ports.back().stable_name = name;
        }
    }
    std::vector<const Tty*> moved;
    for (const Tty& t : ttys) {
        if (t.claimed) continue;
        if (!taken.insert(t.fixed).second) {
            if (stable) moved.push_back(&t);
            continue;
        }
        const QString path = UnderRoot(root, QStringLiteral("/dev/") + t.name);
        ports.push_back(TtyPort(t.fixed, root, t.name, path, stable));
    }
    // After every device that keeps its number: a new adapter takes the first
    // free number of its driver's range, and keeps it once it is opened.
    for (const Tty* t : moved) {
        const ComRange range = FixedRangeOf(t->fixed);
        for (int64_t n = range.first; n <= range.last; ++n) {
            if (!taken.insert(n).second) continue;
            const QString path = UnderRoot(root, QStringLiteral("/dev/") + t->name);
            ports.push_back(TtyPort(n, root, t->name, path, stable));
            break;
        }
    }
    std::ranges::sort(ports, {}, &MappedPort::com);
    return ports;
}

const MappedPort* FindPort(const std::vector<MappedPort>& ports, int64_t n) {
    const auto it = std::ranges::find(ports, n, &MappedPort::com);
    return it != ports.end() ? &*it : nullptr;
}

QString ComDevicePath(const PortLines& lines, const QString& root, int64_t n) {
    if (const auto it = lines.by_hand.find(n); it != lines.by_hand.end()) return it->second;
    const QString fixed = DevicePathForCom(n, {});
    if (!lines.stable) return fixed.isEmpty() ? QString() : UnderRoot(root, fixed);
    if (const auto it = lines.remembered.find(n); it != lines.remembered.end())
        return UnderRoot(root, it->second);
    const std::vector<MappedPort> ports = MapPorts(lines, root);
    if (const MappedPort* p = FindPort(ports, n)) return p->path;
    if (fixed.isEmpty()) return {};
    const QString tty = fixed.section(u'/', -1);
    if (std::ranges::find(ports, tty, &MappedPort::tty) != ports.end()) return {};
    return UnderRoot(root, fixed);
}

std::map<int64_t, QString> PortPathsOf(const PortLines& lines, const QString& root) {
    std::map<int64_t, QString> paths = lines.by_hand;
    if (lines.stable) {
        for (const auto& [n, name] : lines.remembered) paths.try_emplace(n, UnderRoot(root, name));
    }
    for (const MappedPort& p : MapPorts(lines, root)) paths.try_emplace(p.com, p.path);
    return paths;
}

bool RememberAdapter(AppState& s, const QString& root, int64_t n) {
    if (!s.stableports || s.port_paths.count(n) != 0 || s.remembered_ports.count(n) != 0)
        return false;
    const std::vector<MappedPort> ports = MapPorts(PortLinesOf(s), root);
    const MappedPort* p = FindPort(ports, n);
    if (p == nullptr || p->stable_name.isEmpty()) return false;
    s.remembered_ports[n] = p->stable_name;
    return true;
}

bool PortExists(int64_t n, const std::map<int64_t, QString>& by_hand, const QString& root) {
    const std::map<int64_t, QString> none;
    return FindPort(MapPorts({.by_hand = by_hand, .remembered = none}, root), n) != nullptr;
}

QString PortDescription(int64_t n, const std::map<int64_t, QString>& by_hand, const QString& root) {
    const std::map<int64_t, QString> none;
    const std::vector<MappedPort> ports = MapPorts({.by_hand = by_hand, .remembered = none}, root);
    const MappedPort* p = FindPort(ports, n);
    return p ? p->shown : QString();
}

}  // namespace velko
