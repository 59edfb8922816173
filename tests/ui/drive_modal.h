#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

#include "app/startup.h"
#include "support/test_app.h"
#include "ui/main_window.h"

// Failing comparisons of texts print the text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko {

// Plays the user inside a modal window: once the window's own loop runs, 'act'
// gets the window of type W. A window that 'act' leaves open is a failure and
// is closed, so a broken dialog cannot hang the test program; an 'act' that
// starts work for the window's own loop passes act_ends_it = false.
template <class W>
void WhenOpen(std::function<void(W*)> act, bool act_ends_it = true) {
    QTimer::singleShot(0, [act, act_ends_it] {
        QWidget* modal = QApplication::activeModalWidget();
        W* window = qobject_cast<W*>(modal);
        if (!window) {
            ADD_FAILURE() << "no modal window of the expected kind is open";
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            return;
        }
        act(window);
        if (act_ends_it && window->isVisible()) {
            ADD_FAILURE() << "the window is still open";
            window->reject();
        }
    });
}

// An App on fakes with its main window built, active and its timers running.
struct WindowApp : TestApp {
    WindowApp() {
        StartUp(app);
        app.w->activateWindow();
        QApplication::setActiveWindow(app.w);
        app.s.TerminalText.clear();
    }
    ~WindowApp() override {
        delete app.w;
        app.w = nullptr;
    }
};

}  // namespace velko
