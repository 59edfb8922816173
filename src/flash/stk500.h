#pragma once

#include <cstdint>
#include <span>

#include "app/app.h"

namespace velko {

// The serial bootloader protocol (STK500 version 1) over the open port
// app.s.open_port. Every exchange blocks until its reply or its time-out on
// app.p.clock; failures are reported here, as system messages with the error
// beep, and returned as false.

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

// The three signature bytes; -1 for one that did not arrive.
struct StkSignature {
    int s1 = -1, s2 = -1, s3 = -1;
};

// Drops what waits in the receive queue; bounded, so a sketch that keeps
// sending cannot hold the upload here.
void STK_FlushRX(App& app);
// One received byte 0-255, or -1 once timeout_ms have passed.
int STK_ReadByte(App& app, int timeout_ms);
void STK_SendByte(App& app, uint8_t b);
// Reads two bytes, each with the full time-out; true for INSYNC then OK with
// nothing behind them.
bool STK_CheckReply(App& app, int timeout_ms);
// True when the open port's device is gone (unplugged, its process ended).
// Every operation then ends at once without a message of its own, so the
// caller can report the lost port once.
bool STK_PortLost(App& app);

bool STK_GetSync(App& app);
// As STK_GetSync: the attempt (1 to 6) that got the reply, 0 for none.
int STK_GetSyncAttempt(App& app);
// Every operation below fails, without sending, when bytes wait that no
// command asked for; they are dropped.
bool STK_SetDevice(App& app);
bool STK_EnterProgMode(App& app);
void STK_LeaveProgMode(App& app);
// Sets app.s.extended_mode when the reply is framed; 'out' (if given)
// receives the signature bytes then.
bool STK_ReadSign(App& app, StkSignature* out = nullptr);
// Only the low 16 bits of the word address are sent.
bool STK_LoadAddress(App& app, int64_t word_address);
// Writes one page of n bytes (1 to 512); bytes past the end of data go out as 0xFF.
bool STK_ProgPage(App& app, std::span<const uint8_t> data, int n);
// Reads out.size() bytes (1 to 512) of flash from the loaded address into 'out'.
bool STK_ReadPage(App& app, std::span<uint8_t> out);

}  // namespace velko
