// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QObject>

namespace velko {

// More characters than this and the caret of the line edit stands still.
constexpr int kBlinkingCaretChars = 4096;

// A blinking caret repaints its line edit twice a second, and the line edit
// lays out and draws all of its text for every paint: a pasted or recalled
// line of a megabyte costs half a core while nothing happens. So while 'edit'
// has the focus and holds a long text its caret stays on without blinking. The
// toolkit's blink time is the application's, not the control's: it is held at
// 0 only meanwhile and given back when the text is short again, the focus
// leaves or this goes.
class SteadyCaret : public QObject {
public:
    explicit SteadyCaret(QLineEdit* edit);
    ~SteadyCaret() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Hold(bool hold);
    QLineEdit* edit_;
    int saved_flash_ms_ = -1;  // the blink time to give back; -1 while not held
};

}  // namespace velko
