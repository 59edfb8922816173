// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "app/app.h"

// What the parts of the flash procedure share: messages the window shows
// while the procedure holds the event loop.
namespace velko::flash_steps {

// A progress line in a page loop every this many pages.
constexpr int64_t kProgressEveryPages = 8;
// A paint of the window with a new line costs a few milliseconds that the
// board does not wait for, so in a page loop the window is brought up to
// date four times a second, not at every progress line (seven a second).
constexpr int64_t kProgressPaintMs = 250;

int64_t Now(App& app);
// While the procedure holds the loop and the timers, this lets the view show
// what was written so far without taking any input. Before the timers are
// held it returns to the loop at once, which paints anyway.
void Repaint(App& app);
// A system message, shown at once.
void Say(App& app, const QString& text);
// A system message with 'beeps' error beeps, shown at once.
void Fail(App& app, const QString& text, int beeps = 1);
// Tells the view how far a page loop that began at 'started_ms' is; the
// window paints it in the next wait for the board.
void Progress(App& app, int64_t done, int64_t total, int64_t page_bytes, int64_t started_ms);

}  // namespace velko::flash_steps
