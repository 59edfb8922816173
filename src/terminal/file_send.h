// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "app/app.h"
#include "serial/write_all.h"
#include "serial/write_queue.h"

namespace velko {

// A file going out to the port as it is, piece by piece through the send
// queue: the file is read as the pace allows, so only a piece of it is held
// at a time, however large it is.
struct FileSend {
    FileSend() = default;
    ~FileSend();
    FileSend(const FileSend&) = delete;
    FileSend& operator=(const FileSend&) = delete;

    int fd = -1;
    QString name;  // the file's name, for the messages
    int64_t total = 0;
    int64_t read = 0;    // bytes read from the file
    int64_t pushed = 0;  // bytes handed to the queue
    QByteArray ahead;    // read and not yet handed over
    int64_t start_ms = 0;
    bool by_lines = false;     // a pause after each line (sendlinedelay)
    bool line_queued = false;  // the piece in the queue ends a line
    int64_t hold_until_ms = -1;
    // The pace counts from here: the start, or the end of the last pause.
    int64_t pace_from_ms = 0;
    int64_t pace_from_bytes = 0;
};

// The Send button's popup, "Send file...": asks for a file, then sends it.
void SendFileAsked(App& app);
// Starts sending the file at 'path'; what prevents it is reported.
void StartFileSend(App& app, const QString& path);
// The poll tick: hands the queue the next piece the pace allows, tells the
// progress and the end.
void ServiceFileSend(App& app);
bool FileSendRunning(const App& app);
// Escape: the file stops where it is, its piece in the queue with it; false
// when no file was going out.
bool StopFileSend(App& app);
// The send queue's news: the file's piece fell short ('s' has it as its head),
// or the queue was dropped (a close, a switch, a reset) with or without it.
void FileSendCutShort(App& app, const WriteQueue::Shortfall& s);
void FileSendDropped(App& app, WriteAllStatus why);

}  // namespace velko
