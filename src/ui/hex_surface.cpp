// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/hex_surface.h"

#include <QPainter>

#include <algorithm>

#include "terminal/hex_views.h"
#include "ui/hex_painter.h"
#include "ui/main_window.h"

namespace velko {

namespace {

// Canvas pixels to rows as the painter lays them out: a point above the top
// counts from the top towards the first line.
int64_t RowAt(QPoint pos) {
    return pos.y() / kHexRowHeight;
}

void PaintActiveView(const MainWindow& w, QPainter& painter, QSize size) {
    const AppState& s = w.app().s;
    const HexViewLook look = ActiveViewLook(s);
    if (!look.data) return;
    HexPaintJob job;
    static_cast<HexViewLook&>(job) = look;
    job.sel_start = s.sel_start;
    job.sel_end = s.sel_end;
    job.font = w.hex_font;
    PaintHexView(painter, size, job);
}

}  // namespace

void ConnectHexCanvas(MainWindow& w) {
    App* a = &w.app();
    HexCanvas* c = w.canvas;
    QObject::connect(c, &HexCanvas::painting, &w,
                     [&w, c](QPainter& p) { PaintActiveView(w, p, c->size()); });
    QObject::connect(c, &HexCanvas::leftDown, &w,
                     [a](QPoint pos, bool shift) { CanvasLeftDown(*a, RowAt(pos), shift); });
    QObject::connect(c, &HexCanvas::mouseMoved, &w,
                     [a](QPoint pos) { CanvasMouseMoved(*a, RowAt(pos)); });
    QObject::connect(c, &HexCanvas::leftUp, &w, [a](QPoint) { CanvasLeftUp(a->s); });
    QObject::connect(c, &HexCanvas::wheelNotches, &w, [a](int n) { CanvasWheel(*a, n); });
}

void ShowHexViews(MainWindow& w) {
    const App& app = w.app();
    if (w.plot) {  // the plot has the place; the position is taken up when it closes
        w.terminal->hide();
        w.canvas->hide();
        w.scroll->hide();
        return;
    }
    if (!HexModeActive(app.s)) {
        w.canvas->hide();
        w.scroll->hide();
        w.terminal->show();
        return;
    }
    w.terminal->hide();
    w.canvas->show();
    w.scroll->show();
    const App::HexScroll& at = app.hex_scroll;
    w.scroll->setRange(0, int(std::max<int64_t>(0, at.lines - at.rows)));
    w.scroll->setPageStep(int(at.rows));
    w.scroll->setSingleStep(1);
    w.scroll->setValue(int(at.top));
    w.canvas->update();
}

}  // namespace velko
