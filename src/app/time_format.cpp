// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/time_format.h"

#include <array>

namespace velko {

namespace {

struct Field {
    QStringView code;  // without the leading '%'
    int LocalTime::*part;
    int width;
};

const std::array<Field, 6> kFields{{
    {u"yyyy", &LocalTime::year, 4},
    {u"mm", &LocalTime::month, 2},
    {u"dd", &LocalTime::day, 2},
    {u"hh", &LocalTime::hour, 2},
    {u"ii", &LocalTime::minute, 2},
    {u"ss", &LocalTime::second, 2},
}};

}  // namespace

QString FormatTime(QStringView mask, const LocalTime& t) {
    QString out;
    out.reserve(mask.size() + 8);
    qsizetype i = 0;
    while (i < mask.size()) {
        const Field* hit = nullptr;
        if (mask[i] == u'%') {
            for (const Field& f : kFields) {
                if (mask.sliced(i + 1).startsWith(f.code)) {
                    hit = &f;
                    break;
                }
            }
        }
        if (!hit) {
            out += mask[i++];
            continue;
        }
        out += QStringLiteral("%1").arg(t.*(hit->part), hit->width, 10, QChar(u'0'));
        i += 1 + hit->code.size();
    }
    return out;
}

}  // namespace velko
