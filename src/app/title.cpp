// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/title.h"

#include "app/time_format.h"

#include <algorithm>

namespace velko {

namespace {

// The release's stage and build tag; the number before it is the project's version.
constexpr char kVersionSuffix[] = "beta 9e60";

// The file-name part of a path written with either kind of separator.
QString FileNamePart(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

}  // namespace

QString VersionName() {
    return QStringLiteral("Velko V") + QLatin1String(VELKO_VERSION) + QLatin1String(kVersionSuffix);
}

QString TitleText(const AppState& s) {
    QString t = VersionName();
    t += QStringLiteral(" | COM") + QString::number(s.com);
    t += QStringLiteral(" | BL:") + QString::number(s.blbaud);
    t += QStringLiteral(" | T:") + QString::number(s.termbaud);
    if (!s.hexfile.isEmpty()) t += QStringLiteral(" | ") + FileNamePart(s.hexfile);
    t += s.open_port != 0 ? QStringLiteral(" [OPEN]   ") : QStringLiteral(" [CLOSED]");
    if (s.log_active) t += QStringLiteral(" [LOG ON]");
    if (s.hexview_mode) t += QStringLiteral(" [HEX-VIEW]");
    if (s.showhex_mode) t += QStringLiteral(" [SHOW-HEX]");
    if (s.plot_mode) t += QStringLiteral(" [PLOT]");
    if (!s.desktop_folder.isEmpty()) t += QStringLiteral(" - ") + s.desktop_folder;
    return t;
}

void UpdateTitle(App& app) {
    app.window->state_changed();
}

void UpdateStatusLine(App& app) {
    app.window->status_line(StatusLineText(app.s, app.p.clock->local_now(), app.status_note));
}

QString StatusLineText(const AppState& s, const LocalTime& now, const QString& note) {
    QString t = FormatTime(u"%hh:%ii:%ss", now);
    t += QStringLiteral("  COM") + QString::number(s.com);
    t += s.open_port != 0 ? QStringLiteral(" OPEN  ") : QStringLiteral(" CLOSED  ");
    t += QStringLiteral("RX:") + QString::number(s.rx_count);
    t += QStringLiteral("  TX:") + QString::number(s.tx_count);
    t += QStringLiteral("  ");
    if (!note.isEmpty()) t += note + QStringLiteral("  ");
    if (s.log_active) t += QStringLiteral("LOG:ON  ") + s.logfile;
    return t;
}

}  // namespace velko
