// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/app.h"
#include "app/app_state.h"
#include "platform/clock.h"

namespace velko {

// "Velko V0.7beta 9e60": the program's name and version, as the title and
// --version show it.
QString VersionName();

// The main window's title: version, port, both rates, the HEX file's name and
// the states of port, log and hex modes.
QString TitleText(const AppState& s);

// The status line: time, port and its state, byte counters, 'note' (what a
// running command sequence shows) and an active log.
QString StatusLineText(const AppState& s, const LocalTime& now, const QString& note = {});

// Every change of what the title or a button caption shows ends here: the
// view shows the state anew.
void UpdateTitle(App& app);
// The status line for the clock's present time, with App::status_note; the
// status timer calls it, and a command sequence at each of its steps.
void UpdateStatusLine(App& app);

}  // namespace velko
