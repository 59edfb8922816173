#include "serial/connection.h"

#include <QAbstractItemView>
#include <QStringList>

#include "app/messages.h"
#include "app/parse_number.h"
#include "ui/title_bar.h"
#include "serial/com_map.h"
#include "platform/os_error.h"
#include "serial/port_probe.h"
#include "serial/reconnect.h"
#include "serial/serial_ops.h"
#include "ui/controls.h"
#include "ui/main_window.h"

namespace velko {

namespace {
constexpr int kOpenAttempts = 5;
constexpr int kRetryWaitMs = 150;  // gives a just-plugged adapter's driver time to settle
constexpr int kOpenBeepHz = 4444, kCloseBeepHz = 2222, kConnectBeepMs = 20;

QString SelectedEntry(App& app) { return app.w ? app.w->port_list->currentText() : QString(); }

void FocusInput(App& app) {
    if (app.w) app.w->input->setFocus();
}
}  // namespace

int64_t ComFromEntry(const QString& entry) { return ParseNumber(QStringView(entry).mid(3)); }

QString PortListEntry(int64_t n, const QString& description) {
    QString entry = "COM" + QString::number(n);
    if (!description.isEmpty()) entry += " " + description;
    return entry;
}

void ToggleConnection(App& app) {
    ForgetLostPort(app);
    if (app.s.open_port != 0) {
        DisconnectPort(app);
        Beep(app, kCloseBeepHz, kConnectBeepMs);
    } else {
        app.s.com = ComFromEntry(SelectedEntry(app));
        if (app.s.com > 0) OpenAtTermBaud(app, app.s.com);
    }
    UpdateComButton(app);
    UpdateTitle(app);
    FocusInput(app);
}

int OpenAtTermBaud(App& app, int64_t n) {
    if (app.w) {
        QPushButton* button = app.w->Button(kComButton);
        button->setText("Connecting...");
        button->repaint();
    }
    if (ConnectPort(app, n, app.s.termbaud) == 0) return 0;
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
    const QString at = "COM" + QString::number(n) + " @ " + QString::number(baud);
    if (ok) {
        app.s.open_port = n;
        SystemMessage(app, at + " baud open OK");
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
    app.s.device_removed = 0;
    if (app.s.open_port == 0 || !SerialPortGone(app, app.s.open_port)) return;
    SystemMessage(app, "WARNING: COM" + QString::number(app.s.com) +
                           " lost (USB disconnected) - port closed.");
    const int64_t lost = app.s.open_port;
    CloseSerialPort(app, lost);
    app.s.open_port = 0;
    NoteLostPort(app, lost);
    UpdateComButton(app);
    UpdateTitle(app);
}

void RefreshPortList(App& app) {
    if (!app.w) return;
    QComboBox* list = app.w->port_list;
    // Refilling an open drop-down would collapse it under the user's pointer.
    if (list->view() && list->view()->isVisible()) return;
    const int64_t current =
        list->currentText().isEmpty() ? app.s.com : ComFromEntry(list->currentText());
    QStringList entries;
    int selected = 0;
    for (int64_t n = 1; n <= kMaxComNumber; ++n) {
        if (!PortExists(n, app.s.port_paths, app.device_root)) continue;
        if (n == current) selected = int(entries.size());
        entries << PortListEntry(n, PortDescription(n, app.s.port_paths, app.device_root));
    }
    if (entries.isEmpty()) entries << "COM" + QString::number(app.s.com);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
    if (shown == entries && list->currentIndex() == selected) return;
    const QSignalBlocker block(list);
    if (shown != entries) {
        list->clear();
        list->addItems(entries);
        // The field stays 100 pixels wide; the open list shows whole descriptions.
        list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 24);
    }
    list->setCurrentIndex(selected);
}

void SelectPortInList(App& app, int64_t n) {
    if (!app.w) return;
    QComboBox* list = app.w->port_list;
    for (int i = 0; i < list->count(); ++i) {
        if (ComFromEntry(list->itemText(i)) == n && list->itemText(i).startsWith("COM")) {
            const QSignalBlocker block(list);
            list->setCurrentIndex(i);
            return;
        }
    }
}

void UpdateComButton(App& app) {
    if (!app.w) return;
    QPushButton* b = app.w->Button(kComButton);
    const bool open = app.s.open_port != 0;
    b->setText("COM" + QString::number(app.s.com) + (open ? ": Close" : ": Open"));
    b->setChecked(open);
    b->setToolTip(open ? "Click4Off" : "Click4On");
}

void PortListChosen(App& app) {
    if (app.s.open_port != 0) {
        SelectPortInList(app, app.s.com);
        ErrorBeep(app);
        return;
    }
    app.s.com = ComFromEntry(SelectedEntry(app));
    UpdateComButton(app);
    UpdateTitle(app);
}

}  // namespace velko
