// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/connection.h"

#include <QStringList>

#include "app/messages.h"
#include "app/parse_number.h"
#include "app/title.h"
#include "platform/os_error.h"
#include "serial/com_map.h"
#include "serial/port_map.h"
#include "serial/reconnect.h"
#include "serial/serial_ops.h"

namespace velko {

namespace {
constexpr int kOpenAttempts = 5;
constexpr int kRetryWaitMs = 150;  // gives a just-plugged adapter's driver time to settle
constexpr int kOpenBeepHz = 4444, kCloseBeepHz = 2222, kConnectBeepMs = 20;
}  // namespace

int64_t ComFromEntry(const QString& entry) {
    return ParseNumber(QStringView(entry).mid(3));
}

QString PortName(const App& app, int64_t n) {
    if (!app.port_label.isEmpty() && n == app.s.com) return app.port_label;
    return "COM" + QString::number(n);
}

QString PortListEntry(int64_t n, const QString& description) {
    QString entry = "COM" + QString::number(n);
    if (!description.isEmpty()) entry += " " + description;
    return entry;
}

QString ComButtonCaption(const App& app) {
    if (app.connecting) return QStringLiteral("Connecting...");
    return "COM" + QString::number(app.s.com) + (app.s.open_port != 0 ? ": Close" : ": Open");
}

int64_t PortListCom(const App& app) {
    return app.port_list.com != 0 ? app.port_list.com : app.s.com;
}

void ToggleConnection(App& app) {
    ForgetLostPort(app);
    if (app.s.open_port != 0) {
        DisconnectPort(app);
        Beep(app, kCloseBeepHz, kConnectBeepMs);
    } else {
        app.s.com = PortListCom(app);
        if (app.s.com > 0) OpenAtTermBaud(app, app.s.com);
    }
    UpdateTitle(app);
    app.window->focus_input();
}

int OpenAtTermBaud(App& app, int64_t n) {
    // No events run while the port opens: the view shows the attempt at once.
    app.connecting = true;
    UpdateTitle(app);
    const int opened = ConnectPort(app, n, app.s.termbaud);
    app.connecting = false;
    if (opened == 0) return 0;
    Beep(app, kOpenBeepHz, kConnectBeepMs);
    return 1;
}

int ConnectPort(App& app, int64_t n, int64_t baud) {
    ForgetLostPort(app);
    if (app.s.open_port != 0) {
        CloseSerialPort(app, app.s.open_port);
        app.s.open_port = 0;
    }
    if (IsSerialPortOpen(app, n)) CloseSerialPort(app, n);
    bool ok = false;
    int error = 0;
    for (int attempt = 0; attempt < kOpenAttempts && !ok; ++attempt) {
        ok = OpenSerialPort(app, n, baud);
        if (!ok) {
            error = LastSerialError(app);
            app.p.clock->sleep_ms(kRetryWaitMs);
        }
    }
    const QString at = PortName(app, n) + " @ " + QString::number(baud);
    if (ok) {
        app.s.open_port = n;
        app.rx_since_open.Restart();
        SystemMessage(app, at + " baud open OK");
        RememberAdapter(app.s, app.device_root, n);
        return 1;
    }
    app.s.open_port = 0;
    SystemMessage(app, "ERROR: " + at + " failed to open! (WinErr=" + OsErrorText(error) + ")");
    const QString hint = OsErrorHint(error);
    if (!hint.isEmpty()) SystemMessage(app, hint);
    ErrorBeep(app);
    return 0;
}

void DisconnectPort(App& app) {
    if (app.s.open_port == 0) return;
    CloseSerialPort(app, app.s.open_port);
    app.s.open_port = 0;
    SystemMessage(app, "Port closed.");
}

void CheckLostPort(App& app) {
    app.s.device_removed = false;
    if (app.s.open_port == 0 || !SerialPortGone(app, app.s.open_port)) return;
    SystemMessage(
        app, "WARNING: " + PortName(app, app.s.com) + " lost (USB disconnected) - port closed.");
    const int64_t lost = app.s.open_port;
    CloseSerialPort(app, lost);
    app.s.open_port = 0;
    NoteLostPort(app, lost);
    UpdateTitle(app);
}

void RefreshPortList(App& app) {
    const int64_t current = PortListCom(app);
    QStringList entries, tips;
    int selected = 0;
    for (const MappedPort& port : MapPorts(PortLinesOf(app.s), app.device_root)) {
        if (port.com > kMaxComNumber) continue;
        if (port.com == current) selected = int(entries.size());
        entries << PortListEntry(port.com, port.shown);
        tips << port.tool_tip;  // empty without stableports: the classic list has none
    }
    if (entries.isEmpty()) {
        entries << QStringLiteral("COM") + QString::number(app.s.com);
        tips << QString();
    }
    app.port_list = {entries, tips, selected, ComFromEntry(entries[selected])};
    app.window->port_list_changed();
}

void SelectPortInList(App& app, int64_t n) {
    const QStringList& entries = app.port_list.entries;
    for (int i = 0; i < entries.size(); ++i) {
        if (ComFromEntry(entries[i]) == n && entries[i].startsWith("COM")) {
            app.port_list.selected = i;
            app.port_list.com = n;
            app.window->port_list_changed();
            return;
        }
    }
}

void PortListChosen(App& app, const QString& entry) {
    if (app.s.open_port != 0) {
        SelectPortInList(app, app.s.com);
        ErrorBeep(app);
        return;
    }
    if (const qsizetype at = app.port_list.entries.indexOf(entry); at >= 0)
        app.port_list.selected = int(at);
    app.port_list.com = ComFromEntry(entry);
    app.s.com = app.port_list.com;
    app.window->port_list_changed();  // the field's tool tip names the adapter picked
    UpdateTitle(app);
}

}  // namespace velko
