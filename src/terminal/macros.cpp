// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/macros.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "app/messages.h"
#include "app/number_text.h"
#include "app/title.h"
#include "platform/atomic_file.h"
#include "serial/write_queue.h"
#include "terminal/file_send.h"
#include "terminal/send_queue.h"
#include "terminal/transmit.h"

namespace velko {

namespace {

// A file of sequences is a few lines; anything this large is not one.
constexpr qint64 kMaxMacroFileBytes = qint64{1} << 20;

// Created on first use, with a single-shot timer that calls ServiceMacro. The handler keeps a
// reference to app, which must therefore outlive the set; the timer is also its context, so the
// connection ends with it.
MacroSet& Set(App& app) {
    if (!app.macros) {
        app.macros = std::make_shared<MacroSet>();
        app.macros->wake.setSingleShot(true);
        QObject::connect(&app.macros->wake, &QTimer::timeout, &app.macros->wake,
                         [&app] { ServiceMacro(app); });
    }
    return *app.macros;
}

void ReportProblem(App& app, const QString& what) {
    SystemMessage(app, QStringLiteral("ERROR: ") + kMacroFileName + what);
}

void ReadMacros(App& app, const FileStamp& stamp) {
    MacroSet& set = Set(app);
    // Stored before the read, so a file that fails is reported once and not again until its stamp
    // changes. The old macros go too, and a failed read leaves none.
    set.read_stamp = stamp;
    set.macros.clear();
    if (!stamp.exists) return;
    // One byte beyond the limit is asked for: a file of exactly 1048576 bytes passes, and one more
    // byte shows that it is too large.
    const FileRead found = ReadFileChecked(kMacroFileName, kMaxMacroFileBytes + 1);
    // Gone since the stamp was taken, which is treated like no file at all.
    if (found.status == ReadStatus::missing) return;
    if (found.status == ReadStatus::unreadable) {
        ReportProblem(app, QStringLiteral(": ") + found.error);
        ErrorBeep(app);
        return;
    }
    if (found.bytes.size() > kMaxMacroFileBytes) {
        ReportProblem(app, QStringLiteral(": larger than ") + N(kMaxMacroFileBytes) +
                               QStringLiteral(" bytes, not read"));
        ErrorBeep(app);
        return;
    }
    MacroFile file = ParseMacroFile(found.bytes);
    for (const MacroProblem& p : file.problems)
        ReportProblem(app, QStringLiteral(" line ") + N(p.line) + QStringLiteral(": ") + p.what);
    // One beep for all problems together.
    if (!file.problems.empty()) ErrorBeep(app);
    set.macros = std::move(file.macros);
}

QString Where(const MacroRunner& run) {
    return QStringLiteral("Macro ") + run.name() + QStringLiteral(" stopped at step ") +
           N(run.step_number()) + QStringLiteral("/") + N(run.step_count());
}

void ShowStep(App& app, const QString& note) {
    // ServiceMacro may come here many times during one step; an unchanged note costs no update.
    if (app.status_note == note) return;
    app.status_note = note;
    UpdateStatusLine(app);
}

void EndRun(App& app) {
    MacroSet& set = Set(app);
    // Destroys the runner, so names and steps taken from it by reference must be used before this
    // call.
    set.run.reset();
    set.wake.stop();
    ShowStep(app, {});
}

bool SentOut(const App& app) {
    return !app.tx_queue || app.tx_queue->empty();
}

}  // namespace

FileStamp StampOf(const QString& path) {
    struct stat st {};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0) return {};
    // The inode tells a file replaced by another of the same size and time from the old one.
    return {true, int64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec),
            uint64_t(st.st_ino)};
}

void LoadMacros(App& app) {
    ReadMacros(app, StampOf(kMacroFileName));
}

void ReloadMacrosIfChanged(App& app) {
    const FileStamp now = StampOf(kMacroFileName);
    if (now != Set(app).read_stamp) ReadMacros(app, now);
}

QStringList MacroNames(const App& app) {
    // In the order of the loaded macros, so a position here is the index RunMacro takes.
    QStringList names;
    if (app.macros)
        for (const Macro& m : app.macros->macros) names << m.name;
    return names;
}

