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
// How late a device node that vanished without a hang-up may be noticed.
constexpr int64_t kNodeLookMs = 20;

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

// A failed exchange on a port whose device is gone says nothing of its own:
// the caller reports the lost port once.
bool FailUnlessLost(App& app, const QString& text) {
    if (STK_PortLost(app)) return false;
    return Fail(app, text);
}

// Takes what waits in the receive queue: at most what the message names.
QString TakeUnasked(App& app, int waiting) {
    constexpr int kShown = 8;
    uint8_t shown[kShown];
    const int got = ReadSerial(app, app.s.open_port,
                               std::span<uint8_t>(shown, size_t(std::min(waiting, kShown))));
    QString text;
    for (int i = 0; i < got; ++i) text += " $" + Hex(shown[i]);
    if (waiting > kShown) text += " ...";
    STK_FlushRX(app);
    return text;
}

// Bytes that came where no reply was due belong to some other exchange (a
// reply that came after its time-out, or more than the bootloader should
// have sent): taking them for the next reply would count a page that was
// never answered. 'where' names the point, "before PROG_PAGE".
bool NothingUnasked(App& app, const char* where) {
    if (STK_PortLost(app)) return false;
    const int waiting = BytesWaiting(app, app.s.open_port);
    if (waiting <= 0) return true;
    const QString bytes = TakeUnasked(app, waiting);
    return Fail(app, "STK error: " + QString::number(waiting) + " unasked bytes " +
                         QString::fromLatin1(where) + ":" + bytes);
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

bool STK_CheckReply(App& app, int timeout_ms) {
    const int first = STK_ReadByte(app, timeout_ms);
    const int second = STK_ReadByte(app, timeout_ms);
    if (first == stk::kInSync && second == stk::kOk) return NothingUnasked(app, "after the reply");
    return FailUnlessLost(app, "STK sync error: $" + Hex(first) + " $" + Hex(second));
}

bool STK_GetSync(App& app) {
    return STK_GetSyncAttempt(app) > 0;
}

int STK_GetSyncAttempt(App& app) {
    SystemMessage(app, QStringLiteral("STK: FlushRX..."));
    STK_FlushRX(app);
    for (int attempt = 1; attempt <= stk::kSyncAttempts; ++attempt) {
        if (STK_PortLost(app)) return 0;
        SystemMessage(app, "STK: GetSync attempt " + QString::number(attempt));
        STK_SendByte(app, stk::kGetSync);
        STK_SendByte(app, stk::kCrcEop);
        if (STK_CheckReply(app, kSyncReplyMs)) return attempt;
        if (STK_PortLost(app)) return 0;
        STK_FlushRX(app);
        if (app.p.clock) app.p.clock->sleep_ms(kSyncPauseMs);
    }
    return 0;
}

bool STK_SetDevice(App& app) {
    SystemMessage(app, QStringLiteral("STK: SetDevice..."));
    if (!NothingUnasked(app, "before SET_DEVICE")) return false;
    uint8_t frame[22];
    frame[0] = stk::kSetDevice;
    std::copy(std::begin(stk::kDeviceParameters), std::end(stk::kDeviceParameters), frame + 1);
    frame[21] = stk::kCrcEop;
    Send(app, frame);
    return STK_CheckReply(app, kReplyMs);
}

bool STK_EnterProgMode(App& app) {
    SystemMessage(app, QStringLiteral("STK: EnterProgMode..."));
    if (!NothingUnasked(app, "before ENTER_PROGMODE")) return false;
    STK_SendByte(app, stk::kEnterProgMode);
    STK_SendByte(app, stk::kCrcEop);
    return STK_CheckReply(app, kReplyMs);
}

void STK_LeaveProgMode(App& app) {
    SystemMessage(app, QStringLiteral("STK: LeaveProgMode..."));
    // Whatever an exchange that failed left behind would only make this
    // reply look wrong too.
    STK_FlushRX(app);
    STK_SendByte(app, stk::kLeaveProgMode);
    STK_SendByte(app, stk::kCrcEop);
    STK_CheckReply(app, kLeaveReplyMs);
}

bool STK_ReadSign(App& app, StkSignature* out) {
    SystemMessage(app, QStringLiteral("STK: ReadSign..."));
    if (!NothingUnasked(app, "before READ_SIGN")) return false;
    STK_SendByte(app, stk::kReadSign);
    STK_SendByte(app, stk::kCrcEop);
    // A broken reply does not stop the upload, so the rest of it must not
    // be left for the next command to read.
    const auto broken = [&app](const QString& text) {
        FailUnlessLost(app, text);
        STK_FlushRX(app);
        return false;
    };
    const int b = STK_ReadByte(app, kReplyMs);
    if (b != stk::kInSync) return broken("STK_ReadSign: no INSYNC, got $" + Hex(b));
    StkSignature sig;
    sig.s1 = STK_ReadByte(app, kSignByteMs);
    sig.s2 = STK_ReadByte(app, kSignByteMs);
    sig.s3 = STK_ReadByte(app, kSignByteMs);
    const int e = STK_ReadByte(app, kSignByteMs);
    if (e != stk::kOk) return broken("STK_ReadSign: no OK, got $" + Hex(e));
    if (!NothingUnasked(app, "after the reply")) return false;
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
    if (!NothingUnasked(app, "before LOAD_ADDRESS")) return false;
    const uint8_t frame[4] = {stk::kLoadAddress, uint8_t(word_address & 0xFF),
                              uint8_t((word_address >> 8) & 0xFF), stk::kCrcEop};
    Send(app, frame);
    return STK_CheckReply(app, kReplyMs);
}

bool STK_ProgPage(App& app, std::span<const uint8_t> data, int n) {
    if (n < 1 || n > stk::kMaxPageBytes)
        return Fail(app, "ERROR: PROG_PAGE length " + QString::number(n) + " not in 1..512!");
    if (!NothingUnasked(app, "before PROG_PAGE")) return false;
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
    if (!NothingUnasked(app, "before READ_PAGE")) return false;
    const uint8_t frame[5] = {stk::kReadPage, uint8_t((n >> 8) & 0xFF), uint8_t(n & 0xFF),
                              stk::kMemoryFlash, stk::kCrcEop};
    Send(app, frame);
    // The page follows INSYNC without a pause; the whole of it gets the time
    // a page write gets.
    const int b = STK_ReadByte(app, kPageReplyMs);
    if (b != stk::kInSync) return FailUnlessLost(app, "STK_ReadPage: no INSYNC, got $" + Hex(b));
    const size_t got = ReadBlock(app, out, kPageReplyMs);
    if (got < out.size())
        return FailUnlessLost(
            app, "STK_ReadPage: " + QString::number(got) + " of " + QString::number(n) + " bytes");
    const int e = STK_ReadByte(app, kReplyMs);
    if (e != stk::kOk) return FailUnlessLost(app, "STK_ReadPage: no OK, got $" + Hex(e));
    return NothingUnasked(app, "after the reply");
}

}  // namespace velko
