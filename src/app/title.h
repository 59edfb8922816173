#pragma once

#include <QString>

#include "app/app_state.h"
#include "platform/clock.h"

namespace velko {

// The main window's title: version, port, both rates, the HEX file's name and
// the states of port, log and hex modes.
QString TitleText(const AppState& s);

// The status line: time, port and its state, byte counters and an active log.
QString StatusLineText(const AppState& s, const LocalTime& now);

}  // namespace velko
