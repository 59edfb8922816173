// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/stk500_steps.h"

#include "app/messages.h"
#include "app/number_text.h"

namespace velko {

namespace {

constexpr int kSyncPauseMs = 50;

}  // namespace

bool ReportStk(App& app, const StkResult& r) {
    const QString text = StkResultText(r);
    if (!text.isEmpty()) {
        SystemMessage(app, text);
        ErrorBeep(app);
    }
    return r.ok();
}

bool STK_CheckReply(App& app, int timeout_ms) {
    return ReportStk(app, StkCheckReply(app, timeout_ms));
}

bool STK_GetSync(App& app) {
    return STK_GetSyncAttempt(app) > 0;
}

int STK_GetSyncAttempt(App& app, SyncRecorder* heard) {
    SystemMessage(app, QStringLiteral("STK: FlushRX..."));
    STK_FlushRX(app, heard);
    for (int attempt = 1; attempt <= stk::kSyncAttempts; ++attempt) {
        if (STK_PortLost(app)) return 0;
        SystemMessage(app, "STK: GetSync attempt " + QString::number(attempt));
        if (ReportStk(app, StkSync(app, heard))) return attempt;
        if (STK_PortLost(app)) return 0;
        STK_FlushRX(app, heard);
        if (app.p.clock) app.p.clock->sleep_ms(kSyncPauseMs);
    }
    return 0;
}

bool STK_SetDevice(App& app) {
    SystemMessage(app, QStringLiteral("STK: SetDevice..."));
    return ReportStk(app, StkSetDevice(app));
}

bool STK_EnterProgMode(App& app) {
    SystemMessage(app, QStringLiteral("STK: EnterProgMode..."));
    return ReportStk(app, StkEnterProgMode(app));
}

void STK_LeaveProgMode(App& app) {
    SystemMessage(app, QStringLiteral("STK: LeaveProgMode..."));
    // Its outcome shows only in what the report says.
    ReportStk(app, StkLeaveProgMode(app));
}

bool STK_ReadSign(App& app, StkSignature* out) {
    SystemMessage(app, QStringLiteral("STK: ReadSign..."));
    const StkSignRead read = StkReadSign(app);
    if (!ReportStk(app, read.result)) {
        if (read.broken) STK_FlushRX(app);
        return false;
    }
    const StkSignature& sig = read.sig;
    SystemMessage(app, "STK: Sig = $" + Hex(sig.s1) + " $" + Hex(sig.s2) + " $" + Hex(sig.s3));
    if (IsTpxSignature(sig)) {
        app.s.extended_mode = true;
        SystemMessage(
            app, QStringLiteral("STK: *** TPX Bootloader erkannt! Erweiterter Modus aktiv ***"));
    } else {
        app.s.extended_mode = false;
        SystemMessage(
            app, QStringLiteral("STK: Standard-Bootloader (Original Optiboot oder kompatibel)"));
    }
    if (out) *out = sig;
    return true;
}

bool STK_LoadAddress(App& app, int64_t word_address) {
    return ReportStk(app, StkLoadAddress(app, word_address));
}

bool STK_ProgPage(App& app, std::span<const uint8_t> data, int n) {
    return ReportStk(app, StkProgPage(app, data, n));
}

bool STK_ReadPage(App& app, std::span<uint8_t> out) {
    return ReportStk(app, StkReadPage(app, out));
}

}  // namespace velko
