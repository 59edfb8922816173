// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include "app/terminal_text.h"
#include "support/started_window.h"
#include "ui/main_window.h"
#include "ui/terminal_view.h"

namespace velko {

// Line n of a stream, CR LF ended; every seventh is longer than the view is wide.
inline QString StreamLine(int n) {
    QString line = QString("line %1 of the stream ").arg(n, 6, 10, QChar('0'));
    return line.leftJustified(n % 7 == 0 ? 200 : 58, QChar('.')) + "\r\n";
}

inline void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
}

inline QPoint ThumbCentre(QScrollBar* bar) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    return bar->style()
        ->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar)
        .center();
}

// The real window started with 'settings' as its velko.tpx, its view holding
// 300 lines of a stream and the focus.
struct Streaming : StartedWindow {
    MainWindow* w = &window;
    TerminalView* view = window.terminal;
    int lines = 0;
    explicit Streaming(const char* settings = "")
        : StartedWindow([settings](StartedWindow&) {
              QFile f("velko.tpx");
              ASSERT_TRUE(f.open(QIODevice::WriteOnly));
              f.write(settings);
          }) {
        ReplaceTerminalText(app, QString());
        Arrive(300);
        view->setFocus();
    }
    // 'n' more lines through the receive path's one way in, 'per_tick' a tick.
    void Arrive(int n, int per_tick = 10) {
        for (int done = 0; done < n; done += per_tick) {
            QString chunk;
            for (int i = 0; i < per_tick && done + i < n; ++i) chunk += StreamLine(lines++);
            AppendTerminal(app, chunk);
            QApplication::processEvents();
        }
    }
    QString TopLine() const { return view->lineText(view->firstVisibleLine()); }
    // The lines in sight, top to bottom.
    QStringList InSight() const {
        QStringList rows;
        const int rows_shown =
            view->viewport()->height() / QFontMetrics(view->font()).lineSpacing();
        for (int i = 0; i < rows_shown && view->firstVisibleLine() + i < view->lineCount(); ++i)
            rows << view->lineText(view->firstVisibleLine() + i);
        return rows;
    }
};

inline constexpr char kHoldView[] = "holdview = 1\r\n";

}  // namespace velko
