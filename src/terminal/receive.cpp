// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/receive.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "app/capped_text.h"
#include "app/terminal_text.h"
#include "log/log_file.h"
#include "serial/baud_switch.h"
#include "serial/serial_ops.h"
#include "terminal/ansi_filter.h"
#include "terminal/buffer_file.h"
#include "terminal/display_form.h"
#include "terminal/hex_views.h"
#include "terminal/macros.h"
#include "terminal/plot_feed.h"
#include "terminal/timestamps.h"

namespace velko {

namespace {
// A flood gathers tens of megabytes in the two seconds between the buffer
// file's appends; beyond this many characters the backlog goes out at once.
constexpr qsizetype kBacklogWriteOut = 4194304;

// The chunk as TerminalText shows it with arrival stamps; 'appended' and
// 'size' say where TerminalText stands. Text that entered it since the last
// chunk sits between the halves of a received line, so the rest of that line
// starts afresh with its own stamp.
QString Stamped(LineStamps& st, int64_t appended, qsizetype size, const QString& text,
                const LocalTime& now, std::vector<TextRun>& styled) {
    if (st.appended_mark != appended || st.size_mark != size) st.line_open = false;
    return StampLines(text, st, now, styled);
}

void MarkStamped(LineStamps& st, int64_t appended, qsizetype size) {
    st.appended_mark = appended;
    st.size_mark = size;
}

// The chunk into the terminal text: 'text' is what it shows, 'styled' its
// styled stretches.
void ShowReceived(App& app, const QString& text, std::vector<TextRun> styled) {
    if (!app.s.timestamps) {
        AppendStyled(app, text, styled);
        return;
    }
    const QString stamped = Stamped(app.rx_stamps, app.terminal_appended, app.s.TerminalText.size(),
                                    text, app.p.clock->local_now(), styled);
    AppendStyled(app, stamped, styled);
    MarkStamped(app.rx_stamps, app.terminal_appended, app.s.TerminalText.size());
}
}  // namespace

int64_t PollReceive(App& app) {
    if (app.s.open_port == 0) return 0;
    std::array<uint8_t, kReadChunk> buf;
    QByteArray display;
    QByteArray raw;
    // Under the ansi key the terminal shows the chunk without its control sequences.
    ShownText shown;
    if (app.s.ansi && !app.rx_ansi) app.rx_ansi = std::make_shared<AnsiFilter>();
    int64_t total = 0;
    for (int chunk = 0; chunk < kMaxChunksPerTick; ++chunk) {
        const int waiting = BytesWaiting(app, app.s.open_port);
        if (waiting <= 0) break;
        const int want = waiting < kReadChunk ? waiting : kReadChunk;
        const int got = ReadSerial(app, app.s.open_port, std::span(buf.data(), size_t(want)));
        if (got < 0) {
            // A port that reports data but cannot deliver it is gone; the next tick checks it.
            app.s.device_removed = true;
            break;
        }
        if (got == 0) break;
        const auto bytes = std::span<const uint8_t>(buf.data(), size_t(got));
        AppendDisplayForm(bytes, display);
        if (app.s.ansi) app.rx_ansi->Feed(bytes, shown);
        raw.append(reinterpret_cast<const char*>(bytes.data()), got);
        total += got;
        if (got < want) break;
    }
    if (total == 0) return 0;

    const QString text = QString::fromLatin1(display);
    AppendCapped(app.s.RxText, text, kRxTextCap, kRxTextCap);
    app.s.rx_backlog_bytes += total;
    app.s.rx_count += total;
    app.s.RxBacklog += text;
    if (app.s.RxBacklog.size() >= kBacklogWriteOut) FlushRxBacklog(app);
    WriteLog(app, text, LogDirection::received);
    app.rx_since_open.Append(raw);
    if (app.plot) FeedPlot(app, raw);  // only while the plot is open
    // HEX View is a way of showing the received text; the terminal and the
    // traffic text take every chunk meanwhile, so leaving it hides nothing.
    if (app.s.hexview_mode) FollowReceivedEnd(app);
    if (!app.s.ansi) {
        ShowReceived(app, text, {});
    } else {
        // An erase screen empties the view as Ctrl+L does, and the terminal
        // text with it, so the next chunk does not bring back what it erased;
        // what was received stays.
        if (shown.cleared) ClearTerminalText(app);
        if (!shown.text.isEmpty()) {
            ShowReceived(app, QString::fromLatin1(shown.text), std::move(shown.runs));
        }
    }
    AppendTraffic(app, QString::fromLatin1(raw));
    // Last: a line the sequence sends on this answer shows after the answer.
    MacroReceived(app,
                  std::span(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size())));
    return total;
}

int SwitchBaud(App& app, int64_t rate) {
    // What came at the old rate is shown before the switch message, and a
    // reopen would discard the driver's input queue.
    if (app.s.open_port != 0) PollReceive(app);
    return MovePortToBaud(app, rate);
}

}  // namespace velko
