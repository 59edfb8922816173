// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The flash procedure's test bench: the program on fakes, as it runs with its
// timers, with a recording view and a scripted bootloader on the line, and HEX
// files made from byte images.

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "app/title.h"
#include "fake_bootloader.h"
#include "flash/flash_procedure.h"
#include "flash/stk500_steps.h"
#include "hex_text.h"
#include "session/startup.h"
#include "support/said_in_order.h"
#include "support/test_app.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko {

inline const Bytes kTpx{'T', 'P', 'X'};
inline const Bytes kMega2560{0x1E, 0x98, 0x01};
inline const Bytes kMega168{0x1E, 0x94, 0x06};
inline const Bytes kBadReply{0x14, 0x11};
inline const QString kNothing = QStringLiteral("FFFFFFFFFFFFFFFF");

// Intel HEX text of 'image' placed at 'base', 16 bytes a record, with an
// extended linear address record wherever a 64 KiB block begins.
inline std::string HexOf(const Bytes& image, int64_t base = 0) {
    std::string text;
    int64_t block = -1;
    for (size_t i = 0; i < image.size(); i += 16) {
        const int64_t a = base + int64_t(i);
        if (a >> 16 != block) {
            block = a >> 16;
            text += Linear(int(block)) + "\n";
        }
        const size_t n = std::min<size_t>(16, image.size() - i);
        text += Data(int(a & 0xFFFF), Bytes(image.begin() + i, image.begin() + i + n)) + "\n";
    }
    return text + kEnd + "\n";
}

inline Bytes Noise(size_t n, unsigned seed = 7) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (uint8_t& v : b) v = uint8_t(gen());
    return b;
}

// The program on fakes, started and with its timers running, COM 5 open and
// a bootloader on the line.
struct FlashRig : TestApp {
    FakeBootloader board{port};
    bool timers_ran_during_io = false;
    std::vector<int64_t> write_times;

    FlashRig() {
        StartUpCore(app);
        app.timers.start();
        OpenPort(5);
        ShowPortState();
        app.s.TerminalText.clear();
        auto inner = port.on_write;
        port.on_write = [this, inner](FakeSerialPort& p, std::span<const uint8_t> b) {
            for (const Timer n : kAllTimers) timers_ran_during_io |= app.timers.timer(n).isActive();
            write_times.push_back(clock.now_ms());
            inner(p, b);
        };
    }
    ~FlashRig() override { app.timers.stop(); }

    void ShowPortState() { UpdateTitle(app); }
    void UseHex(const std::string& text, const QString& name = "fw.hex") {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        app.s.hexfile = f.fileName();
    }
    void UseImage(const Bytes& image, int64_t base = 0) { UseHex(HexOf(image, base)); }

    // The (index + 1)th command 'cmd' gets 'reply' instead of its answer.
    void AnswerNth(uint8_t cmd, int index, const Bytes& reply) {
        auto inner = port.on_write;
        port.on_write = [this, inner, cmd, index, reply, armed = false](
                            FakeSerialPort& p, std::span<const uint8_t> b) mutable {
            if (!armed && Count(cmd) == index) {
                board.scripted[cmd].push_back(reply);
                armed = true;
            }
            inner(p, b);
        };
    }

    int Count(uint8_t cmd) const {
        int n = 0;
        for (const Bytes& c : board.commands) n += !c.empty() && c[0] == cmd;
        return n;
    }
    QStringList Messages() const {
        QStringList out;
        for (const QString& line : app.s.TerminalText.split('\n', Qt::SkipEmptyParts))
            out << (line.startsWith("[SYS] ") ? line.mid(6) : "?" + line);
        return out;
    }
    QStringList MessagesStartingWith(const QString& prefix) const {
        QStringList out;
        for (const QString& m : Messages())
            if (m.startsWith(prefix)) out << m;
        return out;
    }
    // A good upload ends with its result line and then the summary line.
    QString OkResult() const {
        const QStringList m = Messages();
        EXPECT_TRUE(m.value(m.size() - 1).contains(" bytes in ")) << "no summary at the end";
        return m.value(m.size() - 2);
    }
    int ErrorBeeps() const { return tone.count(100); }
    bool TimersRunning() const {
        const int periods[3] = {50, 2000, 1000};
        for (const Timer n : kAllTimers)
            if (!app.timers.timer(n).isActive() ||
                app.timers.timer(n).interval() != periods[int(n) - 1])
                return false;
        return true;
    }
    // The COM button and the title, as the view was last told, say the port
    // is open; both agree with the port's real state.
    bool ShowsOpen() const {
        EXPECT_TRUE(view.ShowsPortState())
            << "the view shows another port state: " << view.com_button.toStdString() << " / "
            << view.title.toStdString();
        return view.ShowsOpen();
    }
};

// Calls 'act' when the board receives the (index + 1)th command 'cmd'.
inline void OnCommand(FlashRig& r, uint8_t cmd, int index,
                      std::function<void(FakeSerialPort&)> act) {
    auto inner = r.port.on_write;
    r.port.on_write = [&r, inner, cmd, index, act, done = false](
                          FakeSerialPort& p, std::span<const uint8_t> b) mutable {
        const int before = r.Count(cmd);
        inner(p, b);
        if (!done && before == index && r.Count(cmd) == index + 1) {
            done = true;
            act(p);
        }
    };
}

}  // namespace velko
