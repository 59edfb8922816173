// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/app.h"
#include "serial/write_all.h"
#include "serial/write_queue.h"

namespace velko {

// The queue of everything that goes out to the open port, made by the first
// send. A line that falls short is reported when it ends, with the lines
// behind it; a file's piece is told as the file's, and a running sequence
// stops with it.
WriteQueue& SendQueue(App& app);
// Why a queued send ended short, as the reports say it.
QString ShortfallReason(const WriteAllResult& r);
// The port failed: unlike the user's own close, switch or reset, this beeps.
bool UnexpectedEnd(WriteAllStatus status);
// Escape: ends a running command sequence or a file going out; false when
// neither was, and Escape does what it always did.
bool StopSending(App& app);

}  // namespace velko
