// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/timestamps.h"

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

QString StampLines(QStringView text, LineStamps& state, const LocalTime& t) {
    const QString stamp = StampText(t);
    QString out;
    out.reserve(text.size() + stamp.size());
    for (QChar c : text) {
        const bool pair_end = c == u'\n' && state.after_cr;
        if (!state.line_open && !pair_end) {
            out += stamp;
            state.line_open = true;
        }
        out += c;
        state.after_cr = c == u'\r';
        if (c == u'\r' || c == u'\n') state.line_open = false;
    }
    return out;
}

}  // namespace velko
