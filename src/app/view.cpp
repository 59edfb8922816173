// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view.h"

namespace velko {

namespace {

class Windowless final : public WindowView {
public:
    void state_changed() override {}
    void hex_view_changed() override {}
    void plot_changed() override {}
    void port_list_changed() override {}
    void reset_pulse(bool) override {}
    void status_line(const QString&) override {}
    void paint_now() override {}
    void focus_input() override {}
    void send_progress(int64_t, int64_t, int64_t) override {}
    void send_progress_over() override {}
};

}  // namespace

WindowView& NoWindow() {
    static Windowless none;
    return none;
}

}  // namespace velko
