// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/transmit.h"

#include "app/messages.h"
#include "app/number_text.h"
#include "app/terminal_text.h"
#include "app/title.h"
#include "log/log_file.h"
#include "serial/serial_ops.h"
#include "serial/write_all.h"
#include "serial/write_queue.h"
#include "terminal/display_form.h"
#include "terminal/escapes.h"
#include "terminal/hex_views.h"
#include "terminal/history.h"
#include "terminal/send_queue.h"

namespace velko {

bool SendLine(App& app, const QString& text, TxEscapes escapes) {
    if (app.s.open_port == 0) {
        SystemMessage(app, QStringLiteral("ERROR: Port not open!"));
        ErrorBeep(app);
        return false;
    }
    QByteArray bytes;
    QString shown = text;
    if (escapes == TxEscapes::decoded) {
        // What went out is shown as received bytes are, so an escape shows as the byte it sent.
        bytes = EscapedLineBytes(text);
        QByteArray form;
        AppendDisplayForm(
            std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
            form);
        shown = QString::fromLatin1(form);
        bytes += AnsiBytes(app.s.newline_tx);
    } else {
        bytes = AnsiBytes(text + app.s.newline_tx);
    }
    WriteQueue& queue = SendQueue(app);
    if (!bytes.isEmpty() && !queue.Push(bytes, WireTimeoutMs(bytes.size(), app.s.termbaud))) {
        SystemMessage(app, QStringLiteral("ERROR: Send queue full: line not sent (") +
                               N(queue.bytes_left()) + QStringLiteral(" bytes still to go out)"));
        ErrorBeep(app);
        return false;
    }
    // Echo and log keep the line as typed when it is taken; the bytes follow
    // as the port takes them, and a shortfall is reported after the echo.
    if (app.s.echo) {
        AppendTerminal(app, shown + QChar(10), TextKind::echo);
        // The traffic view shows wire bytes, one character per byte.
        AppendTraffic(app, QString::fromLatin1(bytes));
    }
    WriteLog(app, shown + QChar(10), LogDirection::sent);
    queue.Service();
    return true;
}

void SendTypedLine(App& app, const QString& text) {
    SendLine(app, text, app.s.txescapes ? TxEscapes::decoded : TxEscapes::as_typed);
    AddToHistory(app.s.CommandHistory, app.s.history_index, text);
    app.s.history_index = -1;  // also after a repeat, which the history does not take
}

void ToggleEcho(App& app) {
    app.s.echo = !app.s.echo;
    UpdateTitle(app);  // the Echo button's caption
    SystemMessage(app, app.s.echo ? QStringLiteral("Echo: 1") : QStringLiteral("Echo: 0"));
}

QString EchoButtonCaption(const AppState& s) {
    return s.echo ? QStringLiteral("ECHO ON") : QStringLiteral("ECHO OFF");
}

}  // namespace velko
