// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <functional>

#include "support/test_app.h"
#include "ui/main_window.h"
#include "ui/windowed.h"

namespace velko {

// The program on fakes with its main window as the view, started as the
// program starts it (StartUp: files read, window placed and shown, timers
// running) and made the active window. 'prepare' runs first, on the fresh
// state and in the test's folder, for a settings file or a field to start with.
struct StartedWindow : TestApp {
    MainWindow window{app};

    explicit StartedWindow(const std::function<void(StartedWindow&)>& prepare = {}) {
        if (prepare) prepare(*this);
        app.show_with(window, window);
        StartUp(app, window);
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
    ~StartedWindow() override {
        app.timers.stop();
        app.show_with(view, view);  // the window goes first
    }
};

}  // namespace velko
