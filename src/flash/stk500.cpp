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

// A sketch that keeps sending must not hold the flush: at 115200 baud 100 ms
// bring about 1.2 KiB, so either bound ends a flush only past real garbage.
constexpr int64_t kFlushMaxMs = 100;
constexpr int64_t kFlushMaxBytes = 65536;
// How late a device node that vanished without a hang-up may be noticed.
constexpr int64_t kNodeLookMs = 20;
// Unasked bytes the message names; the rest are counted.
constexpr int kShownUnasked = 8;

// What waits at the port; 0 when it is closed or the query fails.
int Waiting(SerialPort& port) {
    return port.is_open() ? std::max(port.bytes_waiting(), 0) : 0;
}

// What waits, at most into.size(); 0 when closed or the read fails.
int Read(SerialPort& port, std::span<uint8_t> into) {
    return port.is_open() ? std::max(port.read(into), 0) : 0;
}

// The slower of the two bootloader rates bounds every write, so a board found
// at the fallback rate gets the time its wire needs.
int64_t SlowestBootRate(const StkOptions& o) {
    return o.fallback_rate > 0 ? std::min(o.rate, o.fallback_rate) : o.rate;
}

// Whatever the driver does not take at once follows as it makes room, within
// twice the wire time at the bootloader rate; a stuck port ends the wait and
// the reply check reports it.
void Send(StkLink& link, std::span<const uint8_t> bytes) {
    // A write that does not get out shows as the missing reply.
    [[maybe_unused]] const WriteAllResult sent =
        WriteAll(link.port, link.clock, bytes,
                 WireTimeoutMs(int64_t(bytes.size()), SlowestBootRate(link.options)));
}

StkResult Result(StkStatus status, const char* op) {
    StkResult r;
    r.status = status;
    r.op = op;
    return r;
}

// A failed exchange on a port whose device is gone has nothing of its own to
// say: the caller reports the lost port once.
StkResult UnlessLost(StkLink& link, StkResult r) {
    if (STK_PortLost(link)) r.status = StkStatus::port_lost;
    return r;
}

// Bytes that came where no reply was due belong to some other exchange (a
// reply that came after its time-out, or more than the bootloader should
// have sent): taking them for the next reply would count a page that was
// never answered. 'where' names the point, "before PROG_PAGE". The first
// bytes are kept for the message, all are dropped.
StkResult NothingUnasked(StkLink& link, const char* where) {
    if (STK_PortLost(link)) return Result(StkStatus::port_lost, "");
    const int waiting = Waiting(link.port);
    if (waiting <= 0) return {};
    StkResult r = Result(StkStatus::unasked, "");
    r.where = where;
    r.count = waiting;
    r.shown_count = Read(
        link.port, std::span<uint8_t>(r.shown.data(), size_t(std::min(waiting, kShownUnasked))));
    STK_FlushRX(link);
    return r;
}

// Sleeps the millisecond unless a byte is on its way: never spins on a closed
// port, or on one that reports readable without a byte (hang-up).
void AwaitInput(StkLink& link) {
    const int64_t before = link.clock.now_ms();
    const bool ready = link.port.is_open() && link.port.wait_readable(1);
    if (link.clock.now_ms() == before && !(ready && Waiting(link.port) > 0)) link.clock.sleep_ms(1);
}

// True once the device is gone, looked at on every pass of a wait: the
// descriptor's hang-up each time (one poll), the device node (a path
// lookup) every kNodeLookMs from 'next_look_ms' on.
bool GoneWhileWaiting(StkLink& link, int64_t& next_look_ms) {
    if (link.port.is_open() && link.port.hung_up()) return true;
    const int64_t now = link.clock.now_ms();
    if (now < next_look_ms) return false;
    next_look_ms = now + kNodeLookMs;
    return STK_PortLost(link);
}

