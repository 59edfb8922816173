// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the whole flash procedure against a bootloader whose every answer the
// fuzzer chooses: right, late, cut short, garbage, none at all, or the board
// unplugged, on the fake clock. The promise checked: an upload that says
// "ALL n PAGES OK" wrote every page where it belongs, and each of those
// pages got its own right answer. A board that went away ends the upload at
// once with the port closed.

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/app.h"
#include "flash/flash_procedure.h"
#include "flash/hex_text.h"
#include "flash/stk500.h"
#include "platform/fake_clock.h"
#include "platform/fake_seams.h"
#include "platform/fake_serial_port.h"
#include "support/test_app.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace velko;

void Require(bool ok) {
    if (!ok) std::abort();
}

// The transcript of the run whose promise broke, then the abort.
const velko::App* g_run = nullptr;
void Expect(bool ok, const char* promise) {
    if (ok) return;
    if (g_run)
        std::fprintf(stderr, "%s\n--- broken: %s\n",
                     g_run->s.TerminalText.toLocal8Bit().constData(), promise);
    std::abort();
}

// The fuzzer's input, read front to back; zeros once it is used up, which
// means "answer right, at once" for every command left.
class Script {
public:
    explicit Script(std::span<const uint8_t> data) : data_(data) {}
    uint8_t next() { return at_ < data_.size() ? data_[at_++] : 0; }

private:
    std::span<const uint8_t> data_;
    size_t at_ = 0;
};

enum class Kind { right, late, short_reply, garbage, silence, unplug };

Kind KindOf(uint8_t choice) {
    switch (choice % 16) {
        case 8:
        case 9:
            return Kind::late;
        case 10:
        case 11:
            return Kind::short_reply;
        case 12:
        case 13:
            return Kind::garbage;
        case 14:
            return Kind::silence;
        case 15:
            return Kind::unplug;
        default:
            return Kind::right;
    }
}

struct PageWrite {
    int64_t word = 0;
    Bytes data;
    Kind kind = Kind::right;
    Bytes reply;  // what was sent back, whatever the script meant it to be
    bool answered_right() const {
        return kind != Kind::late && reply == Bytes{stk::kInSync, stk::kOk};
    }
};

// A bootloader that cuts what it receives into commands, carries each out
// unless told to stay silent, and answers as the script says. A reset (any
// DTR change) ends whatever it was still going to send.
class ScriptedBootloader {
public:
    ScriptedBootloader(FakeSerialPort& port, FakeClock& clock, Script& script, Bytes signature)
        : clock_(clock), script_(script), signature_(std::move(signature)) {
        port.on_write = [this](FakeSerialPort& p, std::span<const uint8_t> b) { Take(p, b); };
        port.on_dtr = [this](FakeSerialPort& p, bool) {
            p.drop_scheduled();
            pending_.clear();
        };
    }

    std::map<int64_t, Bytes> flash;  // written pages by word address
    std::vector<PageWrite> writes;
    bool unplugged = false;
    int64_t unplugged_at = -1;
    int last_command = 0;

private:
    static size_t Length(const Bytes& c) {
        switch (c[0]) {
            case stk::kSetDevice:
                return 22;
            case stk::kLoadAddress:
                return 4;
            case stk::kReadPage:
                return 5;
            case stk::kProgPage:
                return c.size() < 3 ? SIZE_MAX : 5 + size_t(c[1] << 8 | c[2]);
            case stk::kGetSync:
            case stk::kEnterProgMode:
            case stk::kLeaveProgMode:
            case stk::kReadSign:
                return 2;
            default:
                return 1;
        }
    }

    void Take(FakeSerialPort& port, std::span<const uint8_t> b) {
        for (uint8_t byte : b) {
            if (unplugged) return;
            pending_.push_back(byte);
            if (pending_.size() < Length(pending_)) continue;
            Bytes cmd;
            cmd.swap(pending_);
            Answer(port, cmd);
        }
    }

    Bytes Carry(const Bytes& cmd, Kind kind) {
        Bytes reply{stk::kInSync};
        switch (cmd[0]) {
            case stk::kLoadAddress:
                address_ = cmd[1] | cmd[2] << 8;
                break;
            case stk::kProgPage:
                flash[address_] = Bytes(cmd.begin() + 4, cmd.end() - 1);
                writes.push_back({address_, flash[address_], kind, {}});
                break;
            case stk::kReadSign:
                reply.insert(reply.end(), signature_.begin(), signature_.end());
                break;
            case stk::kReadPage: {
                Bytes page = flash.count(address_) ? flash[address_] : Bytes{};
                page.resize(size_t(cmd[1] << 8 | cmd[2]), 0xFF);
                reply.insert(reply.end(), page.begin(), page.end());
                break;
            }
            default:
                break;
        }
        reply.push_back(stk::kOk);
        return reply;
    }

