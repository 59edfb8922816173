// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/stk500_steps.h"

#include "app/number_text.h"

namespace velko {

namespace {

constexpr int kSyncPauseMs = 50;

}  // namespace

bool ReportStk(FlashOutput& out, const StkResult& r) {
    const QString text = StkResultText(r);
    if (!text.isEmpty()) {
        out.message(text);
        out.error_beep();
    }
    return r.ok();
}

bool STK_CheckReply(StkLink& link, FlashOutput& out, int timeout_ms) {
    return ReportStk(out, StkCheckReply(link, timeout_ms));
}

bool STK_GetSync(StkLink& link, FlashOutput& out) {
    return STK_GetSyncAttempt(link, out) > 0;
}

int STK_GetSyncAttempt(StkLink& link, FlashOutput& out, SyncRecorder* heard) {
    out.message(QStringLiteral("STK: FlushRX..."));
    STK_FlushRX(link, heard);
    for (int attempt = 1; attempt <= stk::kSyncAttempts; ++attempt) {
        if (STK_PortLost(link)) return 0;
        out.message(QStringLiteral("STK: GetSync attempt ") + QString::number(attempt));
        if (ReportStk(out, StkSync(link, heard))) return attempt;
        if (STK_PortLost(link)) return 0;
        STK_FlushRX(link, heard);
        link.clock.sleep_ms(kSyncPauseMs);
    }
    return 0;
}

bool STK_SetDevice(StkLink& link, FlashOutput& out) {
    out.message(QStringLiteral("STK: SetDevice..."));
    return ReportStk(out, StkSetDevice(link));
}

bool STK_EnterProgMode(StkLink& link, FlashOutput& out) {
    out.message(QStringLiteral("STK: EnterProgMode..."));
    return ReportStk(out, StkEnterProgMode(link));
}

void STK_LeaveProgMode(StkLink& link, FlashOutput& out) {
    out.message(QStringLiteral("STK: LeaveProgMode..."));
    // Its outcome shows only in what the report says.
    ReportStk(out, StkLeaveProgMode(link));
}

std::optional<StkSignFound> STK_ReadSign(StkLink& link, FlashOutput& out) {
    out.message(QStringLiteral("STK: ReadSign..."));
    const StkSignRead read = StkReadSign(link);
    if (!ReportStk(out, read.result)) {
        if (read.broken) STK_FlushRX(link);
        return std::nullopt;
    }
    const StkSignature& sig = read.sig;
    out.message(QStringLiteral("STK: Sig = $") + Hex(sig.s1) + QStringLiteral(" $") + Hex(sig.s2) +
                QStringLiteral(" $") + Hex(sig.s3));
    if (read.extended) {
        out.message(QStringLiteral("STK: *** TPX Bootloader erkannt! Erweiterter Modus aktiv ***"));
    } else {
        out.message(QStringLiteral("STK: Standard-Bootloader (Original Optiboot oder kompatibel)"));
    }
    return StkSignFound{sig, read.extended};
}

bool STK_LoadAddress(StkLink& link, FlashOutput& out, int64_t word_address) {
    return ReportStk(out, StkLoadAddress(link, word_address));
}

bool STK_ProgPage(StkLink& link, FlashOutput& out, std::span<const uint8_t> data, int n) {
    return ReportStk(out, StkProgPage(link, data, n));
}

bool STK_ReadPage(StkLink& link, FlashOutput& out, std::span<uint8_t> page) {
    return ReportStk(out, StkReadPage(link, page));
}

}  // namespace velko
