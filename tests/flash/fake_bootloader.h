// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "flash/flash_pieces.h"
#include "flash/stk500.h"
#include "platform/fake_clock.h"
#include "platform/fake_seams.h"
#include "platform/fake_serial_port.h"

namespace velko {

using Bytes = std::vector<uint8_t>;

// Where the steps' lines and beeps go in a test: kept in order. The tone
// keeps no time, so the waits a test measures are the client's own.
struct RecordedOutput : FlashOutput {
    QStringList lines;
    FakeTone tone;
    void message(const QString& text) override { lines << text; }
    void beep(int hz, int ms) override { tone.play(hz, ms); }
    // The lines written so far, one per message.
    QStringList Messages() const { return lines; }
    int ErrorBeeps() const { return tone.count(100); }
};

// A node that is a character device, so a port on it counts as present.
inline const QString kPresentNode = QStringLiteral("/dev/null");

// 'port' open at the bootloader rate as the flash procedure finds it, and
// the link to it on 'clock'.
inline StkLink OpenLink(SerialPort& port, Clock& clock) {
    StkLink link{port, clock, {}, kPresentNode, nullptr};
    static_cast<void>(port.open(kPresentNode.toStdString(), link.options.rate));
    return link;
}

// The STK500 client on fakes: the port, the link to it, and what the steps
// wrote and beeped.
struct StkLine : RecordedOutput {
    FakeClock clock;
    FakeSerialPort port{clock};
    StkLink link{port, clock, {}, kPresentNode, nullptr};
    void OpenPort() { static_cast<void>(port.open(kPresentNode.toStdString(), link.options.rate)); }
};

// The other end of the line: an STK500v1 bootloader that cuts what it
// receives into commands and answers each, the way a board does.
class FakeBootloader {
public:
    explicit FakeBootloader(FakeSerialPort& port) : clock_(&port.clock()) {
        port.on_write = [this](FakeSerialPort& p, std::span<const uint8_t> b) { Take(p, b); };
        // A reset restarts the bootloader: whatever it was about to send is never sent.
        port.on_dtr = [this](FakeSerialPort& p, bool) {
            p.drop_scheduled();
            pending_.clear();
            ++resets;
        };
    }

    Bytes signature{0x1E, 0x95, 0x0F};
    int ignore_syncs = 0;  // GET_SYNC requests to leave unanswered first
    bool silent = false;
    // PROG_PAGE at these word addresses is answered but not written: a board
    // that loses pages without telling.
    std::set<int64_t> drop_pages;
    // Replaces the answer to the command with this first byte, once.
    std::map<uint8_t, std::deque<Bytes>> scripted;
    // The next answers to the command with this first byte come this many
    // ms late, one entry per answer.
    std::map<uint8_t, std::deque<int64_t>> delays;
    int resets = 0;  // DTR changes seen

    std::vector<Bytes> writes;       // one entry per write call
    std::vector<Bytes> commands;     // one entry per complete command
    std::map<int64_t, Bytes> pages;  // programmed pages by word address

private:
    static size_t Length(const Bytes& c) {
        switch (c[0]) {
            case 0x42:
                return 22;
            case 0x55:
                return 4;
            case 0x74:
                return 5;
            case 0x64:
                return c.size() < 3 ? SIZE_MAX : 5 + size_t(c[1] << 8 | c[2]);
            case 0x30:
            case 0x50:
            case 0x51:
            case 0x75:
                return 2;
            default:
                return 1;  // line noise
        }
    }

    void Take(FakeSerialPort& port, std::span<const uint8_t> b) {
        writes.emplace_back(b.begin(), b.end());
        for (uint8_t byte : b) {
            pending_.push_back(byte);
            if (pending_.size() < Length(pending_)) continue;
            Bytes cmd;
            cmd.swap(pending_);
            commands.push_back(cmd);
            Answer(port, cmd);
        }
    }

    void Send(FakeSerialPort& port, uint8_t cmd, const Bytes& reply) {
        auto it = delays.find(cmd);
        if (it == delays.end() || it->second.empty()) return port.feed(reply);
        port.feed_at(clock_->now_ms() + it->second.front(), reply);
        it->second.pop_front();
    }

    void Answer(FakeSerialPort& port, const Bytes& cmd) {
        if (silent || cmd.back() != 0x20) return;
        if (auto it = scripted.find(cmd[0]); it != scripted.end() && !it->second.empty()) {
            Send(port, cmd[0], it->second.front());
            it->second.pop_front();
            return;
        }
        if (cmd[0] == 0x30 && ignore_syncs > 0) {
            --ignore_syncs;
            return;
        }
        if (cmd[0] == 0x55) address_ = cmd[1] | cmd[2] << 8;
        if (cmd[0] == 0x64 && !drop_pages.count(address_))
            pages[address_] = Bytes(cmd.begin() + 4, cmd.end() - 1);
        Bytes reply{0x14};
        if (cmd[0] == 0x75) reply.insert(reply.end(), signature.begin(), signature.end());
        if (cmd[0] == 0x74) {
            // What the page holds, erased (0xFF) where nothing was written.
            Bytes page = pages.count(address_) ? pages[address_] : Bytes{};
            page.resize(size_t(cmd[1] << 8 | cmd[2]), 0xFF);
            reply.insert(reply.end(), page.begin(), page.end());
        }
        reply.push_back(0x10);
        Send(port, cmd[0], reply);
    }

    Clock* clock_;
    Bytes pending_;
    int64_t address_ = 0;
};

}  // namespace velko
