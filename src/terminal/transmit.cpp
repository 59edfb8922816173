#include "terminal/transmit.h"

#include "app/messages.h"
#include "log/log_file.h"
#include "serial/os_error.h"
#include "serial/serial_ops.h"
#include "serial/write_all.h"
#include "terminal/receive.h"
#include "terminal/traffic.h"

namespace velko {

namespace {

QString ShortfallText(const WriteAllResult& r, qsizetype total) {
    QString text =
        QStringLiteral("ERROR: Send incomplete: %1 of %2 bytes written").arg(r.written).arg(total);
    switch (r.status) {
        case WriteAllStatus::failed:
            text += QStringLiteral(" (error ") + OsErrorText(r.error) + QStringLiteral(")");
            break;
        case WriteAllStatus::timed_out:
            text += QStringLiteral(" (the port stopped taking data)");
            break;
        case WriteAllStatus::not_open:
            text += QStringLiteral(" (the port is no longer open)");
            break;
        case WriteAllStatus::ok:
            break;
    }
    return text;
}

}  // namespace

void SendLine(App& app, const QString& text) {
    if (app.s.open_port == 0) {
        SystemMessage(app, QStringLiteral("ERROR: Port not open!"));
        ErrorBeep(app);
        return;
    }
    const QString out = text + app.s.newline_tx;
    const QByteArray bytes = AnsiBytes(out);
    const auto span =
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    const WriteAllResult r =
        WriteAll(app, app.s.open_port, span, WireTimeoutMs(bytes.size(), app.s.termbaud));
    app.s.tx_count += r.written;
    // Echo and log keep the line as typed; a shortfall is reported right after it.
    if (app.s.echo != 0) {
        AppendTerminal(app, text + QChar(10));
        // The traffic view shows wire bytes, one character per byte.
        AppendTraffic(app, QString::fromLatin1(bytes));
    }
    WriteLog(app, text + QChar(10), kLogSent);
    if (r.status != WriteAllStatus::ok) {
        SystemMessage(app, ShortfallText(r, bytes.size()));
        ErrorBeep(app);
    }
}

QString EchoButtonCaption(const AppState& s) {
    return s.echo != 0 ? QStringLiteral("ECHO ON") : QStringLiteral("ECHO OFF");
}

}  // namespace velko
