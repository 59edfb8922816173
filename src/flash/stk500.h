// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace velko {

class SyncRecorder;

// The serial bootloader protocol (STK500 version 1) over an open port. Every
// exchange blocks until its reply or its time-out on the link's clock and
// says what happened; it writes no message. The upload's steps
// (stk500_steps.h) report what went wrong.

namespace stk {
constexpr uint8_t kGetSync = 0x30;
constexpr uint8_t kSetDevice = 0x42;
constexpr uint8_t kEnterProgMode = 0x50;
constexpr uint8_t kLeaveProgMode = 0x51;
constexpr uint8_t kLoadAddress = 0x55;
constexpr uint8_t kProgPage = 0x64;
constexpr uint8_t kReadPage = 0x74;
constexpr uint8_t kReadSign = 0x75;
constexpr uint8_t kCrcEop = 0x20;
constexpr uint8_t kInSync = 0x14;
constexpr uint8_t kOk = 0x10;
constexpr uint8_t kMemoryFlash = 0x46;  // 'F'
constexpr int kSyncAttempts = 6;
constexpr int kMaxPageBytes = 512;
// Device parameters of the ATmega328P: 128-byte pages, 1 KiB EEPROM, 32 KiB flash.
constexpr uint8_t kDeviceParameters[20] = {0x86, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01,
                                           0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80,
                                           0x04, 0x00, 0x00, 0x00, 0x80, 0x00};
}  // namespace stk

// The rates and reply time-outs of the talk with a bootloader.
struct StkOptions {
    int64_t rate = 115200;      // the bootloader rate (blbaud)
    int64_t fallback_rate = 0;  // a second rate a failed sync may try (blfallback); 0 = none
    // How long a reply byte may take, in ms.
    int sync_reply_ms = 400;
    int reply_ms = 1000;
    int leave_reply_ms = 500;
    int sign_byte_ms = 500;
    int page_reply_ms = 2000;  // a page write takes the bootloader a few ms per page
};

// The line to the bootloader: the port, the clock every wait runs on, the
// options, and the port's device node, looked at for a device that vanished.
struct StkLink {
    SerialPort& port;
    Clock& clock;
    StkOptions options;
    QString node;
    // Work that may wait until the board is busy: the next read of a reply
    // byte runs it once first (the upload paints the window there, behind a
    // page write).
    std::function<void()> while_waiting;
};

// How an exchange ended.
enum class StkStatus {
    ok,
    port_lost,   // the device is gone: nothing of its own to say, the lost port is reported once
    bad_reply,   // the two reply bytes were not INSYNC then OK
    unasked,     // bytes waited where no reply was due (dropped)
    no_insync,   // a reply with data did not start with INSYNC
    no_ok,       // a reply with data did not end with OK
    short_data,  // fewer data bytes came than were asked for
    bad_length,  // a page length outside 1..512: nothing was sent
};

// What an exchange saw, with what its message names.
struct [[nodiscard]] StkResult {
    StkStatus status = StkStatus::ok;
    const char* op = "";  // the exchange ("STK_ReadSign", "PROG_PAGE"), as its message names it
    int first = -1;       // bad_reply: the two bytes (-1 for none); no_insync, no_ok: the byte
    int second = -1;
    int count = 0;           // unasked: bytes that waited; short_data: bytes that came; bad_length
    int wanted = 0;          // short_data: bytes asked for
    const char* where = "";  // unasked: "before PROG_PAGE", "after the reply"
    std::array<uint8_t, 8> shown{};  // unasked: the first bytes that waited
    int shown_count = 0;             // unasked: how many of them were read

    bool ok() const { return status == StkStatus::ok; }
};

// The system message for a failed exchange; empty for ok and port_lost.
QString StkResultText(const StkResult& r);

// The three signature bytes; -1 for one that did not arrive.
struct StkSignature {
    int s1 = -1, s2 = -1, s3 = -1;
};
// READ_SIGN's result and, when it is framed, the bytes and what they say.
struct StkSignRead {
    StkResult result;
    StkSignature sig;
    bool extended = false;  // the signature is the extended ("TPX") bootloader's
    bool broken = false;    // the reply was not framed: the rest of it may still come
};
// True for the signature of the extended ("TPX") bootloader.
bool IsTpxSignature(const StkSignature& sig);

// Drops what waits in the receive queue; bounded, so a sketch that keeps
// sending cannot hold the upload here. 'heard' (if given) keeps what was dropped.
void STK_FlushRX(StkLink& link, SyncRecorder* heard = nullptr);
// One received byte 0-255, or -1 once timeout_ms have passed.
int STK_ReadByte(StkLink& link, int timeout_ms);
void STK_SendByte(StkLink& link, uint8_t b);
// True when the port's device is gone (unplugged, its process ended).
// Every exchange then ends at once with port_lost, so the caller can report
// the lost port once.
bool STK_PortLost(StkLink& link);

// Reads two bytes, each with the full time-out; ok for INSYNC then OK with
// nothing behind them. 'heard' (if given) keeps the two bytes that came.
StkResult StkCheckReply(StkLink& link, int timeout_ms, SyncRecorder* heard = nullptr);
// One GET_SYNC and its reply (sync_reply_ms a byte).
StkResult StkSync(StkLink& link, SyncRecorder* heard = nullptr);
// Every exchange below fails, without sending, when bytes wait that no
// command asked for; they are dropped.
StkResult StkSetDevice(StkLink& link);
StkResult StkEnterProgMode(StkLink& link);
// Drops what waits first: what a failed exchange left would only make this
// reply look wrong too.
StkResult StkLeaveProgMode(StkLink& link);
// A reply that is not framed leaves its rest waiting: the caller drops it
// (STK_FlushRX) once it has said so, for the upload goes on.
StkSignRead StkReadSign(StkLink& link);
// Only the low 16 bits of the word address are sent.
StkResult StkLoadAddress(StkLink& link, int64_t word_address);
// Writes one page of n bytes (1 to 512); bytes past the end of data go out as 0xFF.
StkResult StkProgPage(StkLink& link, std::span<const uint8_t> data, int n);
// Reads out.size() bytes (1 to 512) of flash from the loaded address into 'out'.
StkResult StkReadPage(StkLink& link, std::span<uint8_t> out);

}  // namespace velko
