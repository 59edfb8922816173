// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_steps.h"

#include "app/messages.h"

namespace velko::flash_steps {

int64_t Now(App& app) {
    return app.p.clock ? app.p.clock->now_ms() : 0;
}

void Repaint(App& app) {
    if (!app.timers.running()) app.window->paint_now();
}

void Say(App& app, const QString& text) {
    SystemMessage(app, text);
    Repaint(app);
}

void Fail(App& app, const QString& text, int beeps) {
    SystemMessage(app, text);
    for (int i = 0; i < beeps; ++i) ErrorBeep(app);
    Repaint(app);
}

void Progress(App& app, int64_t done, int64_t total, int64_t page_bytes, int64_t started_ms) {
    app.view->flash_progress(done, total, page_bytes, Now(app) - started_ms);
}

}  // namespace velko::flash_steps