// Fills 'into' from the port until it is full or timeout_ms have passed;
// the count of bytes that came.
size_t ReadBlock(StkLink& link, std::span<uint8_t> into, int timeout_ms) {
    const int64_t start = link.clock.now_ms();
    int64_t next_look = start;
    size_t got = 0;
    while (got < into.size()) {
        if (Waiting(link.port) > 0) {
            const int r = Read(link.port, into.subspan(got));
            if (r > 0) {
                got += size_t(r);
                continue;
            }
        }
        if (link.clock.now_ms() - start >= timeout_ms || GoneWhileWaiting(link, next_look)) break;
        AwaitInput(link);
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
            return QStringLiteral("STK sync error: $") + Hex(r.first) + QStringLiteral(" $") +
                   Hex(r.second);
        case StkStatus::unasked: {
            QString bytes;
            for (int i = 0; i < std::min(r.shown_count, kShownUnasked); ++i) {
                bytes += QStringLiteral(" $") + Hex(r.shown[size_t(i)]);
            }
            if (r.count > kShownUnasked) bytes += QStringLiteral(" ...");
            return QStringLiteral("STK error: ") + QString::number(r.count) +
                   QStringLiteral(" unasked bytes ") + QString::fromLatin1(r.where) +
                   QStringLiteral(":") + bytes;
        }
        case StkStatus::no_insync:
            return op + QStringLiteral(": no INSYNC, got $") + Hex(r.first);
        case StkStatus::no_ok:
            return op + QStringLiteral(": no OK, got $") + Hex(r.first);
        case StkStatus::short_data:
            return op + QStringLiteral(": ") + QString::number(r.count) + QStringLiteral(" of ") +
                   QString::number(r.wanted) + QStringLiteral(" bytes");
        case StkStatus::bad_length:
            return QStringLiteral("ERROR: ") + op + QStringLiteral(" length ") +
                   QString::number(r.count) + QStringLiteral(" not in 1..512!");
    }
    return {};
}

bool IsTpxSignature(const StkSignature& sig) {
    return sig.s1 == 'T' && sig.s2 == 'P' && sig.s3 == 'X';
}

void STK_FlushRX(StkLink& link, SyncRecorder* heard) {
    const int64_t start = link.clock.now_ms();
    int64_t dropped = 0;
    uint8_t chunk[4096];
    while (dropped < kFlushMaxBytes) {
        if (link.clock.now_ms() - start >= kFlushMaxMs) return;
        const int waiting = Waiting(link.port);
        if (waiting <= 0) return;
        const int64_t want =
            std::min({int64_t(waiting), int64_t(sizeof chunk), kFlushMaxBytes - dropped});
        const int got = Read(link.port, std::span<uint8_t>(chunk, size_t(want)));
        if (got <= 0) return;
        if (heard) heard->add(std::span<const uint8_t>(chunk, size_t(got)));
        dropped += got;
    }
}

int STK_ReadByte(StkLink& link, int timeout_ms) {
    if (link.while_waiting) std::exchange(link.while_waiting, nullptr)();
    const int64_t start = link.clock.now_ms();
    int64_t next_look = start;
    for (;;) {
        if (link.clock.now_ms() - start >= timeout_ms) return -1;
        if (Waiting(link.port) > 0) {
            uint8_t b = 0;
            if (Read(link.port, std::span<uint8_t>(&b, 1)) == 1) return b;
        }
        if (GoneWhileWaiting(link, next_look)) return -1;
        AwaitInput(link);
    }
}

bool STK_PortLost(StkLink& link) {
    return link.port.is_open() && PortGone(link.port, link.node);
}

void STK_SendByte(StkLink& link, uint8_t b) {
    Send(link, std::span<const uint8_t>(&b, 1));
}

StkResult StkCheckReply(StkLink& link, int timeout_ms, SyncRecorder* heard) {
    const int first = STK_ReadByte(link, timeout_ms);
    const int second = STK_ReadByte(link, timeout_ms);
    if (heard) {
        for (const int b : {first, second}) {
            const uint8_t byte = uint8_t(b);
            if (b >= 0) heard->add(std::span<const uint8_t>(&byte, 1));
        }
    }
    if (first == stk::kInSync && second == stk::kOk) return NothingUnasked(link, "after the reply");
    StkResult r = Result(StkStatus::bad_reply, "");
    r.first = first;
    r.second = second;
    return UnlessLost(link, r);
}

StkResult StkSync(StkLink& link, SyncRecorder* heard) {
    STK_SendByte(link, stk::kGetSync);
    STK_SendByte(link, stk::kCrcEop);
    return StkCheckReply(link, link.options.sync_reply_ms, heard);
}

StkResult StkSetDevice(StkLink& link) {
    if (StkResult r = NothingUnasked(link, "before SET_DEVICE"); !r.ok()) return r;
    uint8_t frame[22];
    frame[0] = stk::kSetDevice;
    std::copy(std::begin(stk::kDeviceParameters), std::end(stk::kDeviceParameters), frame + 1);
    frame[21] = stk::kCrcEop;
    Send(link, frame);
    return StkCheckReply(link, link.options.reply_ms);
}

