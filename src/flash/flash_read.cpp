#include "flash/flash_read.h"

#include <QDir>
#include <QFileInfo>

#include <span>

#include "app/messages.h"
#include "app/time_format.h"
#include "app/title.h"
#include "flash/chips.h"
#include "flash/flash_procedure.h"
#include "flash/flash_steps.h"
#include "flash/flash_sync.h"
#include "flash/hex_records.h"
#include "flash/hex_writer.h"
#include "flash/stk500_steps.h"
#include "log/log_file.h"
#include "platform/atomic_file.h"
#include "serial/connection.h"
#include "serial/serial_ops.h"
#include "terminal/live_baud.h"
#include "terminal/receive.h"

namespace velko {

namespace {

using flash_steps::Fail;
using flash_steps::Now;
using flash_steps::Progress;
using flash_steps::Repaint;
using flash_steps::Say;

constexpr int kStartBeepHz = 2535;
constexpr int kStartBeepMs = 50;
constexpr int64_t kProgressEveryPages = 8;
constexpr int64_t kNanoPageBytes = 128;  // the ATmega328P's flash page
// As for the upload: the window is brought up to date four times a second,
// in the board's wait for the next page.
constexpr int64_t kProgressPaintMs = 250;

QString N(int64_t v) {
    return QString::number(v);
}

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
    app.while_waiting = nullptr;
    app.view->flash_progress_over();
    app.timers.resume();
    UpdateTitle(app);
    return r;
}

ReadReport Failed(App& app, ReadReport r, ReadExit exit) {
    SystemMessage(app, QStringLiteral("=== Flash: FAILED ==="));
    return Finish(app, std::move(r), exit);
}

ReadReport PortLost(App& app, ReadReport r) {
    CheckLostPort(app);
    // How many pages there are is known once the signature named the chip.
    Fail(app, r.pages > 0
                  ? "ERROR: Port lost, read stopped after " + N(r.pages_read) + " of " +
                        N(r.pages) + " pages!"
                  : QStringLiteral("ERROR: Port lost, read stopped before the first page!"));
    return Failed(app, std::move(r), ReadExit::port_lost);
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
    SystemMessage(app, QStringLiteral("=== Flash: Read start ==="));
    if (app.s.open_port == 0 || !IsSerialPortOpen(app, app.s.open_port)) {
        Fail(app, QStringLiteral("ERROR: Port not open!"));
        return r;
    }
    Beep(app, kStartBeepHz, kStartBeepMs);
    SystemMessage(app, "Flash: Port OK = COM" + N(app.s.com));
    // Refused before the reset, so the sketch on the board keeps running.
    if (const QString problem = PathProblem(path); !problem.isEmpty()) {
        Fail(app, "ERROR: Could not write " + path + ": " + problem);
        r.exit = ReadExit::bad_path;
        return r;
    }

    app.timers.hold();
    // What the sketch already sent belongs to the terminal; the sync's flush
    // would otherwise throw it away.
    PollReceive(app);
    Say(app, QStringLiteral("Flash: Timers stopped"));

    bool switched = app.s.blbaud != app.s.termbaud;
    if (switched) {
        Say(app, "Flash: Switching to BL baud " + N(app.s.blbaud));
        if (SwitchBaud(app, app.s.blbaud) != 1) {
            Fail(app, QStringLiteral("ERROR: Baud switch failed!"));
            return Finish(app, std::move(r), ReadExit::baud_switch_failed);
        }
    }
    const auto back_silently = [&] {
        if (switched) SwitchBaud(app, app.s.termbaud);
    };

    FlashReport sync;
    SyncListening heard;
    switch (SyncBootloader(app, sync, switched, heard)) {
        case FlashExit::all_ok:
            break;
        case FlashExit::port_lost:
            return PortLost(app, std::move(r));
        case FlashExit::unclean_sync:
            Fail(app, QStringLiteral("ERROR: No clean sync! The bootloader answered only after "
                                     "requests that went unanswered"));
            back_silently();
            return Finish(app, std::move(r), ReadExit::unclean_sync);
        case FlashExit::no_sync:
            Fail(app, "ERROR: No sync! DTR wired? BL baud=" + N(app.s.blbaud) + " correct?", 3);
            Say(app, NoSyncDiagnosis(app, heard, rate_setting));
            back_silently();
            return Finish(app, std::move(r), ReadExit::no_sync);
        default:  // the baud switch failed and closed the port
            return Finish(app, std::move(r), ReadExit::baud_switch_failed);
    }
    Say(app, sync.synced_baud == app.s.blbaud
                 ? QStringLiteral("Flash: Sync OK")
                 : "Flash: Sync OK at " + N(sync.synced_baud) + " baud (fallback)");

    const auto leave = [&] {
        STK_LeaveProgMode(app);
        if (STK_PortLost(app)) {
            CheckLostPort(app);
            switched = false;
        }
    };
    const auto abandon = [&](const QString& text, ReadExit exit) {
        if (STK_PortLost(app)) return PortLost(app, std::move(r));
        Fail(app, text);
        leave();
        back_silently();
        return Finish(app, std::move(r), exit);
    };
    if (!STK_SetDevice(app))
        return abandon(QStringLiteral("ERROR: SET_DEVICE failed!"), ReadExit::set_device_failed);
    Say(app, QStringLiteral("Flash: SetDevice OK"));
    if (!STK_EnterProgMode(app))
        return abandon(QStringLiteral("ERROR: ENTER_PROGMODE failed!"),
                       ReadExit::enter_progmode_failed);
    Say(app, QStringLiteral("Flash: Programming mode active"));

    // The chip's own flash and pages when the signature names it; else what
    // SET_DEVICE announced, which the bootloader takes as the limit, read in
    // pages of the setting (a size an upload would take, else the Nano's).
    StkSignature sig;
    int64_t flash_bytes = AnnouncedFlashBytes();
    int64_t pagesize = IsValidPageSize(app.s.pagesize) ? app.s.pagesize : kNanoPageBytes;
    if (STK_ReadSign(app, &sig)) {
        SystemMessage(app, SignatureChipLine(sig));
        if (const Chip* chip = FindChip(sig)) {
            flash_bytes = chip->flash_bytes;
            pagesize = chip->page_bytes;
        }
    } else if (STK_PortLost(app)) {
        return PortLost(app, std::move(r));
    }
    r.pages = flash_bytes / pagesize;
    Say(app, "Flash: Reading " + N(r.pages * pagesize) + " bytes, " + N(r.pages) +
                 " pages (PageSize=" + N(pagesize) + ")");

    const bool all_read = ReadPages(app, pagesize, r);
    app.while_waiting = nullptr;
    app.view->flash_progress_over();
    if (STK_PortLost(app)) return PortLost(app, std::move(r));
    leave();
    if (switched) {
        Say(app, "Flash: Back to terminal baud " + N(app.s.termbaud));
        SwitchBaud(app, app.s.termbaud);
    }
    if (!all_read) return Failed(app, std::move(r), ReadExit::page_failed);

    r.saved_bytes = DumpLength(r.flash, pagesize);
    const FileResult written = WriteFileAtomically(path, FlashHexText(r.flash, pagesize));
    r.finished_ms = Now(app);
    if (!written.ok) {
        Fail(app, "ERROR: Could not write " + path + ": " + written.error);
        return Failed(app, std::move(r), ReadExit::write_failed);
    }
    Say(app, "Flash: read " + N(r.saved_bytes) + " bytes into " + path);
    return Finish(app, std::move(r), ReadExit::all_ok);
}

void ReadFlashToFile(App& app) {
    if (!app.p.files || !app.p.clock) return;
    // Nothing to read from: said before the user picks a file for nothing.
    if (app.s.open_port == 0) {
        RunReadProcedure(app, {});
        return;
    }
    const QString path = app.p.files->save_file(QStringLiteral("Save flash as"),
                                                DefaultFlashFileName(app.p.clock->local_now()),
                                                QStringLiteral("Intel HEX|*.hex|All|*.*"));
    if (path.isEmpty()) return;
    RunReadProcedure(app, path);
}

}  // namespace velko
