#include "flash/stk500.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/messages.h"
#include "serial/serial_ops.h"
#include "serial/write_all.h"

namespace velko {

namespace {

constexpr int kSyncReplyMs = 400;
constexpr int kReplyMs = 1000;
constexpr int kLeaveReplyMs = 500;
constexpr int kSignByteMs = 500;
constexpr int kPageReplyMs = 2000;  // a page write takes the bootloader a few ms per page
constexpr int kSyncPauseMs = 50;
// A sketch that keeps sending must not hold the flush: at 115200 baud 100 ms
// bring about 1.2 KiB, so either bound ends a flush only past real garbage.
constexpr int64_t kFlushMaxMs = 100;
constexpr int64_t kFlushMaxBytes = 65536;

// The slower of the two bootloader rates bounds every write, so a board found
// at the fallback rate gets the time its wire needs.
int64_t SlowestBootRate(const App& app) {
    const int64_t fallback = app.s.blfallback;
    return fallback > 0 ? std::min(app.s.blbaud, fallback) : app.s.blbaud;
}

QString Hex(int64_t v) {
    return QString::number(quint64(v), 16).toUpper();
}

// Whatever the driver does not take at once follows as it makes room, within
// twice the wire time at the bootloader rate; a stuck port ends the wait and
// the reply check reports it.
void Send(App& app, std::span<const uint8_t> bytes) {
    WriteAll(app, app.s.open_port, bytes,
             WireTimeoutMs(int64_t(bytes.size()), SlowestBootRate(app)));
}

bool Fail(App& app, const QString& text) {
    SystemMessage(app, text);
    ErrorBeep(app);
    return false;
}

// Sleeps the millisecond unless a byte is on its way: never spins on a closed
// port, or on one that reports readable without a byte (hang-up).
void AwaitInput(App& app, int64_t n) {
    Clock* clock = app.p.clock;
    const int64_t before = clock->now_ms();
    const bool ready = IsSerialPortOpen(app, n) && app.p.port->wait_readable(1);
    if (clock->now_ms() == before && !(ready && BytesWaiting(app, n) > 0)) clock->sleep_ms(1);
}

// Fills 'into' from the port until it is full or timeout_ms have passed;
// the count of bytes that came.
size_t ReadBlock(App& app, std::span<uint8_t> into, int timeout_ms) {
    Clock* clock = app.p.clock;
    if (!clock) return 0;
    const int64_t n = app.s.open_port;
    const int64_t start = clock->now_ms();
    size_t got = 0;
    while (got < into.size()) {
        if (BytesWaiting(app, n) > 0) {
            const int r = ReadSerial(app, n, into.subspan(got));
            if (r > 0) {
                got += size_t(r);
                continue;
            }
        }
        if (clock->now_ms() - start >= timeout_ms) break;
        AwaitInput(app, n);
    }
    return got;
}

}  // namespace

void STK_FlushRX(App& app) {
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
        dropped += got;
    }
}

int STK_ReadByte(App& app, int timeout_ms) {
    Clock* clock = app.p.clock;
    if (!clock) return -1;
    const int64_t n = app.s.open_port;
    if (app.while_waiting) std::exchange(app.while_waiting, nullptr)();
    const int64_t start = clock->now_ms();
    for (;;) {
        if (clock->now_ms() - start >= timeout_ms) return -1;
        if (BytesWaiting(app, n) > 0) {
            uint8_t b = 0;
            if (ReadSerial(app, n, std::span<uint8_t>(&b, 1)) == 1) return b;
        }
        AwaitInput(app, n);
    }
}

void STK_SendByte(App& app, uint8_t b) {
    Send(app, std::span<const uint8_t>(&b, 1));
}

bool STK_CheckReply(App& app, int timeout_ms) {
    const int first = STK_ReadByte(app, timeout_ms);
    const int second = STK_ReadByte(app, timeout_ms);
    if (first == stk::kInSync && second == stk::kOk) return true;
    return Fail(app, "STK sync error: $" + Hex(first) + " $" + Hex(second));
}

bool STK_GetSync(App& app) {
    SystemMessage(app, QStringLiteral("STK: FlushRX..."));
    STK_FlushRX(app);
    for (int attempt = 1; attempt <= stk::kSyncAttempts; ++attempt) {
        SystemMessage(app, "STK: GetSync attempt " + QString::number(attempt));
        STK_SendByte(app, stk::kGetSync);
        STK_SendByte(app, stk::kCrcEop);
        if (STK_CheckReply(app, kSyncReplyMs)) return true;
        STK_FlushRX(app);
        if (app.p.clock) app.p.clock->sleep_ms(kSyncPauseMs);
    }
    return false;
}

