// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_read.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <span>

#include "app/number_text.h"
#include "app/time_format.h"
#include "flash/chips.h"
#include "flash/flash_host.h"
#include "flash/flash_session.h"
#include "flash/hex_records.h"
#include "flash/hex_writer.h"
#include "flash/stk500_steps.h"
#include "log/log_file.h"
#include "platform/atomic_file.h"

namespace velko {

namespace {

constexpr int64_t kNanoPageBytes = 128;  // the ATmega328P's flash page

// Why nothing could be written at 'path'; empty when it may be tried.
QString PathProblem(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("no file name");
    if (IsOwnFile(path)) return QStringLiteral("this is one of Velko's own files");
    const QFileInfo info(path);
    if (info.isDir()) return QLatin1String(kNotRegularFile);
    if (!info.absoluteDir().exists()) return QStringLiteral("no such folder");
    return {};
}

// Every way out after the timers were held comes through here.
ReadReport Finish(FlashPieces& run, ReadReport r, ReadExit exit) {
    r.exit = exit;
    if (r.finished_ms < 0) r.finished_ms = run.now();
    EndRun(run);
    return r;
}

ReadReport Failed(FlashPieces& run, ReadReport r, ReadExit exit) {
    run.host.message(QStringLiteral("=== Flash: FAILED ==="));
    return Finish(run, std::move(r), exit);
}

ReadReport PortLost(FlashPieces& run, ReadReport r) {
    // How many pages there are is known once the signature named the chip.
    if (r.pages > 0) {
        ReportPortLost(run, QStringLiteral("ERROR: Port lost, read stopped after ") +
                                N(r.pages_read) + QStringLiteral(" of ") + N(r.pages) +
                                QStringLiteral(" pages!"));
    } else {
        ReportPortLost(run,
                       QStringLiteral("ERROR: Port lost, read stopped before the first page!"));
    }
    return Finish(run, std::move(r), ReadExit::port_lost);
}

// Reads every page in order into r.flash; false at the first one the
// bootloader does not send.
bool ReadPages(FlashPieces& run, int64_t pagesize, ReadReport& r) {
    r.flash.assign(size_t(r.pages * pagesize), 0xFF);
    const std::span<uint8_t> bytes(r.flash);
    int64_t painted_ms = run.now();
    r.pages_start_ms = painted_ms;
    for (int64_t p = 0; p < r.pages; ++p) {
        if (!LoadPageAddress(run, p, pagesize, QStringLiteral(" (read)"))) return false;
        // The page's wire time is a wait for us: paint there.
        if (run.now() - painted_ms >= kProgressPaintMs) {
            painted_ms = run.now();
            run.paint_while_waiting();
        }
        if (!STK_ReadPage(run.link, run.host,
                          bytes.subspan(size_t(p * pagesize), size_t(pagesize)))) {
            if (!STK_PortLost(run.link)) run.fail(QStringLiteral("ERROR: READ_PAGE page ") + N(p));
            return false;
        }
        ++r.pages_read;
        r.pages_end_ms = run.now();
        run.progress(r.pages_read, r.pages, pagesize, r.pages_start_ms);
        if (p % kProgressEveryPages == 0) {
            run.host.message(QStringLiteral("Flash: Read page ") + N(p) + QStringLiteral(" / ") +
                             N(r.pages));
        }
    }
    return true;
}

}  // namespace

QString DefaultFlashFileName(const LocalTime& t) {
    return FormatTime(u"%yyyy%mm%dd%hh%ii%ss", t) + QStringLiteral("_flash.hex");
}

ReadReport ReadFlash(FlashPieces& run, const QString& path, RateSetting rate_setting) {
    ReadReport r;
    r.started_ms = run.now();
    if (!StartRun(run, QStringLiteral("=== Flash: Read start ==="))) return r;
    // Refused before the reset, so the sketch on the board keeps running.
    if (const QString problem = PathProblem(path); !problem.isEmpty()) {
        run.fail(QStringLiteral("ERROR: Could not write ") + path + QStringLiteral(": ") + problem);
        r.exit = ReadExit::bad_path;
        return r;
    }

    HoldTimers(run);
    BootSession session = OpenBootSession(run, {.rate_setting = rate_setting});
    if (session.end == SessionEnd::port_lost) return PortLost(run, std::move(r));
    if (session.end != SessionEnd::open) {
        return Finish(run, std::move(r), ExitFor<ReadExit>(session.end));
    }

    // The chip's own flash and pages when the signature names it; else what
    // SET_DEVICE announced, which the bootloader takes as the limit, read in
    // pages of the setting (a size an upload would take, else the Nano's).
    int64_t flash_bytes = AnnouncedFlashBytes();
    int64_t pagesize =
        IsValidPageSize(run.settings.pagesize) ? run.settings.pagesize : kNanoPageBytes;
    if (const Chip* chip = session.chip) {
        flash_bytes = chip->flash_bytes;
        pagesize = chip->page_bytes;
    }
    r.pages = flash_bytes / pagesize;
    run.say(QStringLiteral("Flash: Reading ") + N(r.pages * pagesize) + QStringLiteral(" bytes, ") +
            N(r.pages) + QStringLiteral(" pages (PageSize=") + N(pagesize) + QStringLiteral(")"));

    const bool all_read = ReadPages(run, pagesize, r);
    EndPageLoops(run);
    if (STK_PortLost(run.link)) return PortLost(run, std::move(r));
    CloseBootSession(run, session);
    if (!all_read) return Failed(run, std::move(r), ReadExit::page_failed);

    // The boot section stays out of the file: no upload may write there, so
    // with it the backup could never go back onto the board.
    const int64_t boot =
        std::min(BootloaderStartIn(session.chip, r.flash), int64_t(r.flash.size()));
    const std::span<const uint8_t> below = std::span(r.flash).first(size_t(boot));
    if (std::any_of(r.flash.begin() + boot, r.flash.end(), [](uint8_t b) { return b != 0xFF; })) {
        run.say(QStringLiteral("Flash: bootloader at $") + Hex(boot) +
                QStringLiteral(" not saved: an upload cannot write it back"));
    }
    r.saved_bytes = DumpLength(below, pagesize);
    const FileResult written = WriteFileAtomically(path, FlashHexText(below, pagesize));
    r.finished_ms = run.now();
    if (!written.ok) {
        run.fail(QStringLiteral("ERROR: Could not write ") + path + QStringLiteral(": ") +
                 written.error);
        return Failed(run, std::move(r), ReadExit::write_failed);
    }
    run.say(QStringLiteral("Flash: read ") + N(r.saved_bytes) + QStringLiteral(" bytes into ") +
            path);
    return Finish(run, std::move(r), ReadExit::all_ok);
}

ReadReport RunReadProcedure(App& app, const QString& path, RateSetting rate_setting) {
    AppFlashHost host(app);
    if (!host.can_run()) return {};
    FlashPieces run = host.pieces();
    ReadReport report = ReadFlash(run, path, rate_setting);
    app.s.extended_mode = run.extended;
    return report;
}

void ReadFlashToFile(App& app) {
    if (!app.p.ask || !app.p.clock) return;
    // Nothing to read from: said before the user picks a file for nothing.
    if (app.s.open_port == 0) {
        RunReadProcedure(app, {});
        return;
    }
    const QString path = app.p.ask->save_file(QStringLiteral("Save flash as"),
                                              DefaultFlashFileName(app.p.clock->local_now()),
                                              QStringLiteral("Intel HEX|*.hex|All|*.*"));
    if (path.isEmpty()) return;
    RunReadProcedure(app, path);
}

}  // namespace velko
