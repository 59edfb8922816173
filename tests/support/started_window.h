// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <functional>

#include "support/test_app.h"
#include "ui/main_window.h"
#include "ui/window_asker.h"
#include "ui/windowed.h"

namespace velko {

// The window's answers to the core's questions, but file names from a
// script: the mode, range and rate questions open the real dialogs. A test
// of the real requesters puts a WindowAsker of its own in app.p.ask.
class DialogsWithScriptedFiles : public Asker {
public:
    DialogsWithScriptedFiles(MainWindow& w, ScriptedAsker& files) : dialogs_(w), files_(files) {}
    QString open_file(const QString& title, const QString& def, const QString& pat) override {
        return files_.open_file(title, def, pat);
    }
    QString save_file(const QString& title, const QString& def, const QString& pat) override {
        return files_.save_file(title, def, pat);
    }
    std::optional<QString> line(const QString& title, const QString& prompt,
                                const QString& text) override {
        return dialogs_.line(title, prompt, text);
    }
    int64_t rate(const QString& title, int64_t rate) override { return dialogs_.rate(title, rate); }

private:
    WindowAsker dialogs_;
    ScriptedAsker& files_;
};

// The program on fakes with its main window as the view, started as the
// program starts it (StartUp: files read, window placed and shown, timers
// running) and made the active window. 'prepare' runs first, on the fresh
// state and in the test's folder, for a settings file or a field to start with.
struct StartedWindow : TestApp {
    MainWindow window{app};
    DialogsWithScriptedFiles window_ask{window, ask};

    explicit StartedWindow(const std::function<void(StartedWindow&)>& prepare = {}) {
        app.p.ask = &window_ask;
        if (prepare) prepare(*this);
        app.show_with(window, window);
        StartUp(window);
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
    ~StartedWindow() override {
        app.timers.stop();
        app.show_with(view, view);  // the window goes first
    }
};

}  // namespace velko
