// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plot_window.h"

#include <QCursor>
#include <QMenu>

#include "plot/plot_painter.h"
#include "terminal/export.h"
#include "terminal/plot_feed.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/find_bar.h"
#include "ui/hex_surface.h"
#include "ui/main_window.h"
#include "ui/plot_view.h"

namespace velko {

namespace {

// The fixed range the settings hold, or automatic when both ends are 0.
void ApplyRange(const AppState& s, PlotView& plot) {
    // One end may be 0: a range from 0 to 5 is fixed, and just the pair 0 and 0 means automatic.
    if (s.plot_min != 0 || s.plot_max != 0) {
        plot.setFixedRange(s.plot_min, s.plot_max);
    } else {
        plot.clearFixedRange();
    }
}

void AskFixedRange(MainWindow& w) {
    // Copied before the dialog opens, while the plot is certain to be there; the dialog starts
    // from the range last painted.
    const YRange shown = w.plot->layout().y;
    // The plot may have closed meanwhile: the range is kept for its next opening.
    if (AskPlotRange(w.app(), shown.lo, shown.hi) && w.plot) ApplyRange(w.app().s, *w.plot);
}

void SavePicture(MainWindow& w) {
    App& app = w.app();
    const QString path =
        AskExportPath(app, QStringLiteral("Save plot picture"), QStringLiteral("velko_plot.png"),
                      QStringLiteral("PNG (*.png)|*.png|All|*.*"));
    // An empty path ends this without a report. The plot is tested again because it may have
    // closed while the path was being asked for.
    if (path.isEmpty() || !w.plot) return;
    ReportExport(app, path, w.plot->savePicture(path), QStringLiteral("Picture saved: "));
}

// The menu is a child of the plot, so deleting the plot deletes it too. Its items send their event
// numbers through DispatchMenuEvent instead of acting on the plot themselves.
QMenu* PlotMenu(MainWindow& w) {
    auto* menu = new QMenu(w.plot);
    auto item = [&w, menu](int event, const char* text) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        QObject::connect(a, &QAction::triggered, &w, [&w, event] { DispatchMenuEvent(w, event); });
        return a;
    };
    item(kPlotFixedRange, "Fixed range...");
    QAction* automatic = item(kPlotAutoRange, "Automatic range");
    menu->addSeparator();
    item(kPlotSavePicture, "Save picture...");
    item(kPlotCopyPicture, "Copy picture");
    // Qt shows the part after the tab in the shortcut column; it is text and binds no key.
    item(kPlotExportKey, "Export data...\tCtrl+E");
    menu->addSeparator();
    item(kPlotClear, "Clear plot");
    // The state is read at each opening, because the range can change between two of them.
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [&w, automatic] { automatic->setEnabled(w.plot->state().fixed); });
    return menu;
}

}  // namespace

bool PlotTakesKey(bool plot_open, int event) {
    switch (event) {
        case kPlotPauseKey:
        case kPlotExportKey:
            return plot_open;
        default:
            return true;
    }
}

bool DispatchPlotEvent(MainWindow& w, int event) {
    App& app = w.app();
    // Handled before the test for a plot, since this key must also work while there is none.
    if (event == kPlotKey) {
        TogglePlot(app);
        return true;
    }
    if (!w.plot) return false;
    switch (event) {
        case kPlotPauseKey:
            w.plot->togglePause();
            return true;
        case kPlotExportKey:
            ExportPlotData(app);
            return true;
        case kPlotFixedRange:
            AskFixedRange(w);
            return true;
        case kPlotAutoRange:
            // The settings change first, because ApplyRange reads the range from them.
            SetAutomaticPlotRange(app.s);
            ApplyRange(app.s, *w.plot);
            return true;
        case kPlotSavePicture:
            SavePicture(w);
            return true;
        case kPlotCopyPicture:
            w.plot->copyPicture();
            return true;
        case kPlotClear:
            ClearPlot(app);
            return true;
        case kEscapeKey:
            ClosePlot(app);
            return true;
        case kHomeKey:
            w.plot->home();
            return true;
        case kEndKey:
            w.plot->end();
            return true;
        case kPageUpKey:
            w.plot->page(-1);
            return true;
        case kPageDownKey:
            w.plot->page(1);
            return true;
        case kFindKey:
            ClosePlot(app);
            return false;  // the find bar searches TerminalView
        default:
            return false;
    }
}

void PlotBeforeControl(MainWindow& w, int control) {
    if (control == kHexAsciiButton || control == kHexViewButton || control == kShowHexButton) {
        ClosePlot(w.app());
    }
}

void ShowPlot(MainWindow& w) {
    App& app = w.app();
    // Both are needed: the view is built on the model that app.plot owns.
    const bool open = app.s.plot_mode && app.plot;
    if (open && !w.plot) {
        if (w.find_bar->isVisible()) CloseFindBar(w);
        w.plot = new PlotView(app.plot.get(), &w);
        // With 0 points set, the view keeps the span its state starts with.
        if (app.s.plot_points > 0) w.plot->state().span = app.s.plot_points;
        ApplyRange(app.s, *w.plot);
        QMenu* menu = PlotMenu(w);
        // popup() returns at once, unlike exec(). The pixel up and left puts the pointer inside
        // the menu's corner.
        QObject::connect(w.plot, &QWidget::customContextMenuRequested, menu,
                         [menu] { menu->popup(QCursor::pos() - QPoint(1, 1)); });
        PlacePlot(w);
        w.terminal->hide();
        w.canvas->hide();
        w.scroll->hide();
        w.plot->show();
        w.plot->raise();
        return;
    }
    if (!open && w.plot) {
        // The popup menu goes with its parent here. The pointer must be cleared, since the other
        // functions take a non-null w.plot for an open plot.
        delete w.plot;
        w.plot = nullptr;
        ShowHexViews(w);
        return;
    }
    // The plot was open and stays open, so the call means that its data changed.
    if (w.plot) w.plot->dataChanged();
}

void PlacePlot(MainWindow& w) {
    // The united rectangle spans both widgets: a terminal 400 pixels wide with a canvas of 200
    // beside it gives the plot 600.
    if (w.plot) w.plot->setGeometry(w.terminal->geometry().united(w.canvas->geometry()));
}

}  // namespace velko
