// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/history_file.h"

#include <algorithm>
#include <utility>

#include "app/unread_files.h"

namespace velko {

namespace {
// A hundred lines of a megabyte each is far beyond any real history; the cap
// keeps a stray huge file from filling memory at start-up.
constexpr qint64 kMaxHistoryFileBytes = qint64{64} * 1024 * 1024;
}  // namespace

QStringList ParseHistoryText(QByteArrayView bytes) {
    QStringList entries;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        // Byte-order marks that an editor put at a line's start are not part of
        // the entry; a line of nothing else is as empty as a blank one.
        QString entry = QString::fromUtf8(bytes.sliced(start, end - start));
        qsizetype marks = 0;
        while (marks < entry.size() && entry[marks] == QChar::ByteOrderMark) ++marks;
        entry.remove(0, marks);
        if (!entry.isEmpty()) entries.append(std::move(entry));
        start = end + 1;
    }
    return entries;
}

QByteArray HistoryFileText(const QStringList& entries) {
    QByteArray out;
    for (QString entry : entries) {
        // An entry with a line break (pasted, not typed) would come back as
        // two entries; a blank keeps it one line.
        entry.replace(u'\r', u' ').replace(u'\n', u' ');
        out += entry.toUtf8();
        out += "\r\n";
    }
    return out;
}

QStringList ReadCommandHistory(const QString& path, FileRead* found) {
    *found = ReadFileChecked(path, kMaxHistoryFileBytes);
    if (found->status != ReadStatus::read) return {};
    const QByteArray& bytes = found->bytes;
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);  // left by some editors
    if (bytes.size() == kMaxHistoryFileBytes) {
        // Cut at the cap: the last line is a fragment.
        const qsizetype last_end = std::max(text.lastIndexOf('\n'), text.lastIndexOf('\r'));
        text = text.first(std::max<qsizetype>(last_end, 0));
    }
    return ParseHistoryText(text);
}

FileResult WriteCommandHistory(const QString& path, const QStringList& entries) {
    return WriteFileAtomically(path, HistoryFileText(entries));
}

void LoadCommandHistory(App& app) {
    FileRead found;
    app.s.CommandHistory = ReadCommandHistory(kHistoryFileName, &found);
    NoteFileRead(app, kHistoryFileName, found);
}

void SaveCommandHistory(App& app) {
    // A failed save goes untold; the old file stays intact, and so does one left alone.
    if (!app.unread_files.may_save(kHistoryFileName)) return;
    static_cast<void>(WriteCommandHistory(kHistoryFileName, app.s.CommandHistory));
}

}  // namespace velko
