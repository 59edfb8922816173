// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_csv.h"

#include <charconv>
#include <cmath>
#include <string>

namespace velko {

namespace {

// A name never holds a separator, so only a quote needs quoting.
void AppendName(const QString& name, std::string& out) {
    const QByteArray utf8 = name.toUtf8();
    if (!utf8.contains('"')) {
        out.append(utf8.constData(), size_t(utf8.size()));
        return;
    }
    out.push_back('"');
    for (const char c : utf8) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

}  // namespace

QByteArray PlotCsv(const PlotModel& model) {
    const SampleStore& store = model.store();
    std::string out = "sample";
    for (const QString& name : model.names()) {
        out.push_back(',');
        AppendName(name, out);
    }
    out += "\r\n";
    out.reserve(out.size() +
                size_t(store.end() - store.first()) * size_t(8 + 10 * store.series_count()));
    for (int64_t i = store.first(); i < store.end(); ++i) {
        char num[24];
        out.append(num, std::to_chars(num, num + sizeof num, i).ptr);
        for (int s = 0; s < store.series_count(); ++s) {
            out.push_back(',');
            const double v = store.At(s, i);
            if (!std::isnan(v)) model.texts().AppendText(s, i, v, out);
        }
        out += "\r\n";
    }
    return QByteArray(out.data(), qsizetype(out.size()));
}

}  // namespace velko
