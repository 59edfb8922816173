// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "app/app.h"
#include "flash/stk500.h"

namespace velko {

// The STK500 operations as an upload runs them: each writes its progress
// line, runs the client's exchange and reports what went wrong, once, as a
// system message with the error beep (a lost port says nothing here: the
// procedure reports it once). False when the exchange failed.

// Reports a failed exchange; true for ok.
bool ReportStk(App& app, const StkResult& r);

// Reads two bytes, each with the full time-out; true for INSYNC then OK with
// nothing behind them.
[[nodiscard]] bool STK_CheckReply(App& app, int timeout_ms);
[[nodiscard]] bool STK_GetSync(App& app);
// As STK_GetSync: the attempt (1 to 6) that got the reply, 0 for none. The
// queue is flushed first and after each failed attempt, 50 ms apart; 'heard'
// (if given) keeps every byte the flushes and the reply checks took.
int STK_GetSyncAttempt(App& app, SyncRecorder* heard = nullptr);
[[nodiscard]] bool STK_SetDevice(App& app);
[[nodiscard]] bool STK_EnterProgMode(App& app);
void STK_LeaveProgMode(App& app);
// Sets app.s.extended_mode when the reply is framed; 'out' (if given)
// receives the signature bytes then. A broken reply does not stop an upload,
// so what is left of it is dropped.
[[nodiscard]] bool STK_ReadSign(App& app, StkSignature* out = nullptr);
// Only the low 16 bits of the word address are sent.
[[nodiscard]] bool STK_LoadAddress(App& app, int64_t word_address);
// Writes one page of n bytes (1 to 512); bytes past the end of data go out as 0xFF.
[[nodiscard]] bool STK_ProgPage(App& app, std::span<const uint8_t> data, int n);
// Reads out.size() bytes (1 to 512) of flash from the loaded address into 'out'.
[[nodiscard]] bool STK_ReadPage(App& app, std::span<uint8_t> out);

}  // namespace velko
