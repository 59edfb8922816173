#include "terminal/hex_views.h"

#include <algorithm>

#include "app/messages.h"
#include "terminal/hex_dump.h"
#include "ui/controls.h"
#include "ui/hex_painter.h"
#include "ui/main_window.h"
#include "ui/title_bar.h"

namespace velko {

namespace {

// One view's data and the state fields that belong to it.
struct ViewRef {
    const QString& data;
    int64_t base;
    int dim;
    bool line_numbers;
    const char* empty_text;
    int64_t& top;
    int64_t& lines;
};

ViewRef View(AppState& s, HexViewKind kind) {
    switch (kind) {
        case HexViewKind::received:
            return {s.RxText, 0, 0x00, true, "", s.hexview_top, s.hexview_lines};
        case HexViewKind::flash:
            // Erased flash reads 0xFF, so that is the value to dim there.
            return {s.FlashViewText,
                    s.FlashViewBase,
                    0xFF,
                    false,
                    "Kein HEX-File geladen oder keine Daten.",
                    s.showhex_top,
                    s.showhex_lines};
        default:
            return {s.TrafficText, 0, 0x00, false, "", s.traffic_top, s.traffic_lines};
    }
}

void NoSelection(AppState& s) {
    s.sel_start = s.sel_end = -1;
}

void SetScrollBar(App& app, int64_t lines, int64_t rows, int64_t top) {
    QScrollBar* bar = app.w->scroll;
    bar->setRange(0, int(std::max<int64_t>(0, lines - rows)));
    bar->setPageStep(int(rows));
    bar->setSingleStep(1);
    bar->setValue(int(top));
}

void DrawView(App& app, HexViewKind kind) {
    if (!app.w || kind == HexViewKind::none) return;
    ViewRef v = View(app.s, kind);
    const int64_t rows = CanvasRows(app);
    const int64_t len = v.data.size();
    if (len == 0) {
        SetScrollBar(app, 0, rows, 0);
        app.w->canvas->update();
        return;
    }
    v.lines = LineCount(len);
    if (v.top > v.lines - rows) v.top = v.lines - rows;
    if (v.top < 0) v.top = 0;
    SetScrollBar(app, v.lines, rows, v.top);
    app.w->canvas->update();
}

void FollowEnd(App& app, HexViewKind kind) {
    if (!app.w) return;
    ViewRef v = View(app.s, kind);
    v.top = std::max<int64_t>(0, LineCount(v.data.size()) - CanvasRows(app));
    DrawView(app, kind);
}

// The line under a canvas point; above the first line counts as the first.
int64_t LineAt(App& app, QPoint pos) {
    const HexViewKind kind = ActiveHexView(app.s);
    const int64_t line = View(app.s, kind).top + pos.y() / kHexRowHeight;
    return std::max<int64_t>(0, line);
}

void FocusInput(App& app) {
    if (app.w) app.w->input->setFocus();
}

}  // namespace

HexViewKind ActiveHexView(const AppState& s) {
    if (s.hexview_mode == 1) return HexViewKind::received;
    if (s.showhex_mode == 1) return HexViewKind::flash;
    if (s.hexascii_mode == 1) return HexViewKind::traffic;
    return HexViewKind::none;
}

bool HexModeActive(const AppState& s) {
    return ActiveHexView(s) != HexViewKind::none;
}

int64_t CanvasRows(const App& app) {
    if (!app.w) return 0;
    // A canvas lower than one row still shows (part of) one line.
    return std::max(1, app.w->canvas->height() / kHexRowHeight);
}

void DrawTrafficView(App& app) {
    DrawView(app, HexViewKind::traffic);
}
void DrawReceivedView(App& app) {
    DrawView(app, HexViewKind::received);
}
void DrawFlashView(App& app) {
    DrawView(app, HexViewKind::flash);
}
void RedrawActiveView(App& app) {
    DrawView(app, ActiveHexView(app.s));
}
void FollowTrafficEnd(App& app) {
    FollowEnd(app, HexViewKind::traffic);
}
void FollowReceivedEnd(App& app) {
    FollowEnd(app, HexViewKind::received);
}

void ScrollActiveView(App& app, int64_t delta) {
    const HexViewKind kind = ActiveHexView(app.s);
    if (kind == HexViewKind::none) return;
    ViewRef v = View(app.s, kind);
    v.top = std::clamp<int64_t>(v.top + delta, 0, std::max<int64_t>(0, v.lines - CanvasRows(app)));
    DrawView(app, kind);
}

void GotoActiveLine(App& app, int64_t line) {
    const HexViewKind kind = ActiveHexView(app.s);
    if (kind == HexViewKind::none) return;
    ViewRef v = View(app.s, kind);
    v.top = line >= 0 ? line : std::max<int64_t>(0, v.lines - CanvasRows(app));
    DrawView(app, kind);
}

void ShowHexSurface(App& app) {
    if (!app.w) return;
    MainWindow* w = app.w;
    if (HexModeActive(app.s)) {
        w->terminal->hide();
        w->canvas->show();
        w->scroll->show();
        RedrawActiveView(app);
    } else {
        w->canvas->hide();
        w->scroll->hide();
        w->terminal->show();
    }
}

void LeaveHexModes(App& app) {
    AppState& s = app.s;
    if (s.hexview_mode != 1 && s.showhex_mode != 1) return;
    s.hexview_mode = s.showhex_mode = 0;
    NoSelection(s);
    ShowHexSurface(app);
    UpdateTitle(app);
}

QString HexAsciiButtonCaption(const AppState& s) {
    return s.hexascii_mode == 1 ? QStringLiteral("Log: HEX") : QStringLiteral("Log: ASCII");
}

void ToggleHexAscii(App& app) {
    AppState& s = app.s;
    if (s.hexascii_mode == 0) s.hexview_mode = s.showhex_mode = 0;
    s.hexascii_mode = 1 - s.hexascii_mode;
    NoSelection(s);
    ShowHexSurface(app);
    if (s.hexascii_mode == 1) FollowTrafficEnd(app);
    if (app.w) app.w->Button(kHexAsciiButton)->setText(HexAsciiButtonCaption(s));
    UpdateTitle(app);
    FocusInput(app);
}

void ToggleHexView(App& app) {
    AppState& s = app.s;
    if (s.hexview_mode == 0) {
        if (s.showhex_mode == 1) {
            s.showhex_mode = 0;
            SystemMessage(app, QStringLiteral("HEX-View: Show-HEX wurde geschlossen."));
        }
        s.hexview_mode = 1;
        NoSelection(s);
        if (app.w) {
            app.w->terminal->hide();
            app.w->canvas->show();
            app.w->scroll->show();
        }
        SystemMessage(app, QStringLiteral("HEX View ON"));
        FollowReceivedEnd(app);
    } else {
        s.hexview_mode = 0;
        NoSelection(s);
        ShowHexSurface(app);
        SystemMessage(app, QStringLiteral("HEX View OFF"));
    }
    UpdateTitle(app);
    FocusInput(app);
}

void ClearBuffers(App& app) {
    AppState& s = app.s;
    if (app.w) app.w->terminal->ClearView();
    s.RxText.clear();
    s.RxBacklog.clear();
    s.rx_backlog_bytes = 0;
    s.rx_count = s.tx_count = 0;
    s.hexview_top = s.hexview_lines = 0;
    s.TerminalText.clear();
    s.TrafficText.clear();
    s.traffic_top = s.traffic_lines = 0;
    NoSelection(s);
    LeaveHexModes(app);
    if (s.hexascii_mode == 1) DrawTrafficView(app);
}

void SelectAllLines(App& app) {
    AppState& s = app.s;
    if (!HexModeActive(s)) return;
    const int64_t lines = LineCount(ActiveViewText(s).size());
    if (lines == 0) {
        NoSelection(s);
    } else {
        s.sel_start = 0;
        s.sel_end = lines - 1;
    }
    RedrawActiveView(app);
}

void CanvasLeftDown(App& app, QPoint pos, bool shift) {
    AppState& s = app.s;
    if (!HexModeActive(s)) return;
    const int64_t line = LineAt(app, pos);
    if (!shift || s.sel_start == -1) s.sel_start = line;
    s.sel_end = line;
    s.sel_dragging = 1;
    RedrawActiveView(app);
}

void CanvasMouseMoved(App& app, QPoint pos) {
    AppState& s = app.s;
    if (s.sel_dragging != 1 || !HexModeActive(s)) return;
    const int64_t line = LineAt(app, pos);
    if (line == s.sel_end) return;
    s.sel_end = line;
    RedrawActiveView(app);
}

void CanvasLeftUp(App& app) {
    app.s.sel_dragging = 0;
}

void CanvasWheel(App& app, int notches) {
    ScrollActiveView(app, -3 * int64_t(notches));
}

void HexScrollBarMoved(App& app) {
    const HexViewKind kind = ActiveHexView(app.s);
    if (!app.w || kind == HexViewKind::none) return;
    View(app.s, kind).top = app.w->scroll->value();
    DrawView(app, kind);
}

void HexPageKey(App& app, int event) {
    if (!app.w) return;
    const int64_t page = app.w->canvas->height() / kHexRowHeight;
    switch (event) {
        case kPageUpKey:
            ScrollActiveView(app, -page);
            break;
        case kPageDownKey:
            ScrollActiveView(app, page);
            break;
        case kHomeKey:
            GotoActiveLine(app, 0);
            break;
        case kEndKey:
            GotoActiveLine(app, -1);
            break;
        default:
            break;
    }
}

void PaintActiveView(App& app, QPainter& painter) {
    const HexViewKind kind = ActiveHexView(app.s);
    if (!app.w || kind == HexViewKind::none) return;
    const ViewRef v = View(app.s, kind);
    HexPaintJob job;
    job.data = &v.data;
    job.base = v.base;
    job.dim = v.dim;
    job.line_numbers = v.line_numbers;
    job.empty_text = QString::fromUtf8(v.empty_text);
    job.top = v.top;
    job.sel_start = app.s.sel_start;
    job.sel_end = app.s.sel_end;
    job.font = app.s.hex_font;
    PaintHexView(painter, app.w->canvas->size(), job);
}

void ConnectHexViews(App& app) {
    MainWindow* w = app.w;
    if (!w) return;
    App* a = &app;
    HexCanvas* c = w->canvas;
    QObject::connect(c, &HexCanvas::painting, w, [a](QPainter& p) { PaintActiveView(*a, p); });
    QObject::connect(c, &HexCanvas::leftDown, w,
                     [a](QPoint pos, bool shift) { CanvasLeftDown(*a, pos, shift); });
    QObject::connect(c, &HexCanvas::mouseMoved, w, [a](QPoint pos) { CanvasMouseMoved(*a, pos); });
    QObject::connect(c, &HexCanvas::leftUp, w, [a](QPoint) { CanvasLeftUp(*a); });
    QObject::connect(c, &HexCanvas::wheelNotches, w, [a](int n) { CanvasWheel(*a, n); });
}

}  // namespace velko
