// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/stk500.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/number_text.h"
#include "flash/sync_diagnosis.h"
#include "serial/serial_ops.h"
#include "serial/write_all.h"

namespace velko {

namespace {

constexpr int kSyncReplyMs = 400;
constexpr int kReplyMs = 1000;
constexpr int kLeaveReplyMs = 500;
constexpr int kSignByteMs = 500;
constexpr int kPageReplyMs = 2000;  // a page write takes the bootloader a few ms per page
// A sketch that keeps sending must not hold the flush: at 115200 baud 100 ms
// bring about 1.2 KiB, so either bound ends a flush only past real garbage.
constexpr int64_t kFlushMaxMs = 100;
constexpr int64_t kFlushMaxBytes = 65536;
// How late a device node that vanished without a hang-up may be noticed.
constexpr int64_t kNodeLookMs = 20;
// Unasked bytes the message names; the rest are counted.
constexpr int kShownUnasked = 8;

// The slower of the two bootloader rates bounds every write, so a board found
// at the fallback rate gets the time its wire needs.
int64_t SlowestBootRate(const App& app) {
    const int64_t fallback = app.s.blfallback;
    return fallback > 0 ? std::min(app.s.blbaud, fallback) : app.s.blbaud;
}

// Whatever the driver does not take at once follows as it makes room, within
// twice the wire time at the bootloader rate; a stuck port ends the wait and
// the reply check reports it.
void Send(App& app, std::span<const uint8_t> bytes) {
    // A write that does not get out shows as the missing reply.
    [[maybe_unused]] const WriteAllResult sent = WriteAll(
        app, app.s.open_port, bytes, WireTimeoutMs(int64_t(bytes.size()), SlowestBootRate(app)));
}

StkResult Result(StkStatus status, const char* op) {
    StkResult r;
    r.status = status;
    r.op = op;
    return r;
}

// A failed exchange on a port whose device is gone has nothing of its own to
// say: the caller reports the lost port once.
StkResult UnlessLost(App& app, StkResult r) {
    if (STK_PortLost(app)) r.status = StkStatus::port_lost;
    return r;
}

// Bytes that came where no reply was due belong to some other exchange (a
// reply that came after its time-out, or more than the bootloader should
// have sent): taking them for the next reply would count a page that was
// never answered. 'where' names the point, "before PROG_PAGE". The first
// bytes are kept for the message, all are dropped.
StkResult NothingUnasked(App& app, const char* where) {
    if (STK_PortLost(app)) return Result(StkStatus::port_lost, "");
    const int waiting = BytesWaiting(app, app.s.open_port);
    if (waiting <= 0) return {};
    StkResult r = Result(StkStatus::unasked, "");
    r.where = where;
    r.count = waiting;
    r.shown_count =
        ReadSerial(app, app.s.open_port,
                   std::span<uint8_t>(r.shown.data(), size_t(std::min(waiting, kShownUnasked))));
    STK_FlushRX(app);
    return r;
}

// Sleeps the millisecond unless a byte is on its way: never spins on a closed
// port, or on one that reports readable without a byte (hang-up).
void AwaitInput(App& app, int64_t n) {
    Clock* clock = app.p.clock;
    const int64_t before = clock->now_ms();
    const bool ready = IsSerialPortOpen(app, n) && app.p.port->wait_readable(1);
    if (clock->now_ms() == before && !(ready && BytesWaiting(app, n) > 0)) clock->sleep_ms(1);
}

// True once the device is gone, looked at on every pass of a wait: the
// descriptor's hang-up each time (one poll), the device node (a path
// lookup) every kNodeLookMs from 'next_look_ms' on.
bool GoneWhileWaiting(App& app, int64_t& next_look_ms) {
    const int64_t n = app.s.open_port;
    if (IsSerialPortOpen(app, n) && app.p.port->hung_up()) return true;
    const int64_t now = app.p.clock->now_ms();
    if (now < next_look_ms) return false;
    next_look_ms = now + kNodeLookMs;
    return STK_PortLost(app);
}

// Fills 'into' from the port until it is full or timeout_ms have passed;
// the count of bytes that came.
size_t ReadBlock(App& app, std::span<uint8_t> into, int timeout_ms) {
    Clock* clock = app.p.clock;
    if (!clock) return 0;
    const int64_t n = app.s.open_port;
    const int64_t start = clock->now_ms();
    int64_t next_look = start;
    size_t got = 0;
    while (got < into.size()) {
        if (BytesWaiting(app, n) > 0) {
            const int r = ReadSerial(app, n, into.subspan(got));
            if (r > 0) {
                got += size_t(r);
                continue;
            }
        }
        if (clock->now_ms() - start >= timeout_ms || GoneWhileWaiting(app, next_look)) break;
        AwaitInput(app, n);
    }
    return got;
}

StkResult BadLength(const char* op, int n) {
    StkResult r = Result(StkStatus::bad_length, op);
    r.count = n;
    return r;
}

}  // namespace

QString StkResultText(const StkResult& r) {
    const QString op = QString::fromLatin1(r.op);
    switch (r.status) {
        case StkStatus::ok:
        case StkStatus::port_lost:
            return {};
        case StkStatus::bad_reply:
            return "STK sync error: $" + Hex(r.first) + " $" + Hex(r.second);
        case StkStatus::unasked: {
            QString bytes;
            for (int i = 0; i < std::min(r.shown_count, kShownUnasked); ++i)
                bytes += " $" + Hex(r.shown[size_t(i)]);
            if (r.count > kShownUnasked) bytes += " ...";
            return "STK error: " + QString::number(r.count) + " unasked bytes " +
                   QString::fromLatin1(r.where) + ":" + bytes;
        }
        case StkStatus::no_insync:
            return op + ": no INSYNC, got $" + Hex(r.first);
        case StkStatus::no_ok:
            return op + ": no OK, got $" + Hex(r.first);
        case StkStatus::short_data:
            return op + ": " + QString::number(r.count) + " of " + QString::number(r.wanted) +
                   " bytes";
        case StkStatus::bad_length:
            return "ERROR: " + op + " length " + QString::number(r.count) + " not in 1..512!";
    }
    return {};
}

bool IsTpxSignature(const StkSignature& sig) {
    return sig.s1 == 'T' && sig.s2 == 'P' && sig.s3 == 'X';
}

void STK_FlushRX(App& app, SyncRecorder* heard) {
    const int64_t n = app.s.open_port;
    Clock* clock = app.p.clock;
    const int64_t start = clock ? clock->now_ms() : 0;
    int64_t dropped = 0;
    uint8_t chunk[4096];
    while (dropped < kFlushMaxBytes) {
        if (clock && clock->now_ms() - start >= kFlushMaxMs) return;
        const int waiting = BytesWaiting(app, n);
        if (waiting <= 0) return;
        const int64_t want =
            std::min({int64_t(waiting), int64_t(sizeof chunk), kFlushMaxBytes - dropped});
        const int got = ReadSerial(app, n, std::span<uint8_t>(chunk, size_t(want)));
        if (got <= 0) return;
        if (heard) heard->add(std::span<const uint8_t>(chunk, size_t(got)));
        dropped += got;
    }
}

int STK_ReadByte(App& app, int timeout_ms) {
    Clock* clock = app.p.clock;
    if (!clock) return -1;
    const int64_t n = app.s.open_port;
    if (app.while_waiting) std::exchange(app.while_waiting, nullptr)();
    const int64_t start = clock->now_ms();
    int64_t next_look = start;
    for (;;) {
        if (clock->now_ms() - start >= timeout_ms) return -1;
        if (BytesWaiting(app, n) > 0) {
            uint8_t b = 0;
            if (ReadSerial(app, n, std::span<uint8_t>(&b, 1)) == 1) return b;
        }
        if (GoneWhileWaiting(app, next_look)) return -1;
        AwaitInput(app, n);
    }
}

bool STK_PortLost(App& app) {
    return app.s.open_port != 0 && SerialPortGone(app, app.s.open_port);
}

void STK_SendByte(App& app, uint8_t b) {
    Send(app, std::span<const uint8_t>(&b, 1));
}

StkResult StkCheckReply(App& app, int timeout_ms, SyncRecorder* heard) {
    const int first = STK_ReadByte(app, timeout_ms);
    const int second = STK_ReadByte(app, timeout_ms);
    if (heard) {
        for (const int b : {first, second}) {
            const uint8_t byte = uint8_t(b);
            if (b >= 0) heard->add(std::span<const uint8_t>(&byte, 1));
        }
    }
    if (first == stk::kInSync && second == stk::kOk) return NothingUnasked(app, "after the reply");
    StkResult r = Result(StkStatus::bad_reply, "");
    r.first = first;
    r.second = second;
    return UnlessLost(app, r);
}

StkResult StkSync(App& app, SyncRecorder* heard) {
    STK_SendByte(app, stk::kGetSync);
    STK_SendByte(app, stk::kCrcEop);
    return StkCheckReply(app, kSyncReplyMs, heard);
}

StkResult StkSetDevice(App& app) {
    if (StkResult r = NothingUnasked(app, "before SET_DEVICE"); !r.ok()) return r;
    uint8_t frame[22];
    frame[0] = stk::kSetDevice;
    std::copy(std::begin(stk::kDeviceParameters), std::end(stk::kDeviceParameters), frame + 1);
    frame[21] = stk::kCrcEop;
    Send(app, frame);
    return StkCheckReply(app, kReplyMs);
}

StkResult StkEnterProgMode(App& app) {
    if (StkResult r = NothingUnasked(app, "before ENTER_PROGMODE"); !r.ok()) return r;
    STK_SendByte(app, stk::kEnterProgMode);
    STK_SendByte(app, stk::kCrcEop);
    return StkCheckReply(app, kReplyMs);
}

StkResult StkLeaveProgMode(App& app) {
    STK_FlushRX(app);
    STK_SendByte(app, stk::kLeaveProgMode);
    STK_SendByte(app, stk::kCrcEop);
    return StkCheckReply(app, kLeaveReplyMs);
}

StkSignRead StkReadSign(App& app) {
    StkSignRead read;
    if (read.result = NothingUnasked(app, "before READ_SIGN"); !read.result.ok()) return read;
    STK_SendByte(app, stk::kReadSign);
    STK_SendByte(app, stk::kCrcEop);
    const auto broken = [&app, &read](StkStatus status, int byte) {
        StkResult r = Result(status, "STK_ReadSign");
        r.first = byte;
        read.result = UnlessLost(app, r);
        read.broken = true;
        return read;
    };
    const int b = STK_ReadByte(app, kReplyMs);
    if (b != stk::kInSync) return broken(StkStatus::no_insync, b);
    StkSignature sig;
    sig.s1 = STK_ReadByte(app, kSignByteMs);
    sig.s2 = STK_ReadByte(app, kSignByteMs);
    sig.s3 = STK_ReadByte(app, kSignByteMs);
    const int e = STK_ReadByte(app, kSignByteMs);
    if (e != stk::kOk) return broken(StkStatus::no_ok, e);
    if (read.result = NothingUnasked(app, "after the reply"); !read.result.ok()) return read;
    read.sig = sig;
    return read;
}

StkResult StkLoadAddress(App& app, int64_t word_address) {
    if (StkResult r = NothingUnasked(app, "before LOAD_ADDRESS"); !r.ok()) return r;
    const uint8_t frame[4] = {stk::kLoadAddress, uint8_t(word_address & 0xFF),
                              uint8_t((word_address >> 8) & 0xFF), stk::kCrcEop};
    Send(app, frame);
    return StkCheckReply(app, kReplyMs);
}

StkResult StkProgPage(App& app, std::span<const uint8_t> data, int n) {
    if (n < 1 || n > stk::kMaxPageBytes) return BadLength("PROG_PAGE", n);
    if (StkResult r = NothingUnasked(app, "before PROG_PAGE"); !r.ok()) return r;
    const uint8_t header[4] = {stk::kProgPage, uint8_t((n >> 8) & 0xFF), uint8_t(n & 0xFF),
                               stk::kMemoryFlash};
    Send(app, header);
    std::vector<uint8_t> block(size_t(n), 0xFF);
    std::copy_n(data.begin(), std::min(data.size(), block.size()), block.begin());
    Send(app, block);
    STK_SendByte(app, stk::kCrcEop);
    return StkCheckReply(app, kPageReplyMs);
}

StkResult StkReadPage(App& app, std::span<uint8_t> out) {
    const int n = int(out.size());
    if (n < 1 || n > stk::kMaxPageBytes) return BadLength("READ_PAGE", n);
    if (StkResult r = NothingUnasked(app, "before READ_PAGE"); !r.ok()) return r;
    const uint8_t frame[5] = {stk::kReadPage, uint8_t((n >> 8) & 0xFF), uint8_t(n & 0xFF),
                              stk::kMemoryFlash, stk::kCrcEop};
    Send(app, frame);
    // The page follows INSYNC without a pause; the whole of it gets the time
    // a page write gets.
    const int b = STK_ReadByte(app, kPageReplyMs);
    if (b != stk::kInSync) {
        StkResult r = Result(StkStatus::no_insync, "STK_ReadPage");
        r.first = b;
        return UnlessLost(app, r);
    }
    const size_t got = ReadBlock(app, out, kPageReplyMs);
    if (got < out.size()) {
        StkResult r = Result(StkStatus::short_data, "STK_ReadPage");
        r.count = int(got);
        r.wanted = n;
        return UnlessLost(app, r);
    }
    const int e = STK_ReadByte(app, kReplyMs);
    if (e != stk::kOk) {
        StkResult r = Result(StkStatus::no_ok, "STK_ReadPage");
        r.first = e;
        return UnlessLost(app, r);
    }
    return NothingUnasked(app, "after the reply");
}

}  // namespace velko
