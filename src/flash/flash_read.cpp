// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_read.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <span>

#include "app/messages.h"
#include "app/number_text.h"
#include "app/time_format.h"
#include "flash/chips.h"
#include "flash/flash_session.h"
#include "flash/flash_steps.h"
#include "flash/hex_records.h"
#include "flash/hex_writer.h"
#include "flash/stk500_steps.h"
#include "log/log_file.h"
#include "platform/atomic_file.h"

namespace velko {

namespace {

using flash_steps::Fail;
using flash_steps::kProgressEveryPages;
using flash_steps::kProgressPaintMs;
using flash_steps::Now;
using flash_steps::Progress;
using flash_steps::Repaint;
using flash_steps::Say;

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
ReadReport Finish(App& app, ReadReport r, ReadExit exit) {
    r.exit = exit;
    if (r.finished_ms < 0) r.finished_ms = Now(app);
    EndRun(app);
    return r;
}

ReadReport Failed(App& app, ReadReport r, ReadExit exit) {
    SystemMessage(app, QStringLiteral("=== Flash: FAILED ==="));
    return Finish(app, std::move(r), exit);
}

ReadReport PortLost(App& app, ReadReport r) {
    // How many pages there are is known once the signature named the chip.
    if (r.pages > 0)
        ReportPortLost(app, "ERROR: Port lost, read stopped after " + N(r.pages_read) + " of " +
                                N(r.pages) + " pages!");
    else
        ReportPortLost(app,
                       QStringLiteral("ERROR: Port lost, read stopped before the first page!"));
    return Finish(app, std::move(r), ReadExit::port_lost);
}

// Reads every page in order into r.flash; false at the first one the
// bootloader does not send.
bool ReadPages(App& app, int64_t pagesize, ReadReport& r) {
    r.flash.assign(size_t(r.pages * pagesize), 0xFF);
    const std::span<uint8_t> bytes(r.flash);
    int64_t painted_ms = Now(app);
    r.pages_start_ms = painted_ms;
    for (int64_t p = 0; p < r.pages; ++p) {
        if (!STK_LoadAddress(app, p * pagesize / 2)) {
            if (!STK_PortLost(app)) Fail(app, "ERROR: LOAD_ADDRESS page " + N(p) + " (read)");
            return false;
        }
        // The page's wire time is a wait for us: paint there.
        if (Now(app) - painted_ms >= kProgressPaintMs) {
            painted_ms = Now(app);
            app.while_waiting = [&app] { Repaint(app); };
        }
        if (!STK_ReadPage(app, bytes.subspan(size_t(p * pagesize), size_t(pagesize)))) {
            if (!STK_PortLost(app)) Fail(app, "ERROR: READ_PAGE page " + N(p));
            return false;
        }
        ++r.pages_read;
        r.pages_end_ms = Now(app);
        Progress(app, r.pages_read, r.pages, pagesize, r.pages_start_ms);
        if (p % kProgressEveryPages == 0)
            SystemMessage(app, "Flash: Read page " + N(p) + " / " + N(r.pages));
    }
    return true;
}

}  // namespace

QString DefaultFlashFileName(const LocalTime& t) {
    return FormatTime(u"%yyyy%mm%dd%hh%ii%ss", t) + QStringLiteral("_flash.hex");
}

ReadReport RunReadProcedure(App& app, const QString& path, RateSetting rate_setting) {
    ReadReport r;
    r.started_ms = Now(app);
    if (!StartRun(app, QStringLiteral("=== Flash: Read start ==="))) return r;
    // Refused before the reset, so the sketch on the board keeps running.
    if (const QString problem = PathProblem(path); !problem.isEmpty()) {
        Fail(app, "ERROR: Could not write " + path + ": " + problem);
        r.exit = ReadExit::bad_path;
        return r;
    }

    HoldTimers(app);
    BootSession session = OpenBootSession(app, {.rate_setting = rate_setting});
    if (session.end == SessionEnd::port_lost) return PortLost(app, std::move(r));
    if (session.end != SessionEnd::open)
        return Finish(app, std::move(r), ExitFor<ReadExit>(session.end));

    // The chip's own flash and pages when the signature names it; else what
    // SET_DEVICE announced, which the bootloader takes as the limit, read in
    // pages of the setting (a size an upload would take, else the Nano's).
    int64_t flash_bytes = AnnouncedFlashBytes();
    int64_t pagesize = IsValidPageSize(app.s.pagesize) ? app.s.pagesize : kNanoPageBytes;
    if (const Chip* chip = session.chip) {
        flash_bytes = chip->flash_bytes;
        pagesize = chip->page_bytes;
    }
    r.pages = flash_bytes / pagesize;
    Say(app, "Flash: Reading " + N(r.pages * pagesize) + " bytes, " + N(r.pages) +
                 " pages (PageSize=" + N(pagesize) + ")");

    const bool all_read = ReadPages(app, pagesize, r);
    app.while_waiting = nullptr;
    app.view->flash_progress_over();
    if (STK_PortLost(app)) return PortLost(app, std::move(r));
    CloseBootSession(app, session);
    if (!all_read) return Failed(app, std::move(r), ReadExit::page_failed);

    // The boot section stays out of the file: no upload may write there, so
    // with it the backup could never go back onto the board.
    const int64_t boot =
        std::min(BootloaderStartIn(session.chip, r.flash), int64_t(r.flash.size()));
    const std::span<const uint8_t> below = std::span(r.flash).first(size_t(boot));
    if (std::any_of(r.flash.begin() + boot, r.flash.end(), [](uint8_t b) { return b != 0xFF; }))
        Say(app,
            "Flash: bootloader at $" + Hex(boot) + " not saved: an upload cannot write it back");
    r.saved_bytes = DumpLength(below, pagesize);
    const FileResult written = WriteFileAtomically(path, FlashHexText(below, pagesize));
    r.finished_ms = Now(app);
    if (!written.ok) {
        Fail(app, "ERROR: Could not write " + path + ": " + written.error);
        return Failed(app, std::move(r), ReadExit::write_failed);
    }
    Say(app, "Flash: read " + N(r.saved_bytes) + " bytes into " + path);
    return Finish(app, std::move(r), ReadExit::all_ok);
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
