// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serial_ops.h"

#include <cerrno>

#include "serial/port_map.h"
#include "serial/port_probe.h"
#include "serial/write_queue.h"

namespace velko {

namespace {

bool Holds(const App& app, int64_t n) {
    return n != 0 && app.serial_n == n && app.p.port && app.p.port->is_open();
}

// Windows-1252 for 0x80-0x9F; 0 marks the five codes the page leaves empty.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) return char(0x80 + i);
    return '?';
}

}  // namespace

bool OpenSerialPort(App& app, int64_t n, int64_t baud) {
    if (!app.p.port) return false;
    if (app.p.port->is_open()) {
        app.serial_errno = EBUSY;
        return false;
    }
    const QString path = ComDevicePath(PortLinesOf(app.s), app.device_root, n);
    if (path.isEmpty()) {
        app.serial_errno = ENOENT;
        return false;
    }
    if (!app.p.port->open(path.toStdString(), baud)) {
        app.serial_errno = app.p.port->last_error();
        return false;
    }
    app.serial_n = n;
    app.serial_path = path;
    return true;
}

void CloseSerialPort(App& app, int64_t n) {
    if (!Holds(app, n)) return;
    // Before the descriptor goes: the queue's watch on it must end first.
    DropQueuedSends(app, WriteAllStatus::closed);
    app.p.port->close();
    app.serial_n = 0;
    app.serial_path.clear();
}

bool SetSerialBaud(App& app, int64_t n, int64_t baud) {
    if (!Holds(app, n)) return false;
    if (app.p.port->set_baud(baud)) return true;
    app.serial_errno = app.p.port->last_error();
    return false;
}

bool IsSerialPortOpen(App& app, int64_t n) {
    return Holds(app, n);
}

int BytesWaiting(App& app, int64_t n) {
    if (!Holds(app, n)) return 0;
    const int waiting = app.p.port->bytes_waiting();
    if (waiting < 0) {
        app.serial_errno = app.p.port->last_error();
        return 0;
    }
    return waiting;
}

int ReadSerial(App& app, int64_t n, std::span<uint8_t> buf) {
    if (!Holds(app, n)) return -1;
    const int got = app.p.port->read(buf);
    if (got < 0) app.serial_errno = app.p.port->last_error();
    return got;
}

bool SerialPortGone(App& app, int64_t n) {
    return Holds(app, n) && PortGone(*app.p.port, app.serial_path);
}

bool PortGone(SerialPort& port, const QString& node) {
    if (port.hung_up()) return true;
    // What came before the device went is read out first (the port's own
    // hang-up waits for that too); its node vanishes with it at once.
    if (port.bytes_waiting() > 0) return false;
    return !DeviceIsCharDevice(node);
}

QByteArray AnsiBytes(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        if (c == 0) break;
        out.append(ToCp1252(c));
    }
    return out;
}

int LastSerialError(const App& app) {
    return app.serial_errno;
}

}  // namespace velko
