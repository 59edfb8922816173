// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/timestamps.h"

#include <algorithm>

namespace velko {

namespace {
QString TwoDigits(int v) {
    return QString::number(v).rightJustified(2, u'0');
}
}  // namespace

QString StampText(const LocalTime& t) {
    return TwoDigits(t.hour) + u':' + TwoDigits(t.minute) + u':' + TwoDigits(t.second) + u'.' +
           QString::number(t.millisecond).rightJustified(3, u'0') + u' ';
}

namespace {
// 'stamped' receives the position in 'text' of every stamp put in.
QString Stamp(QStringView text, LineStamps& state, const QString& stamp,
              std::vector<qsizetype>* stamped) {
    QString out;
    out.reserve(text.size() + stamp.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool pair_end = c == u'\n' && state.after_cr;
        if (!state.line_open && !pair_end) {
            out += stamp;
            state.line_open = true;
            if (stamped) stamped->push_back(i);
        }
        out += c;
        state.after_cr = c == u'\r';
        if (c == u'\r' || c == u'\n') state.line_open = false;
    }
    return out;
}
}  // namespace

QString StampLines(QStringView text, LineStamps& state, const LocalTime& t) {
    return Stamp(text, state, StampText(t), nullptr);
}

QString StampLines(QStringView text, LineStamps& state, const LocalTime& t,
                   std::vector<TextRun>& styled) {
    const QString stamp = StampText(t);
    std::vector<qsizetype> at;
    QString out = Stamp(text, state, stamp, &at);
    if (styled.empty() || at.empty()) return out;
    // A run that a stamp falls inside is split around it.
    std::vector<TextRun> moved;
    moved.reserve(styled.size() + at.size());
    size_t before = 0;  // stamps at or before the piece's start
    for (const TextRun& r : styled) {
        int64_t s = r.start;
        while (s < r.end()) {
            while (before < at.size() && at[before] <= s) ++before;
            const int64_t e = before < at.size() ? std::min<int64_t>(at[before], r.end()) : r.end();
            const int64_t shift = int64_t(before) * stamp.size();
            moved.push_back(TextRun{s + shift, e - s, r.kind, r.style});
            s = e;
        }
    }
    styled = std::move(moved);
    return out;
}

}  // namespace velko