StkResult StkEnterProgMode(StkLink& link) {
    if (StkResult r = NothingUnasked(link, "before ENTER_PROGMODE"); !r.ok()) return r;
    STK_SendByte(link, stk::kEnterProgMode);
    STK_SendByte(link, stk::kCrcEop);
    return StkCheckReply(link, link.options.reply_ms);
}

StkResult StkLeaveProgMode(StkLink& link) {
    STK_FlushRX(link);
    STK_SendByte(link, stk::kLeaveProgMode);
    STK_SendByte(link, stk::kCrcEop);
    return StkCheckReply(link, link.options.leave_reply_ms);
}

StkSignRead StkReadSign(StkLink& link) {
    StkSignRead read;
    if (read.result = NothingUnasked(link, "before READ_SIGN"); !read.result.ok()) return read;
    STK_SendByte(link, stk::kReadSign);
    STK_SendByte(link, stk::kCrcEop);
    const auto broken = [&link, &read](StkStatus status, int byte) {
        StkResult r = Result(status, "STK_ReadSign");
        r.first = byte;
        read.result = UnlessLost(link, r);
        read.broken = true;
        return read;
    };
    const int b = STK_ReadByte(link, link.options.reply_ms);
    if (b != stk::kInSync) return broken(StkStatus::no_insync, b);
    StkSignature sig;
    sig.s1 = STK_ReadByte(link, link.options.sign_byte_ms);
    sig.s2 = STK_ReadByte(link, link.options.sign_byte_ms);
    sig.s3 = STK_ReadByte(link, link.options.sign_byte_ms);
    const int e = STK_ReadByte(link, link.options.sign_byte_ms);
    if (e != stk::kOk) return broken(StkStatus::no_ok, e);
    if (read.result = NothingUnasked(link, "after the reply"); !read.result.ok()) return read;
    read.sig = sig;
    read.extended = IsTpxSignature(sig);
    return read;
}

StkResult StkLoadAddress(StkLink& link, int64_t word_address) {
    if (StkResult r = NothingUnasked(link, "before LOAD_ADDRESS"); !r.ok()) return r;
    const uint8_t frame[4] = {stk::kLoadAddress, uint8_t(word_address & 0xFF),
                              uint8_t((word_address >> 8) & 0xFF), stk::kCrcEop};
    Send(link, frame);
    return StkCheckReply(link, link.options.reply_ms);
}

StkResult StkProgPage(StkLink& link, std::span<const uint8_t> data, int n) {
    if (n < 1 || n > stk::kMaxPageBytes) return BadLength("PROG_PAGE", n);
    if (StkResult r = NothingUnasked(link, "before PROG_PAGE"); !r.ok()) return r;
    const uint8_t header[4] = {stk::kProgPage, uint8_t((n >> 8) & 0xFF), uint8_t(n & 0xFF),
                               stk::kMemoryFlash};
    Send(link, header);
    std::vector<uint8_t> block(size_t(n), 0xFF);
    std::copy_n(data.begin(), std::min(data.size(), block.size()), block.begin());
    Send(link, block);
    STK_SendByte(link, stk::kCrcEop);
    return StkCheckReply(link, link.options.page_reply_ms);
}

StkResult StkReadPage(StkLink& link, std::span<uint8_t> out) {
    const int n = int(out.size());
    if (n < 1 || n > stk::kMaxPageBytes) return BadLength("READ_PAGE", n);
    if (StkResult r = NothingUnasked(link, "before READ_PAGE"); !r.ok()) return r;
    const uint8_t frame[5] = {stk::kReadPage, uint8_t((n >> 8) & 0xFF), uint8_t(n & 0xFF),
                              stk::kMemoryFlash, stk::kCrcEop};
    Send(link, frame);
    // The page follows INSYNC without a pause; the whole of it gets the time
    // a page write gets.
    const int b = STK_ReadByte(link, link.options.page_reply_ms);
    if (b != stk::kInSync) {
        StkResult r = Result(StkStatus::no_insync, "STK_ReadPage");
        r.first = b;
        return UnlessLost(link, r);
    }
    const size_t got = ReadBlock(link, out, link.options.page_reply_ms);
    if (got < out.size()) {
        StkResult r = Result(StkStatus::short_data, "STK_ReadPage");
        r.count = int(got);
        r.wanted = n;
        return UnlessLost(link, r);
    }
    const int e = STK_ReadByte(link, link.options.reply_ms);
    if (e != stk::kOk) {
        StkResult r = Result(StkStatus::no_ok, "STK_ReadPage");
        r.first = e;
        return UnlessLost(link, r);
    }
    return NothingUnasked(link, "after the reply");
}

}  // namespace velko
