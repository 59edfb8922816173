// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "flash/flash_pieces.h"
#include "flash/stk500.h"

namespace velko {

// The STK500 operations as an upload runs them: each writes its progress
// line to 'out', runs the client's exchange on 'link' and reports what went
// wrong, once, as a line with the error beep (a lost port says nothing here:
// the procedure reports it once). False when the exchange failed.

// Reports a failed exchange; true for ok.
bool ReportStk(FlashOutput& out, const StkResult& r);

// Reads two bytes, each with the full time-out; true for INSYNC then OK with
// nothing behind them.
[[nodiscard]] bool STK_CheckReply(StkLink& link, FlashOutput& out, int timeout_ms);
[[nodiscard]] bool STK_GetSync(StkLink& link, FlashOutput& out);
// As STK_GetSync: the attempt (1 to 6) that got the reply, 0 for none. The
// queue is flushed first and after each failed attempt, 50 ms apart; 'heard'
// (if given) keeps every byte the flushes and the reply checks took.
int STK_GetSyncAttempt(StkLink& link, FlashOutput& out, SyncRecorder* heard = nullptr);
[[nodiscard]] bool STK_SetDevice(StkLink& link, FlashOutput& out);
[[nodiscard]] bool STK_EnterProgMode(StkLink& link, FlashOutput& out);
void STK_LeaveProgMode(StkLink& link, FlashOutput& out);

// What a signature read found.
struct StkSignFound {
    StkSignature sig;
    bool extended = false;  // the extended ("TPX") bootloader answered
};
// Nothing when the reply was not framed (reported); a broken reply does not
// stop an upload, so what is left of it is dropped.
std::optional<StkSignFound> STK_ReadSign(StkLink& link, FlashOutput& out);

// Only the low 16 bits of the word address are sent.
[[nodiscard]] bool STK_LoadAddress(StkLink& link, FlashOutput& out, int64_t word_address);
// Writes one page of n bytes (1 to 512); bytes past the end of data go out as 0xFF.
[[nodiscard]] bool STK_ProgPage(StkLink& link, FlashOutput& out, std::span<const uint8_t> data,
                                int n);
// Reads out.size() bytes (1 to 512) of flash from the loaded address into 'page'.
[[nodiscard]] bool STK_ReadPage(StkLink& link, FlashOutput& out, std::span<uint8_t> page);

}  // namespace velko
