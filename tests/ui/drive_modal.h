// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

#include "support/started_window.h"

// Failing comparisons of texts print the text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko {

// What WhenOpen arranged. The window must have opened by the time this ends
// (the test's scope): a window that never opens is a failure, not a silent pass.
class [[nodiscard]] ModalPlay {
public:
    ModalPlay(const char* kind) : kind_(kind), scope_(std::make_unique<QObject>()) {}
    ModalPlay(ModalPlay&&) = default;
    ModalPlay& operator=(ModalPlay&&) = default;
    ~ModalPlay() {
        if (scope_ && !*opened_) ADD_FAILURE() << "no " << kind_ << " ever opened";
    }
    QObject* scope() const { return scope_.get(); }
    std::shared_ptr<bool> opened() const { return opened_; }

private:
    const char* kind_;
    std::shared_ptr<bool> opened_ = std::make_shared<bool>(false);
    std::unique_ptr<QObject> scope_;  // the pending callback dies with it
};

// Plays the user inside a modal window: once the window's own loop runs, 'act'
// gets the window of type W. A window that 'act' leaves open is a failure and
// is closed, so a broken dialog cannot hang the test program; an 'act' that
// starts work for the window's own loop passes act_ends_it = false. Keep the
// result until the code that opens the window has returned.
template <class W>
ModalPlay WhenOpen(std::function<void(W*)> act, bool act_ends_it = true) {
    ModalPlay play(W::staticMetaObject.className());
    QTimer::singleShot(0, play.scope(), [act, act_ends_it, opened = play.opened()] {
        QWidget* modal = QApplication::activeModalWidget();
        W* window = qobject_cast<W*>(modal);
        if (!window) {
            ADD_FAILURE() << "no modal window of the expected kind is open";
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            return;
        }
        *opened = true;
        act(window);
        if (act_ends_it && window->isVisible()) {
            ADD_FAILURE() << "the window is still open";
            window->reject();
        }
    });
    return play;
}

// The started window with its start-up messages cleared.
struct WindowApp : StartedWindow {
    WindowApp() { app.s.TerminalText.clear(); }
};

}  // namespace velko
