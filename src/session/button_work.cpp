// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/button_work.h"

#include "app/messages.h"
#include "app/settings.h"
#include "app/title.h"
#include "log/log_file.h"
#include "terminal/receive.h"

namespace velko {

void LogButtonPressed(App& app) {
    if (app.s.log_active) {
        StopLog(app);
    } else {
        StartLog(app);
    }
    UpdateTitle(app);  // the Log button's caption and the title
}

void ChooseBootloaderBaud(App& app) {
    if (!app.p.ask) return;
    const int64_t rate = app.p.ask->rate(QStringLiteral("Bootloader Baud Rate"), app.s.blbaud);
    if (rate < kMinBaud || rate > kMaxBaud) return;
    app.s.blbaud = rate;
    SystemMessage(app, QStringLiteral("BL baud: ") + QString::number(rate));
    UpdateTitle(app);
}

void ApplyTerminalBaud(App& app, int64_t rate) {
    if (rate < kMinBaud || rate > kMaxBaud) return;
    app.s.termbaud = rate;
    // termbaud keeps the new rate even when the switch fails: the next open uses it.
    if (app.s.open_port != 0) SwitchBaud(app, rate);
    SystemMessage(app, QStringLiteral("Term baud (live): ") + QString::number(app.s.termbaud));
    UpdateTitle(app);
}

void SaveTerminalBaudAsDefault(App& app) {
    app.s.termbaud_default = app.s.termbaud;
    SystemMessage(app, QStringLiteral("Term baud: ") + QString::number(app.s.termbaud) +
                           QStringLiteral(" als neuer Standard gespeichert"));
    // "Saved" means on disk: the default must not wait for a clean exit.
    ReportSettingsSave(app, SaveSettings(app));
}

}  // namespace velko
