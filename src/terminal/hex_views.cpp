// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/hex_views.h"

#include <algorithm>
#include <type_traits>

#include "app/capped_text.h"
#include "app/messages.h"
#include "app/terminal_text.h"
#include "app/title.h"
#include "terminal/hex_dump.h"
#include "terminal/plot_feed.h"

namespace velko {

namespace {

constexpr qsizetype kTrafficCap = 200000;
constexpr qsizetype kTrafficKeep = 150000;

// One view's data and the state fields that belong to it, of a state that
// may change ('State' is AppState) or is only looked at (const AppState).
template <class State>
struct ViewRefOf {
    using Field = std::conditional_t<std::is_const_v<State>, const int64_t&, int64_t&>;
    const QString& data;
    int64_t base;
    int dim;
    bool line_numbers;
    const char* empty_text;
    Field top;
    Field lines;
};
using ViewRef = ViewRefOf<AppState>;

template <class State>
ViewRefOf<State> ViewOf(State& s, HexViewKind kind) {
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

// Whole rows of the canvas, at least one.
int64_t CanvasRows(const App& app) {
    // A canvas lower than one row still shows (part of) one line.
    return std::max<int64_t>(1, app.hex_rows);
}

void ShowScroll(App& app, int64_t lines, int64_t rows, int64_t top) {
    app.hex_scroll = {lines, rows, top};
    app.window->hex_view_changed();
}

void DrawView(App& app, HexViewKind kind) {
    if (kind == HexViewKind::none) return;
    ViewRef v = ViewOf(app.s, kind);
    const int64_t rows = CanvasRows(app);
    const int64_t len = v.data.size();
    if (len == 0) {
        ShowScroll(app, 0, rows, 0);
        return;
    }
    v.lines = LineCount(len);
    if (v.top > v.lines - rows) v.top = v.lines - rows;
    if (v.top < 0) v.top = 0;
    ShowScroll(app, v.lines, rows, v.top);
}

void FollowEnd(App& app, HexViewKind kind) {
    ViewRef v = ViewOf(app.s, kind);
    v.top = std::max<int64_t>(0, LineCount(v.data.size()) - CanvasRows(app));
    DrawView(app, kind);
}

// The line in a canvas row; above the first line counts as the first.
int64_t LineAt(App& app, int64_t row) {
    const HexViewKind kind = ActiveHexView(app.s);
    const int64_t line = ViewOf(app.s, kind).top + row;
    return std::max<int64_t>(0, line);
}

void RedrawActiveView(App& app) {
    DrawView(app, ActiveHexView(app.s));
}

void ScrollActiveView(App& app, int64_t delta) {
    const HexViewKind kind = ActiveHexView(app.s);
    if (kind == HexViewKind::none) return;
    ViewRef v = ViewOf(app.s, kind);
    v.top = std::clamp<int64_t>(v.top + delta, 0, std::max<int64_t>(0, v.lines - CanvasRows(app)));
    DrawView(app, kind);
}

// line >= 0 puts it at the top; a negative line shows the last page.
void GotoActiveLine(App& app, int64_t line) {
    const HexViewKind kind = ActiveHexView(app.s);
    if (kind == HexViewKind::none) return;
    ViewRef v = ViewOf(app.s, kind);
    v.top = line >= 0 ? line : std::max<int64_t>(0, v.lines - CanvasRows(app));
    DrawView(app, kind);
}

}  // namespace

HexViewKind ActiveHexView(const AppState& s) {
    if (s.hexview_mode) return HexViewKind::received;
    if (s.showhex_mode) return HexViewKind::flash;
    if (s.hexascii_mode) return HexViewKind::traffic;
    return HexViewKind::none;
}

bool HexModeActive(const AppState& s) {
    return ActiveHexView(s) != HexViewKind::none;
}

void HexCanvasResized(App& app, int64_t rows) {
    app.hex_rows = rows;
    if (HexModeActive(app.s)) RedrawActiveView(app);
}

void DrawFlashView(App& app) {
    DrawView(app, HexViewKind::flash);
}
void FollowReceivedEnd(App& app) {
    FollowEnd(app, HexViewKind::received);
}

void AppendTraffic(App& app, const QString& raw) {
    AppendCapped(app.s.TrafficText, raw, kTrafficCap, kTrafficKeep);
    if (ActiveHexView(app.s) == HexViewKind::traffic) FollowEnd(app, HexViewKind::traffic);
}

void ShowHexSurface(App& app) {
    if (HexModeActive(app.s)) {
        RedrawActiveView(app);
    } else {
        app.window->hex_view_changed();
    }
}

void LeaveHexModes(App& app) {
    AppState& s = app.s;
    if (!s.hexview_mode && !s.showhex_mode) return;
    s.hexview_mode = s.showhex_mode = false;
    NoSelection(s);
    ShowHexSurface(app);
    UpdateTitle(app);
}

QString HexAsciiButtonCaption(const AppState& s) {
    return s.hexascii_mode ? QStringLiteral("Log: HEX") : QStringLiteral("Log: ASCII");
}

void ToggleHexAscii(App& app) {
    AppState& s = app.s;
    if (!s.hexascii_mode) s.hexview_mode = s.showhex_mode = false;
    s.hexascii_mode = !s.hexascii_mode;
    NoSelection(s);
    ShowHexSurface(app);
    if (s.hexascii_mode) FollowEnd(app, HexViewKind::traffic);
    UpdateTitle(app);
    app.window->focus_input();
}

void ToggleHexView(App& app) {
    AppState& s = app.s;
    if (!s.hexview_mode) {
        if (s.showhex_mode) {
            s.showhex_mode = false;
            SystemMessage(app, QStringLiteral("HEX-View: Show-HEX wurde geschlossen."));
        }
        s.hexview_mode = true;
        NoSelection(s);
        SystemMessage(app, QStringLiteral("HEX View ON"));
        FollowReceivedEnd(app);
    } else {
        s.hexview_mode = false;
        NoSelection(s);
        ShowHexSurface(app);
        SystemMessage(app, QStringLiteral("HEX View OFF"));
    }
    UpdateTitle(app);
    app.window->focus_input();
}

void ClearBuffers(App& app) {
    AppState& s = app.s;
    s.RxText.clear();
    s.RxBacklog.clear();
    s.rx_backlog_bytes = 0;
    s.rx_count = s.tx_count = 0;
    s.hexview_top = s.hexview_lines = 0;
    s.TrafficText.clear();
    s.traffic_top = s.traffic_lines = 0;
    ClearTerminalText(app);
    ClearPlot(app);
    NoSelection(s);
    LeaveHexModes(app);
    if (s.hexascii_mode) DrawView(app, HexViewKind::traffic);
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

void CanvasLeftDown(App& app, int64_t row, bool shift) {
    AppState& s = app.s;
    if (!HexModeActive(s)) return;
    const int64_t line = LineAt(app, row);
    if (!shift || s.sel_start == -1) s.sel_start = line;
    s.sel_end = line;
    s.sel_dragging = true;
    RedrawActiveView(app);
}

void CanvasMouseMoved(App& app, int64_t row) {
    AppState& s = app.s;
    if (!s.sel_dragging || !HexModeActive(s)) return;
    const int64_t line = LineAt(app, row);
    if (line == s.sel_end) return;
    s.sel_end = line;
    RedrawActiveView(app);
}

void CanvasLeftUp(AppState& s) {
    s.sel_dragging = false;
}

void CanvasWheel(App& app, int notches) {
    ScrollActiveView(app, -3 * int64_t(notches));
}

void HexScrollBarMoved(App& app, int64_t top) {
    const HexViewKind kind = ActiveHexView(app.s);
    if (kind == HexViewKind::none) return;
    ViewOf(app.s, kind).top = top;
    DrawView(app, kind);
}

void HexPageKey(App& app, HexKey key) {
    const int64_t page = app.hex_rows;
    switch (key) {
        case HexKey::page_up:
            ScrollActiveView(app, -page);
            break;
        case HexKey::page_down:
            ScrollActiveView(app, page);
            break;
        case HexKey::home:
            GotoActiveLine(app, 0);
            break;
        case HexKey::end:
            GotoActiveLine(app, -1);
            break;
    }
}

HexViewLook ActiveViewLook(const AppState& s) {
    const HexViewKind kind = ActiveHexView(s);
    if (kind == HexViewKind::none) return {};
    const ViewRefOf<const AppState> v = ViewOf(s, kind);
    return {&v.data, v.base, v.dim, v.line_numbers, QString::fromUtf8(v.empty_text), v.top};
}

}  // namespace velko