bool MacroRunning(const App& app) {
    return app.macros && app.macros->run.has_value();
}

// False means only that there is no such macro; a run refused with a message still returns true.
bool RunMacro(App& app, size_t index) {
    MacroSet& set = Set(app);
    if (index >= set.macros.size()) return false;
    if (set.run) {
        SystemMessage(app, QStringLiteral("ERROR: Macro ") + set.run->name() +
                               QStringLiteral(" is running; Escape stops it"));
        ErrorBeep(app);
        return true;
    }
    if (FileSendRunning(app)) {
        SystemMessage(app, QStringLiteral("ERROR: A file is being sent; Escape stops it"));
        ErrorBeep(app);
        return true;
    }
    if (app.s.open_port == 0) {
        SystemMessage(app, QStringLiteral("ERROR: Port not open!"));
        ErrorBeep(app);
        return true;
    }
    // The runner gets a copy, so a reload during the run does not change its steps.
    set.run.emplace(set.macros[index]);
    ServiceMacro(app);
    return true;
}

// Takes as many steps as are due at once and leaves when a step has to wait or the run is over. It
// is entered from RunMacro, the timer and MacroReceived, so it first checks that a run is still
// there.
void ServiceMacro(App& app) {
    if (!MacroRunning(app)) return;
    MacroSet& set = *app.macros;
    if (app.s.open_port == 0) {
        StopMacro(app, MacroStop::port_closed);
        return;
    }
    for (;;) {
        const int64_t now = app.p.clock->now_ms();
        switch (set.run->Advance(now, SentOut(app))) {
            case MacroRunner::Event::send:
                if (!SendLine(app, set.run->step().text, TxEscapes::decoded)) {
                    StopMacro(app, MacroStop::line_short);
                    return;
                }
                // A line that failed at once has stopped the run already.
                if (!set.run) return;
                continue;
            case MacroRunner::Event::none: {
                ShowStep(app, QStringLiteral("Macro ") + set.run->name() + QStringLiteral(": ") +
                                  N(set.run->step_number()) + QStringLiteral("/") +
                                  N(set.run->step_count()));
                const int64_t wake = set.run->wake_at_ms();
                if (wake < 0) {
                    set.wake.stop();  // the poll tick sees the line go out
                } else {
                    // A step started at 1000 with 500 ms wakes at 1500; at 1200 the timer gets
                    // 300. A moment already past gives 0.
                    set.wake.start(int(std::clamp<int64_t>(wake - now, 0, INT_MAX)));
                }
                return;
            }
            case MacroRunner::Event::done:
                SystemMessage(app,
                              QStringLiteral("Macro ") + set.run->name() + QStringLiteral(" done"));
                EndRun(app);
                return;
            case MacroRunner::Event::timed_out: {
                const MacroStep& step = set.run->step();
                SystemMessage(app, QStringLiteral("ERROR: ") + Where(*set.run) +
                                       QStringLiteral(": no \"") + step.text +
                                       QStringLiteral("\" within ") + N(step.ms) +
                                       QStringLiteral(" ms"));
                ErrorBeep(app);
                EndRun(app);
                return;
            }
        }
    }
}

void MacroReceived(App& app, std::span<const uint8_t> bytes) {
    if (!MacroRunning(app)) return;
    app.macros->run->Received(bytes);
    // Called at once, so the step after a finished wait does not have to stay until the next tick.
    ServiceMacro(app);
}

bool StopMacro(App& app, MacroStop why) {
    // Also covers a run that ended inside SendLine: the stop that ServiceMacro asks for afterwards
    // then adds no second message.
    if (!MacroRunning(app)) return false;
    QString text = Where(*app.macros->run);
    switch (why) {
        case MacroStop::escape:
            // A stop by Escape gets no reason added.
            break;
        case MacroStop::port_closed:
            text += QStringLiteral(": the port was closed");
            break;
        case MacroStop::line_short:
            text += QStringLiteral(": a line did not go out");
            break;
        case MacroStop::bootloader:
            text += QStringLiteral(": the bootloader takes the port");
            break;
    }
    SystemMessage(app, text);
    EndRun(app);
    return true;
}

}  // namespace velko