bool STK_SetDevice(App& app) {
    SystemMessage(app, QStringLiteral("STK: SetDevice..."));
    uint8_t frame[22];
    frame[0] = stk::kSetDevice;
    std::copy(std::begin(stk::kDeviceParameters), std::end(stk::kDeviceParameters), frame + 1);
    frame[21] = stk::kCrcEop;
    Send(app, frame);
    return STK_CheckReply(app, kReplyMs);
}

bool STK_EnterProgMode(App& app) {
    SystemMessage(app, QStringLiteral("STK: EnterProgMode..."));
    STK_SendByte(app, stk::kEnterProgMode);
    STK_SendByte(app, stk::kCrcEop);
    return STK_CheckReply(app, kReplyMs);
}

void STK_LeaveProgMode(App& app) {
    SystemMessage(app, QStringLiteral("STK: LeaveProgMode..."));
    STK_SendByte(app, stk::kLeaveProgMode);
    STK_SendByte(app, stk::kCrcEop);
    STK_CheckReply(app, kLeaveReplyMs);
}

bool STK_ReadSign(App& app, StkSignature* out) {
    SystemMessage(app, QStringLiteral("STK: ReadSign..."));
    STK_SendByte(app, stk::kReadSign);
    STK_SendByte(app, stk::kCrcEop);
    const int b = STK_ReadByte(app, kReplyMs);
    if (b != stk::kInSync) return Fail(app, "STK_ReadSign: no INSYNC, got $" + Hex(b));
    StkSignature sig;
    sig.s1 = STK_ReadByte(app, kSignByteMs);
    sig.s2 = STK_ReadByte(app, kSignByteMs);
    sig.s3 = STK_ReadByte(app, kSignByteMs);
    const int e = STK_ReadByte(app, kSignByteMs);
    if (e != stk::kOk) return Fail(app, "STK_ReadSign: no OK, got $" + Hex(e));
    SystemMessage(app, "STK: Sig = $" + Hex(sig.s1) + " $" + Hex(sig.s2) + " $" + Hex(sig.s3));
    if (sig.s1 == 'T' && sig.s2 == 'P' && sig.s3 == 'X') {
        app.s.extended_mode = 1;
        SystemMessage(
            app, QStringLiteral("STK: *** TPX Bootloader erkannt! Erweiterter Modus aktiv ***"));
    } else {
        app.s.extended_mode = 0;
        SystemMessage(
            app, QStringLiteral("STK: Standard-Bootloader (Original Optiboot oder kompatibel)"));
    }
    if (out) *out = sig;
    return true;
}

bool STK_LoadAddress(App& app, int64_t word_address) {
    const uint8_t frame[4] = {stk::kLoadAddress, uint8_t(word_address & 0xFF),
                              uint8_t((word_address >> 8) & 0xFF), stk::kCrcEop};
    Send(app, frame);
    return STK_CheckReply(app, kReplyMs);
}

bool STK_ProgPage(App& app, std::span<const uint8_t> data, int n) {
    if (n < 1 || n > stk::kMaxPageBytes)
        return Fail(app, "ERROR: PROG_PAGE length " + QString::number(n) + " not in 1..512!");
    const uint8_t header[4] = {stk::kProgPage, uint8_t((n >> 8) & 0xFF), uint8_t(n & 0xFF),
                               stk::kMemoryFlash};
    Send(app, header);
    std::vector<uint8_t> block(size_t(n), 0xFF);
    std::copy_n(data.begin(), std::min(data.size(), block.size()), block.begin());
    Send(app, block);
    STK_SendByte(app, stk::kCrcEop);
    return STK_CheckReply(app, kPageReplyMs);
}

bool STK_ReadPage(App& app, std::span<uint8_t> out) {
    const int n = int(out.size());
    if (n < 1 || n > stk::kMaxPageBytes)
        return Fail(app, "ERROR: READ_PAGE length " + QString::number(n) + " not in 1..512!");
    const uint8_t frame[5] = {stk::kReadPage, uint8_t((n >> 8) & 0xFF), uint8_t(n & 0xFF),
                              stk::kMemoryFlash, stk::kCrcEop};
    Send(app, frame);
    // The page follows INSYNC without a pause; the whole of it gets the time
    // a page write gets.
    const int b = STK_ReadByte(app, kPageReplyMs);
    if (b != stk::kInSync) return Fail(app, "STK_ReadPage: no INSYNC, got $" + Hex(b));
    const size_t got = ReadBlock(app, out, kPageReplyMs);
    if (got < out.size())
        return Fail(
            app, "STK_ReadPage: " + QString::number(got) + " of " + QString::number(n) + " bytes");
    const int e = STK_ReadByte(app, kReplyMs);
    if (e != stk::kOk) return Fail(app, "STK_ReadPage: no OK, got $" + Hex(e));
    return true;
}

}  // namespace velko
