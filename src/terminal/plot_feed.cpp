// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/plot_feed.h"

#include <QByteArray>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "app/title.h"
#include "plot/plot_csv.h"
#include "plot/plot_model.h"
#include "plot/plot_number.h"
#include "plot/plot_painter.h"
#include "terminal/export.h"

namespace velko {

void FeedPlot(App& app, QByteArrayView bytes) {
    if (!app.plot) return;
    PlotModel& plot = *app.plot;
    const int64_t before = plot.store().end();
    const int64_t overlong = plot.overlong_lines();
    const QString message = plot.Feed(std::string_view(bytes.data(), size_t(bytes.size())));
    if (!message.isEmpty()) SystemMessage(app, message);
    if (plot.store().end() == before && plot.overlong_lines() == overlong) {
        return;
    }
    if (app.plot_redraw_on_tick) {
        app.plot_behind = true;
    } else {
        app.window->plot_changed();
    }
}

void RedrawPlotIfBehind(App& app) {
    if (!app.plot_behind) return;
    app.plot_behind = false;
    if (app.plot) app.window->plot_changed();
}

void TogglePlot(App& app) {
    if (app.plot) {
        ClosePlot(app);
        return;
    }
    app.plot = std::make_shared<PlotModel>();
    app.s.plot_mode = true;
    app.window->plot_changed();
    UpdateTitle(app);
    FeedPlot(app, app.rx_since_open.WholeLines());
    app.window->focus_input();
}

void ClosePlot(App& app) {
    if (!app.plot) return;
    app.plot_behind = false;
    app.s.plot_mode = false;
    app.window->plot_changed();
    app.plot.reset();
    UpdateTitle(app);
}

void ClearPlot(App& app) {
    app.rx_since_open.Restart();
    if (!app.plot) return;
    app.plot->Clear();
    app.window->plot_changed();
}

bool SetPlotRange(App& app, QStringView text) {
    QByteArray bytes = text.toLatin1();
    bytes.replace(',', ' ').replace(';', ' ');
    std::vector<double> numbers;
    bool all_numbers = true;
    for (const QByteArray& field : bytes.simplified().split(' ')) {
        if (field.isEmpty()) continue;
        const auto v = ParsePlotNumber(std::string_view(field.constData(), size_t(field.size())));
        if (v) {
            numbers.push_back(*v);
        } else {
            all_numbers = false;
        }
    }
    if (!all_numbers || numbers.size() != 2) {
        SystemMessage(
            app, QStringLiteral("Plot range not changed: two numbers expected, such as 0 1023"));
        ErrorBeep(app);
        return false;
    }
    app.s.plot_min = std::min(numbers[0], numbers[1]);
    app.s.plot_max = std::max(numbers[0], numbers[1]);
    return true;
}

bool AskPlotRange(App& app, double lo, double hi) {
    if (!app.p.ask) return false;
    const std::optional<QString> text =
        app.p.ask->line(QStringLiteral("Plot range"), QStringLiteral("Lowest and highest value:"),
                        PlotValueText(lo) + u' ' + PlotValueText(hi));
    return text && SetPlotRange(app, *text);
}

void SetAutomaticPlotRange(AppState& s) {
    s.plot_min = s.plot_max = 0;
}

void ExportPlotData(App& app) {
    if (!app.plot) return;
    const QString path =
        AskExportPath(app, QStringLiteral("Export plot data"), QStringLiteral("velko_plot.csv"),
                      QStringLiteral("CSV (*.csv)|*.csv|All|*.*"));
    // The plot may have been closed while the requester was open.
    if (path.isEmpty() || !app.plot) return;
    ReportExport(app, path, WriteFileAtomically(path, PlotCsv(*app.plot)),
                 QStringLiteral("Plot data saved: "));
}

}  // namespace velko
