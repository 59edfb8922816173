// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_procedure.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <span>

#include "app/number_text.h"
#include "flash/chips.h"
#include "flash/flash_host.h"
#include "flash/flash_session.h"
#include "flash/hex_file.h"
#include "flash/hex_image.h"
#include "flash/stk500_device.h"
#include "flash/stk500_steps.h"

namespace velko {

namespace {

// A progress line; the window shows it with the next page, see WritePages.
void SayProgress(FlashPieces& run, const QString& text, int64_t& painted_ms, bool& paint_due) {
    run.host.message(text);
    if (run.now() - painted_ms < kProgressPaintMs) return;
    painted_ms = run.now();
    paint_due = true;
}

// Every way out after the timers were held comes through here.
FlashReport Finish(FlashPieces& run, FlashReport r, FlashExit exit) {
    r.exit = exit;
    if (r.finished_ms < 0) r.finished_ms = run.now();
    EndRun(run);
    return r;
}

// Writes every page in order; false at the first one the bootloader refuses.
bool WritePages(FlashPieces& run, const FlashImage& image, FlashReport& r) {
    const int64_t pagesize = run.settings.pagesize;
    const std::span<const uint8_t> bytes(image);
    int64_t painted_ms = run.now();
    bool paint_due = false;
    r.pages_start_ms = run.now();
    for (int64_t p = 0; p < r.pages; ++p) {
        if (!LoadPageAddress(run, p, pagesize)) return false;
        const auto page = bytes.subspan(size_t(p * pagesize), size_t(pagesize));
        // The board needs the page's wire time plus a page write before it
        // answers: a paint in that wait costs the upload nothing.
        if (std::exchange(paint_due, false)) run.paint_while_waiting();
        if (!STK_ProgPage(run.link, run.host, page, int(pagesize))) {
            if (!STK_PortLost(run.link)) run.fail(QStringLiteral("ERROR: PROG_PAGE page ") + N(p));
            return false;
        }
        ++r.pages_written;
        r.pages_end_ms = run.now();
        run.progress(r.pages_written, r.pages, pagesize, r.pages_start_ms);
        if (p % kProgressEveryPages == 0) {
            SayProgress(run,
                        QStringLiteral("Flash: Page ") + N(p) + QStringLiteral(" / ") + N(r.pages),
                        painted_ms, paint_due);
        }
    }
    return true;
}

// Reads the pages from 'first' on back and compares them with the image;
// false at the first byte that differs or at a page the bootloader does not send.
bool VerifyPages(FlashPieces& run, const FlashImage& image, FlashReport& r, int64_t first = 0) {
    const int64_t pagesize = run.settings.pagesize;
    const QString from = QStringLiteral("$") + Hex(first * pagesize);
    run.say(first == 0 ? QStringLiteral("Flash: Verify...")
                       : QStringLiteral("Flash: Reading the pages from ") + from +
                             QStringLiteral(" back..."));
    const std::span<const uint8_t> bytes(image);
    std::vector<uint8_t> back(static_cast<size_t>(pagesize));
    int64_t painted_ms = run.now();
    const int64_t started_ms = painted_ms;
    for (int64_t p = first; p < r.pages; ++p) {
        if (!LoadPageAddress(run, p, pagesize, QStringLiteral(" (verify)"))) return false;
        // Nothing else is written while the page comes back: paint in that wait.
        if (run.now() - painted_ms >= kProgressPaintMs) {
            painted_ms = run.now();
            run.paint_while_waiting();
        }
        if (!STK_ReadPage(run.link, run.host, back)) {
            if (!STK_PortLost(run.link)) run.fail(QStringLiteral("ERROR: READ_PAGE page ") + N(p));
            return false;
        }
        const auto page = bytes.subspan(size_t(p * pagesize), size_t(pagesize));
        const auto [wrong, _] = std::mismatch(page.begin(), page.end(), back.begin());
        if (wrong != page.end()) {
            r.verify_mismatch = p * pagesize + (wrong - page.begin());
            run.fail(QStringLiteral("ERROR: Verify failed at $") + Hex(r.verify_mismatch));
            return false;
        }
        r.verify_end_ms = run.now();
        run.progress(p + 1 - first, r.pages - first, pagesize, started_ms);
    }
    run.say(first == 0
                ? QStringLiteral("Flash: Verify OK")
                : QStringLiteral("Flash: Pages from ") + from + QStringLiteral(" read back OK"));
    return true;
}

// "Flash: 30720 bytes in 4.2 s, 7315 bytes/s", over the pages: from the first
// LOAD_ADDRESS to the last page's reply, or, when pages were read back, to the
// last of those ("... in 6.4 s with the read-back, ...").
QString UploadSummary(const FlashReport& r, int64_t pagesize) {
    const int64_t bytes = r.pages_written * pagesize;
    const bool read_back = r.verify_end_ms >= 0;
    const int64_t end_ms = read_back ? r.verify_end_ms : r.pages_end_ms;
    const int64_t ms = std::max<int64_t>(0, end_ms - r.pages_start_ms);
    QString text = QStringLiteral("Flash: ") + N(bytes) + QStringLiteral(" bytes in ") +
                   QString::number(double(ms) / 1000, 'f', 1) + QStringLiteral(" s");
    if (read_back) text += QStringLiteral(" with the read-back");
    // A clock that did not move gives no rate.
    if (ms > 0) text += QStringLiteral(", ") + N(bytes * 1000 / ms) + QStringLiteral(" bytes/s");
    return text;
}

// The board went away during the upload: the port closed, nothing more sent.
FlashReport PortLost(FlashPieces& run, FlashReport r) {
    ReportPortLost(run, QStringLiteral("ERROR: Port lost, upload stopped after ") +
                            N(r.pages_written) + QStringLiteral(" of ") + N(r.pages) +
                            QStringLiteral(" pages!"));
    return Finish(run, r, FlashExit::port_lost);
}

}  // namespace

FlashReport Upload(FlashPieces& run, RateSetting rate_setting) {
    FlashReport r;
    r.started_ms = run.now();
    if (!StartRun(run, QStringLiteral("=== Flash: Start ==="))) {
        r.exit = FlashExit::no_port;
        return r;
    }
    const QString path = run.settings.hexfile;
    if (path.isEmpty()) {
        run.fail(QStringLiteral("ERROR: No HEX file selected!"), 2);
        r.exit = FlashExit::no_hex_file;
        return r;
    }
    run.host.message(QStringLiteral("Flash: HEX = ") + path);
    switch (HexPathKindOf(path)) {
        case HexPathKind::missing:
            run.fail(QStringLiteral("ERROR: HEX file not found!"));
            r.exit = FlashExit::hex_missing;
            return r;
        case HexPathKind::not_regular:
            run.fail(QStringLiteral("ERROR: HEX file is not a regular file!"));
            r.exit = FlashExit::hex_not_regular;
            return r;
        case HexPathKind::regular:
            break;
    }

    HoldTimers(run);

    const HexImageLoad load = LoadHexImageFile(path, run.settings.pagesize);
    const bool loaded = ReportHexLoad(run.host, load);
    run.host.paint();
    if (!loaded) {
        run.fail(QStringLiteral("ERROR: HEX parse failed!"));
        return Finish(run, r, FlashExit::parse_failed);
    }
    const FlashImage& image = load.image;
    const int64_t highest = load.highest;
    const int64_t pagesize = run.settings.pagesize;
    const int64_t length = int64_t(image.size());
    r.pages = length / pagesize;
    run.say(QStringLiteral("Flash: ") + N(length) + QStringLiteral(" bytes, ") + N(r.pages) +
            QStringLiteral(" pages (PageSize=") + N(pagesize) + QStringLiteral(")"));
    // Refused before the reset, so the sketch on the board keeps running.
    if (const QString unfit = CheckImageForBoard(length, highest); !unfit.isEmpty()) {
        run.fail(unfit);
        return Finish(run, r, FlashExit::image_refused);
    }
    // Written all the same (most Nanos run the 512-byte bootloader), but read
    // back, so a board with the older one fails clearly instead of keeping
    // the old bytes there without a word.
    const bool old_boot = ReachesOldBootloader(highest);
    if (old_boot) {
        run.say(QStringLiteral("WARNING: HEX data up to $") + Hex(highest) +
                QStringLiteral(": Nanos with the older 2 KiB bootloader end at ") +
                N(kOldBootloaderStart) + QStringLiteral(" bytes ($") +
                Hex(kOldBootloaderStart - 1) +
                QStringLiteral("); those pages are read back after writing"));
    }

    BootSession session =
        OpenBootSession(run, {.rate_setting = rate_setting, .fallback_hint = true});
    r.synced_baud = session.synced_baud;
    r.sync_ok_ms = session.sync_ok_ms;
    if (session.end == SessionEnd::port_lost) return PortLost(run, r);
    if (session.end != SessionEnd::open) return Finish(run, r, ExitFor<FlashExit>(session.end));
    QString refusal;
    if (session.signature_read) {
        refusal = CheckImageForChip(session.chip, length, highest, pagesize).message;
    } else {
        run.say(
            QStringLiteral("WARNING: Signature not read, image not checked against the device!"));
    }
    if (run.extended) {
        run.say(QStringLiteral("Flash: Seitengroesse aus Einstellung: ") + N(pagesize) +
                QStringLiteral(" Bytes"));
    } else {
        run.say(QStringLiteral("Flash: Standard Bootloader, Seitengroesse: ") + N(pagesize) +
                QStringLiteral(" Bytes"));
    }

    bool all_ok = false;
    bool verified = true;
    if (!refusal.isEmpty()) {
        run.fail(refusal);
    } else {
        all_ok = WritePages(run, image, r);
    }
    if (all_ok && run.settings.verify) {
        verified = VerifyPages(run, image, r);
    } else if (all_ok && old_boot) {
        verified = VerifyPages(run, image, r, kOldBootloaderStart / pagesize);
    }
    EndPageLoops(run);
    if (STK_PortLost(run.link)) return PortLost(run, r);
    if (old_boot && r.verify_mismatch >= kOldBootloaderStart) {
        run.say(QStringLiteral("Flash: Hint: the pages from $") + Hex(kOldBootloaderStart) +
                QStringLiteral(
                    " did not take: this board's bootloader takes 2 KiB, images must end below $") +
                Hex(kOldBootloaderStart) + QStringLiteral(" (") + N(kOldBootloaderStart) +
                QStringLiteral(" bytes)"));
    }

    CloseBootSession(run, session);
    r.finished_ms = run.now();
    if (all_ok && verified) {
        run.say(QStringLiteral("=== Flash: ALL ") + N(r.pages) + QStringLiteral(" PAGES OK ==="));
        run.say(UploadSummary(r, pagesize));
    } else {
        run.say(QStringLiteral("=== Flash: FAILED ==="));
    }
    if (!refusal.isEmpty()) return Finish(run, r, FlashExit::device_refused);
    if (!all_ok) return Finish(run, r, FlashExit::page_failed);
    return Finish(run, r, verified ? FlashExit::all_ok : FlashExit::verify_failed);
}

FlashReport RunFlashProcedure(App& app, RateSetting rate_setting) {
    AppFlashHost host(app);
    if (!host.can_run()) return {};
    FlashPieces run = host.pieces();
    const FlashReport report = Upload(run, rate_setting);
    app.s.extended_mode = run.extended;
    return report;
}

}  // namespace velko