    void Answer(FakeSerialPort& port, const Bytes& cmd) {
        last_command = cmd[0];
        if (cmd.back() != stk::kCrcEop) return;  // line noise: a bootloader waits for more
        const Kind kind = KindOf(script_.next());
        const uint8_t param = script_.next();
        if (kind == Kind::unplug) {
            unplugged = true;
            unplugged_at = clock_.now_ms();
            port.hang_up();
            return;
        }
        if (kind == Kind::silence) return;
        Bytes reply = Carry(cmd, kind);
        int64_t delay = param % 400;
        if (kind == Kind::late) delay = 2001 + param * 20;
        if (kind == Kind::short_reply) reply.resize(1 + param % (reply.size() - 1));
        if (kind == Kind::garbage) {
            reply.assign(1 + param % 8, 0);
            // Mostly the protocol's own bytes, which are what can fool a client.
            for (uint8_t& g : reply) {
                const uint8_t b = script_.next();
                g = b >= 0x80 ? b : (b & 1) ? stk::kOk : stk::kInSync;
            }
        }
        // Garbage can come out as the right reply: the oracle judges what was sent.
        if (cmd[0] == stk::kProgPage) writes.back().reply = reply;
        port.feed_at(clock_.now_ms() + delay, reply);
    }

    FakeClock& clock_;
    Script& script_;
    Bytes signature_;
    Bytes pending_;
    int64_t address_ = 0;
};

constexpr int64_t kCom = 5;
constexpr int kMaxPages = 6;
const Bytes kNano{0x1E, 0x95, 0x0F};
const Bytes kTpx{'T', 'P', 'X'};

// The image bytes of every page count and page size the runs use, and the
// HEX file that holds them.
struct Images {
    QTemporaryDir dir;
    std::map<std::pair<int64_t, int>, std::pair<QString, Bytes>> files;

    Images() {
        Require(dir.isValid());
        for (int64_t pagesize : {64, 128, 256})
            for (int pages = 1; pages <= kMaxPages; ++pages) {
                Bytes image(size_t(pagesize * pages));
                for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7 + pages);
                std::string text;
                for (size_t i = 0; i < image.size(); i += 16)
                    text +=
                        Data(int(i), Bytes(image.begin() + long(i), image.begin() + long(i) + 16)) +
                        "\n";
                text += kEnd + "\n";
                const QString path = dir.filePath("p" + QString::number(pagesize) + "_" +
                                                  QString::number(pages) + ".hex");
                QFile f(path);
                Require(f.open(QIODevice::WriteOnly));
                f.write(text.data(), qint64(text.size()));
                files[{pagesize, pages}] = {path, image};
            }
    }
};

const Images& TheImages() {
    static const Images images;
    return images;
}

bool Said(const App& app, const QString& text) {
    return app.s.TerminalText.contains("[SYS] " + text + "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script(std::span<const uint8_t>(data, size));
    const uint8_t config = script.next();
    const int pages = 1 + config % kMaxPages;
    const int64_t pagesize = (config >> 3) % 3 == 0 ? 128 : (config >> 3) % 3 == 1 ? 64 : 256;
    const auto& [path, image] = TheImages().files.at({pagesize, pages});

    FakeClock clock;
    FakeSerialPort port(clock);
    FakeTone tone;
    RecordedApp app;
    app.p.port = &port;
    app.p.clock = &clock;
    app.p.tone = &tone;
    app.s.com = kCom;
    OpenFakePort(app, kCom, app.s.termbaud);
    Require(port.is_open());
    app.s.hexfile = path;
    app.s.pagesize = pagesize;
    app.s.verify = ((config >> 5) & 1) != 0;
    if ((config >> 6) & 1) app.s.blfallback = 57600;
    if (config >> 7) port.feed(std::string("count 7\r\n"));  // the sketch's last words

    ScriptedBootloader board(port, clock, script, pagesize == 128 ? kNano : kTpx);
    const FlashReport report = RunFlashProcedure(app);

    g_run = &app;
    const QString all_ok = "=== Flash: ALL " + QString::number(pages) + " PAGES OK ===";
    Expect((report.exit == FlashExit::all_ok) == Said(app, all_ok),
           "the result line tells the exit");
    Expect(report.exit == FlashExit::all_ok || !app.s.TerminalText.contains("PAGES OK"),
           "no success line for a failed upload");
    if (report.exit == FlashExit::all_ok) {
        Expect(report.pages == pages && report.pages_written == pages, "every page counted");
        for (int p = 0; p < pages; ++p) {
            const int64_t word = p * pagesize / 2;
            const PageWrite* last = nullptr;
            for (const PageWrite& w : board.writes)
                if (w.word == word) last = &w;
            Expect(last != nullptr, "every page written");
            Expect(last->answered_right(), "every page answered right");
            const Bytes want(image.begin() + p * pagesize, image.begin() + (p + 1) * pagesize);
            Expect(board.flash.at(word) == want, "every page holds its bytes");
        }
    }
    if (board.unplugged) {
        // Nothing waited on the gone board, and the port is closed, unless it
        // went while programming mode was being left: the pages stand then.
        Expect(clock.now_ms() == board.unplugged_at, "nothing waits on a gone board");
        Expect(app.s.open_port == 0 && !port.is_open(), "a gone board's port is closed");
        Expect(report.exit == FlashExit::port_lost || board.last_command == stk::kLeaveProgMode,
               "a gone board ends the upload");
        Expect(Said(app, "WARNING: COM5 lost (USB disconnected) - port closed."),
               "the lost port is reported");
    }
    g_run = nullptr;
    return 0;
}
