// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/title.h"
#include "flash/upload_progress.h"
#include "log/log_file.h"
#include "serial/connection.h"
#include "terminal/hex_views.h"

namespace velko {

// The view of a run without a window: records every call in order, and what a
// window would have shown at that moment (the title and captions at each
// state_changed, the terminal text at each terminal_changed), so a test sees
// both that the view was told and what it was told last.
class RecordingView : public View, public WindowView {
public:
    explicit RecordingView(const App& app) : app_(app) {}

    void terminal_changed() override {
        calls.emplace_back("terminal");
        terminal = app_.s.TerminalText;
    }
    void state_changed() override {
        calls.emplace_back("state");
        title = TitleText(app_.s);
        com_button = ComButtonCaption(app_);
        log_button = LogButtonCaption(app_.s);
    }
    void hex_view_changed() override {
        calls.emplace_back("hex");
        hex_shown = HexModeActive(app_.s);
    }
    void plot_changed() override {
        calls.emplace_back("plot");
        plot_shown = app_.s.plot_mode;
    }
    void port_list_changed() override {
        calls.emplace_back("ports");
        ports = app_.port_list.entries;
        port_selected = ports.value(app_.port_list.selected);
    }
    void reset_pulse(bool on) override { calls.emplace_back(on ? "reset on" : "reset off"); }
    void status_line(const QString& text) override {
        calls.emplace_back("status");
        status = text;
    }
    void paint_now() override { calls.emplace_back("paint"); }
    void focus_input() override { calls.emplace_back("focus"); }
    void flash_progress(int64_t done, int64_t total, int64_t page_bytes,
                        int64_t elapsed_ms) override {
        calls.emplace_back("progress");
        progress.push_back(MeasureProgress(done, total, page_bytes, elapsed_ms));
    }
    void flash_progress_over() override { calls.emplace_back("progress over"); }
    void send_progress(int64_t done, int64_t total, int64_t elapsed_ms) override {
        calls.emplace_back("send progress");
        sent.push_back(MeasureProgress(done, total, 1, elapsed_ms));
    }
    void send_progress_over() override { calls.emplace_back("send progress over"); }

    int count(std::string_view call) const {
        return int(std::count(calls.begin(), calls.end(), call));
    }
    // The COM button and the title, as last shown, say the port is open.
    bool ShowsOpen() const { return com_button.endsWith(": Close") && title.contains("[OPEN]"); }
    // The COM button and the title, as last shown, agree with the port's state.
    bool ShowsPortState() const {
        return ShowsOpen() == (app_.s.open_port != 0) &&
               com_button.endsWith(app_.s.open_port != 0 ? ": Close" : ": Open") &&
               title.contains(app_.s.open_port != 0 ? "[OPEN]" : "[CLOSED]");
    }

    std::vector<std::string> calls;
    QString terminal, title, com_button, log_button, status, port_selected;
    QStringList ports;
    bool hex_shown = false;
    bool plot_shown = false;
    std::vector<UploadProgress> progress;  // every flash_progress, in order
    std::vector<UploadProgress> sent;      // every send_progress, in bytes, in order

private:
    const App& app_;
};

// An App whose view is a recording one: for tests that need no seams besides
// the ones they set.
struct RecordedApp : App {
    RecordingView recorded{*this};
    RecordedApp() { show_with(recorded, recorded); }
};

}  // namespace velko
