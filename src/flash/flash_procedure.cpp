#include "flash/flash_procedure.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>

#include <span>

#include "app/messages.h"
#include "flash/hex_image.h"
#include "flash/stk500.h"
#include "flash/stk500_device.h"
#include "serial/baud_switch.h"
#include "serial/board_reset.h"
#include "serial/connection.h"
#include "serial/serial_ops.h"
#include "terminal/receive.h"
#include "ui/main_window.h"
#include "ui/title_bar.h"

namespace velko {

namespace {

constexpr int kStartBeepHz = 2535;
constexpr int kStartBeepMs = 50;
constexpr int kResetPulseMs = 100;
// optiboot needs a moment after reset before it listens on the line.
constexpr int kBootloaderStartMs = 250;
constexpr int64_t kProgressEveryPages = 8;
// A paint of the window with a new line costs a few milliseconds that the
// board does not wait for, so in the page loop the window is brought up to
// date four times a second, not at every progress line (seven a second).
constexpr int64_t kProgressPaintMs = 250;
// The two rates Nano bootloaders ship with: older boards 57600, newer 115200.
constexpr int64_t kOldNanoBaud = 57600;
constexpr int64_t kNewNanoBaud = 115200;

QString N(int64_t v) {
    return QString::number(v);
}

QString Hex(int64_t v) {
    return QString::number(quint64(v), 16).toUpper();
}

int64_t Now(App& app) {
    return app.p.clock ? app.p.clock->now_ms() : 0;
}

// While the procedure holds the loop and the timers, this lets the window
// paint what was written so far without taking any input. Before the timers
// are stopped it returns to the loop at once, which paints anyway.
void Repaint(App& app) {
    if (app.w && !app.w->timers[0].isActive())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A progress line; the window shows it with the next page, see WritePages.
void SayProgress(App& app, const QString& text, int64_t& painted_ms, bool& paint_due) {
    SystemMessage(app, text);
    if (Now(app) - painted_ms < kProgressPaintMs) return;
    painted_ms = Now(app);
    paint_due = true;
}

void Say(App& app, const QString& text) {
    SystemMessage(app, text);
    Repaint(app);
}

void Fail(App& app, const QString& text, int beeps = 1) {
    SystemMessage(app, text);
    for (int i = 0; i < beeps; ++i) ErrorBeep(app);
    Repaint(app);
}

void StopTimers(App& app) {
    if (!app.w) return;
    for (QTimer& t : app.w->timers) t.stop();
}

// Every way out after the timers were stopped comes through here, so the
// terminal resumes and the window shows the port as it really is.
FlashReport Finish(App& app, FlashReport r, FlashExit exit) {
    r.exit = exit;
    if (r.finished_ms < 0) r.finished_ms = Now(app);
    app.while_waiting = nullptr;
    if (app.w)
        for (QTimer& t : app.w->timers) t.start();
    UpdateComButton(app);
    UpdateTitle(app);
    return r;
}

bool PortOpen(App& app) {
    return app.s.open_port != 0 && IsSerialPortOpen(app, app.s.open_port);
}

// Writes every page in order; false at the first one the bootloader refuses.
bool WritePages(App& app, const FlashImage& image, FlashReport& r) {
    const int64_t pagesize = app.s.pagesize;
    const std::span<const uint8_t> bytes(image);
    int64_t painted_ms = Now(app);
    bool paint_due = false;
    r.pages_start_ms = Now(app);
    for (int64_t p = 0; p < r.pages; ++p) {
        if (!STK_LoadAddress(app, p * pagesize / 2)) {
            Fail(app, "ERROR: LOAD_ADDRESS page " + N(p));
            return false;
        }
        const auto page = bytes.subspan(size_t(p * pagesize), size_t(pagesize));
        // The board needs the page's wire time plus a page write before it
        // answers: a paint in that wait costs the upload nothing.
        if (std::exchange(paint_due, false)) app.while_waiting = [&app] { Repaint(app); };
        if (!STK_ProgPage(app, page, int(pagesize))) {
            Fail(app, "ERROR: PROG_PAGE page " + N(p));
            return false;
        }
        ++r.pages_written;
        r.pages_end_ms = Now(app);
        if (p % kProgressEveryPages == 0)
            SayProgress(app, "Flash: Page " + N(p) + " / " + N(r.pages), painted_ms, paint_due);
    }
    return true;
}

// Reads every page back and compares it with the image; false at the first
// byte that differs or at a page the bootloader does not send.
bool VerifyPages(App& app, const FlashImage& image, FlashReport& r) {
    Say(app, QStringLiteral("Flash: Verify..."));
    const int64_t pagesize = app.s.pagesize;
    const std::span<const uint8_t> bytes(image);
    std::vector<uint8_t> back(static_cast<size_t>(pagesize));
    int64_t painted_ms = Now(app);
    for (int64_t p = 0; p < r.pages; ++p) {
        if (!STK_LoadAddress(app, p * pagesize / 2)) {
            Fail(app, "ERROR: LOAD_ADDRESS page " + N(p) + " (verify)");
            return false;
        }
        // Nothing else is written while the page comes back: paint in that wait.
        if (Now(app) - painted_ms >= kProgressPaintMs) {
            painted_ms = Now(app);
            app.while_waiting = [&app] { Repaint(app); };
        }
        if (!STK_ReadPage(app, back)) {
            Fail(app, "ERROR: READ_PAGE page " + N(p));
            return false;
        }
        const auto page = bytes.subspan(size_t(p * pagesize), size_t(pagesize));
        const auto [wrong, _] = std::mismatch(page.begin(), page.end(), back.begin());
        if (wrong != page.end()) {
            r.verify_mismatch = p * pagesize + (wrong - page.begin());
            Fail(app, "ERROR: Verify failed at $" + Hex(r.verify_mismatch));
            return false;
        }
    }
    Say(app, QStringLiteral("Flash: Verify OK"));
    return true;
}

// "Flash: 30720 bytes in 4.2 s, 7315 bytes/s", over the page loop alone: from
// the first LOAD_ADDRESS to the last page's reply.
QString UploadSummary(const FlashReport& r, int64_t pagesize) {
    const int64_t bytes = r.pages_written * pagesize;
    const int64_t ms = std::max<int64_t>(0, r.pages_end_ms - r.pages_start_ms);
    QString text =
        "Flash: " + N(bytes) + " bytes in " + QString::number(double(ms) / 1000, 'f', 1) + " s";
    // A clock that did not move gives no rate.
    if (ms > 0) text += ", " + N(bytes * 1000 / ms) + " bytes/s";
    return text;
}

// Resets the board into its bootloader at the port's present rate and syncs.
bool ResetAndSync(App& app) {
    Say(app, QStringLiteral("Flash: DTR reset..."));
    ResetBoard(app, kResetPulseMs);
    Say(app, QStringLiteral("Flash: Waiting 250ms for bootloader..."));
    if (app.p.clock) app.p.clock->sleep_ms(kBootloaderStartMs);
    Say(app, QStringLiteral("Flash: Sync..."));
    return STK_GetSync(app);
}

// The blfallback rate when it is set and not the rate just tried; 0 otherwise.
int64_t FallbackRate(const App& app) {
    const int64_t rate = app.s.blfallback;
    return rate > 0 && rate != app.s.blbaud ? rate : 0;
}

// A board that does not answer at blbaud most often runs the other of the two
// bootloaders Nano boards ship with.
int64_t OtherNanoRate(const App& app) {
    return app.s.blbaud == kOldNanoBaud ? kNewNanoBaud : kOldNanoBaud;
}

QString RateHint(const App& app) {
    const int64_t other = OtherNanoRate(app);
    return QString(
               "Flash: Hint: %1 Nano boards run their bootloader at %2 baud: set BL-Baud to "
               "%2, or blbaud = %2 in velko.tpx (blfallback = %2 tries both)")
        .arg(other == kOldNanoBaud ? "older" : "newer", N(other));
}

// After no sync at blbaud: one more full sync at the blfallback rate when it
// is set, else (or when that fails too) the hint on the other Nano rate.
// all_ok with r.synced_baud set when the board answered; 'switched' follows
// the port's rate.
FlashExit SyncAtFallback(App& app, FlashReport& r, bool& switched) {
    const int64_t fallback = FallbackRate(app);
    if (fallback != 0) {
        Say(app, "Flash: No sync at " + N(app.s.blbaud) + " baud, trying blfallback " +
                     N(fallback) + " baud");
        if (SwitchBaud(app, fallback) != 1) {
            Fail(app, QStringLiteral("ERROR: Baud switch failed!"));
            return FlashExit::baud_switch_failed;
        }
        switched = fallback != app.s.termbaud;
        if (ResetAndSync(app)) {
            r.synced_baud = fallback;
            return FlashExit::all_ok;
        }
    }
    if (fallback != OtherNanoRate(app)) Say(app, RateHint(app));
    return FlashExit::no_sync;
}

}  // namespace

FlashReport RunFlashProcedure(App& app) {
    FlashReport r;
    r.started_ms = Now(app);
    SystemMessage(app, QStringLiteral("=== Flash: Start ==="));
    if (!PortOpen(app)) {
        Fail(app, QStringLiteral("ERROR: Port not open!"));
        r.exit = FlashExit::no_port;
        return r;
    }
    Beep(app, kStartBeepHz, kStartBeepMs);
    SystemMessage(app, "Flash: Port OK = COM" + N(app.s.com));
    const QString path = app.s.hexfile;
    if (path.isEmpty()) {
        Fail(app, QStringLiteral("ERROR: No HEX file selected!"), 2);
        r.exit = FlashExit::no_hex_file;
        return r;
    }
    SystemMessage(app, "Flash: HEX = " + path);
    if (!QFileInfo(path).isFile()) {
        Fail(app, QStringLiteral("ERROR: HEX file not found!"));
        r.exit = FlashExit::hex_missing;
        return r;
    }

    StopTimers(app);
    // What the sketch already sent belongs to the terminal; the sync's flush
    // would otherwise throw it away.
    PollReceive(app);
    Say(app, QStringLiteral("Flash: Timers stopped"));

    const FlashImage image = LoadHexImage(app, path);
    Repaint(app);
    if (image.empty()) {
        Fail(app, QStringLiteral("ERROR: HEX parse failed!"));
        return Finish(app, r, FlashExit::parse_failed);
    }
    const int64_t pagesize = app.s.pagesize;
    const int64_t length = int64_t(image.size());
    r.pages = length / pagesize;
    Say(app,
        "Flash: " + N(length) + " bytes, " + N(r.pages) + " pages (PageSize=" + N(pagesize) + ")");

    // True while the port is away from the terminal rate.
    bool switched = app.s.blbaud != app.s.termbaud;
    if (switched) {
        Say(app, "Flash: Switching to BL baud " + N(app.s.blbaud));
        if (SwitchBaud(app, app.s.blbaud) != 1) {
            Fail(app, QStringLiteral("ERROR: Baud switch failed!"));
            return Finish(app, r, FlashExit::baud_switch_failed);
        }
    }
    const auto back_silently = [&] {
        if (switched) SwitchBaud(app, app.s.termbaud);
    };

    if (ResetAndSync(app)) {
        r.synced_baud = app.s.blbaud;
    } else {
        const FlashExit failed = SyncAtFallback(app, r, switched);
        if (failed == FlashExit::baud_switch_failed) return Finish(app, r, failed);
        if (failed == FlashExit::no_sync) {
            Fail(app, "ERROR: No sync! DTR wired? BL baud=" + N(app.s.blbaud) + " correct?", 3);
            back_silently();
            return Finish(app, r, failed);
        }
    }
    r.sync_ok_ms = Now(app);
    if (r.synced_baud == app.s.blbaud) {
        Say(app, QStringLiteral("Flash: Sync OK"));
    } else {
        const QString rate = N(r.synced_baud);
        Say(app, "Flash: Sync OK at " + rate + " baud (fallback)");
        Say(app, "Flash: Hint: BL-Baud " + rate + " (blbaud = " + rate +
                     " in velko.tpx) syncs at the first try");
    }
    // The bootloader may be half-way into programming mode: leave it.
    const auto abandon = [&](const QString& text, FlashExit exit) {
        Fail(app, text);
        STK_LeaveProgMode(app);
        back_silently();
        return Finish(app, r, exit);
    };
    if (!STK_SetDevice(app))
        return abandon(QStringLiteral("ERROR: SET_DEVICE failed!"), FlashExit::set_device_failed);
    Say(app, QStringLiteral("Flash: SetDevice OK"));
    if (!STK_EnterProgMode(app))
        return abandon(QStringLiteral("ERROR: ENTER_PROGMODE failed!"),
                       FlashExit::enter_progmode_failed);
    Say(app, QStringLiteral("Flash: Programming mode active"));

    StkSignature sig;
    QString refusal;
    if (STK_ReadSign(app, &sig))
        refusal = CheckImageForDevice(sig, app.s.extended_mode, length, pagesize);
    else
        Say(app,
            QStringLiteral("WARNING: Signature not read, image not checked against the device!"));
    if (app.s.extended_mode == 1)
        Say(app, "Flash: Seitengroesse aus Einstellung: " + N(pagesize) + " Bytes");
    else
        Say(app, "Flash: Standard Bootloader, Seitengroesse: " + N(pagesize) + " Bytes");

    bool all_ok = false;
    bool verified = true;
    if (!refusal.isEmpty())
        Fail(app, refusal);
    else
        all_ok = WritePages(app, image, r);
    if (all_ok && app.s.verify != 0) verified = VerifyPages(app, image, r);
    app.while_waiting = nullptr;

    STK_LeaveProgMode(app);
    if (switched) {
        Say(app, "Flash: Back to terminal baud " + N(app.s.termbaud));
        SwitchBaud(app, app.s.termbaud);
    }
    r.finished_ms = Now(app);
    if (all_ok && verified) {
        Say(app, "=== Flash: ALL " + N(r.pages) + " PAGES OK ===");
        Say(app, UploadSummary(r, pagesize));
    } else {
        Say(app, QStringLiteral("=== Flash: FAILED ==="));
    }
    if (!refusal.isEmpty()) return Finish(app, r, FlashExit::device_refused);
    if (!all_ok) return Finish(app, r, FlashExit::page_failed);
    return Finish(app, r, verified ? FlashExit::all_ok : FlashExit::verify_failed);
}

void FlashFirmware(App& app) {
    RunFlashProcedure(app);
}

}  // namespace velko
