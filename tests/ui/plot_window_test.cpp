// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/messages.h"
#include "app/title.h"
#include "drive_modal.h"
#include "plot/plot_model.h"
#include "plot/plot_picture.h"
#include "session/timer_work.h"
#include "support/fixture.h"
#include "support/started_window.h"
#include "terminal/plot_feed.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/input_dialog.h"
#include "ui/main_window.h"
#include "ui/plot_view.h"
#include "ui/plot_window.h"

namespace velko {
namespace {

QByteArray FileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The running window with the port open; keys are typed into the input line,
// which keeps the focus as the user leaves it there.
struct Plotting : WindowApp {
    Plotting() {
        OpenPort();
        UpdateTitle(app);
        window.input->setFocus();
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(window.input, Qt::Key(key), mods);
    }
    void TogglePlotKey() { Key(Qt::Key_P, Qt::ControlModifier); }
    // What the board sends, taken by one receive tick.
    void Receive(const std::string& bytes) {
        port.feed(bytes);
        DispatchTimer(app, Timer::poll);
    }
    // 'n' numbered lines of two series.
    void ReceiveLines(int n) {
        std::string text;
        for (int i = 0; i < n; ++i, ++sent)
            text += "a:" + std::to_string(sent) + " b:" + std::to_string(sent % 7) + "\n";
        Receive(text);
    }
    int64_t Samples() const { return app.plot ? app.plot->store().end() : -1; }
    PlotWindow Window() {
        window.plot->grab();  // a paint puts the window into the layout
        return window.plot->layout().window;
    }
    bool PlotShown() const {
        return window.plot && window.plot->isVisible() && !window.terminal->isVisible() &&
               !window.canvas->isVisible() && !window.scroll->isVisible();
    }
    int sent = 0;
};

TEST(PlotInWindow, CtrlPTakesTheTerminalsPlaceAndGivesItBack) {
    Plotting t;
    const QString title = t.window.windowTitle();
    ASSERT_EQ(title, TitleText(t.app.s));
    EXPECT_TRUE(t.window.terminal->isVisible());
    EXPECT_EQ(t.app.plot, nullptr);

    t.TogglePlotKey();
    ASSERT_TRUE(t.PlotShown());
    EXPECT_EQ(t.window.windowTitle(), title + " [PLOT]");
    EXPECT_EQ(t.window.plot->geometry(),
              QRect(2, 46, t.window.width() - 4, t.window.height() - 98));
    EXPECT_EQ(t.window.focusWidget(), t.window.input);
    t.window.resize(700, 400);  // it keeps the place as the window's size changes
    EXPECT_EQ(t.window.plot->geometry(), QRect(2, 46, 700 - 4, 400 - 98));

    t.TogglePlotKey();
    EXPECT_EQ(t.window.plot, nullptr);
    EXPECT_EQ(t.app.plot, nullptr);  // what it held is dropped
    EXPECT_TRUE(t.window.terminal->isVisible());
    EXPECT_EQ(t.window.windowTitle(), title);

    // Escape leaves it too; over a hex view, the next Escape leaves that as always.
    t.TogglePlotKey();
    t.Key(Qt::Key_Escape);
    EXPECT_EQ(t.window.plot, nullptr);
    EXPECT_EQ(t.window.windowTitle(), title);
    DispatchControlEvent(t.window, kHexViewButton);
    t.TogglePlotKey();
    ASSERT_TRUE(t.PlotShown());  // in front of the hex view as well
    EXPECT_TRUE(t.window.windowTitle().endsWith(" [HEX-VIEW] [PLOT]"));
    t.Key(Qt::Key_Escape);
    EXPECT_TRUE(t.window.canvas->isVisible());  // the hex view is back, still on
    EXPECT_TRUE(t.app.s.hexview_mode);
    t.Key(Qt::Key_Escape);
    EXPECT_FALSE(t.app.s.hexview_mode);
    EXPECT_TRUE(t.window.terminal->isVisible());
}

TEST(PlotInWindow, OpensWithWhatArrivedSinceThePortWasOpened) {
    Plotting t;
    // The previous session's output, as the buffer file brings it back.
    t.app.s.RxText = "old:1\r\nold:2\r\n";
    DispatchControlEvent(t.window, kComButton);  // closed
    DispatchControlEvent(t.window, kComButton);  // and opened again
    ASSERT_NE(t.app.s.open_port, 0);
    t.Receive("boot\r\nx:1 y:2\r\nx:3 y");
    t.TogglePlotKey();
    ASSERT_TRUE(t.app.plot);
    EXPECT_EQ(t.app.plot->names(), (std::vector<QString>{"x", "y"}));
    EXPECT_EQ(t.Samples(), 1);
    t.Receive(":4\r\n");  // the unfinished line, completed live
    EXPECT_EQ(t.Samples(), 2);
    EXPECT_EQ(t.app.plot->store().At(1, 1), 4);
    // Live data over ticks, a line split between two of them.
    t.Receive("x:9 y:1");
    t.Receive("0\r\nx:11\r\n");
    EXPECT_EQ(t.Samples(), 4);
    EXPECT_EQ(t.app.plot->store().At(1, 2), 10);
    EXPECT_EQ(t.app.plot->store().At(0, 3), 11);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 500, 4}));
    // Received text goes everywhere it always goes meanwhile.
    EXPECT_TRUE(t.app.s.RxText.endsWith("x:9 y:10\r\nx:11\r\n"));
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(":4\r\nx:9 y:10\r\nx:11\r\n"));
    EXPECT_TRUE(t.app.s.RxBacklog.endsWith("x:11\r\n"));

    // Closed, nothing parses; opened again, it starts over with what came meanwhile.
    t.TogglePlotKey();
    t.Receive("x:5\r\n");
    EXPECT_EQ(t.app.plot, nullptr);
    t.TogglePlotKey();
    EXPECT_EQ(t.Samples(), 5);
    EXPECT_EQ(t.app.plot->store().At(0, 4), 5);

    // Another sketch once the port was opened again: only its series.
    t.TogglePlotKey();
    DispatchControlEvent(t.window, kComButton);
    DispatchControlEvent(t.window, kComButton);
    t.Receive("speed:7\r\n");
    t.TogglePlotKey();
    EXPECT_EQ(t.app.plot->names(), (std::vector<QString>{"speed"}));
    EXPECT_EQ(t.Samples(), 1);

    // Clear: the open plot and its next opening start from there.
    DispatchControlEvent(t.window, kClearButton);
    t.Receive("speed:8\r\n");
    EXPECT_EQ(t.Samples(), 1);
    t.TogglePlotKey();
    t.TogglePlotKey();
    EXPECT_EQ(t.Samples(), 1);
    EXPECT_EQ(t.app.plot->store().At(0, 0), 8);
}

TEST(PlotInWindow, NamesAreShownAndExportedAsTheBoardWroteThem) {
    Plotting t;
    t.TogglePlotKey();
    // UTF-8, a literal bracket text that looks like the terminal's escape of
    // a byte, invalid UTF-8, and tabs between fields.
    t.Receive("temp\xC3\xA9rature:21.5 x[C3]:1 \xFF\xFEz:2\r\na:3\tb:4\r\n");
    EXPECT_EQ(t.app.plot->names(),
              (std::vector<QString>{QString::fromUtf8("temp\xC3\xA9rature"), "x[C3]",
                                    QString::fromUtf8("\xEF\xBF\xBD\xEF\xBF\xBDz"), "a", "b"}));
    EXPECT_EQ(t.Samples(), 2);
    // The legend has no room for the escape form.
    t.Window();
    const QFontMetrics fm(PlotPaintJob().font);
    EXPECT_LT(t.window.plot->layout().legend[0].width(),
              fm.horizontalAdvance("temp[C3][A9]rature  21.5"));

    t.ask.file_answers << t.dir.filePath("names.csv");
    t.Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(FileText("names.csv").toStdString(),
              "sample,temp\xC3\xA9rature,x[C3],\xEF\xBF\xBD\xEF\xBF\xBDz,a,b\r\n"
              "0,21.5,1,2,,\r\n1,,,,3,4\r\n");
}

TEST(PlotInWindow, CtrlEExportsEachValueAsTheBoardWroteIt) {
    Plotting t;
    t.TogglePlotKey();
    t.Receive(
        "v:-1.5e1 w:100000 x:21.50 y:+2 z:.5 u:1. n:-0 e:1E-3 p:3.14159265358979323846\r\n"
        "v:0.10 w:007\r\n");
    t.ask.file_answers << t.dir.filePath("values.csv");
    t.Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(FileText("values.csv").toStdString(),
              "sample,v,w,x,y,z,u,n,e,p\r\n"
              "0,-1.5e1,100000,21.50,+2,.5,1.,-0,1E-3,3.14159265358979323846\r\n"
              "1,0.10,007,,,,,,,\r\n");
}

TEST(PlotInWindow, ThePopupsClearPlotStartsItAfresh) {
    Plotting t;
    t.TogglePlotKey();
    t.ReceiveLines(30);
    t.window.plot->setHidden(1u);  // "a" hidden
    auto* menu = t.window.plot->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QAction* clear = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Clear plot") clear = a;
    ASSERT_TRUE(clear);
    clear->trigger();
    EXPECT_TRUE(t.PlotShown());
    EXPECT_EQ(t.Samples(), 0);
    EXPECT_TRUE(t.app.plot->names().empty());
    EXPECT_EQ(t.window.plot->hidden(), 0u);  // the next first series is not hidden
    t.Receive("c:5\r\n");
    EXPECT_EQ(t.app.plot->names(), (std::vector<QString>{"c"}));
    // Closed and opened again, what was cleared stays away.
    t.TogglePlotKey();
    t.TogglePlotKey();
    EXPECT_EQ(t.app.plot->names(), (std::vector<QString>{"c"}));
    EXPECT_EQ(t.Samples(), 1);
    // The terminal keeps what it showed.
    EXPECT_TRUE(t.app.s.TerminalText.contains("a:29 b:1\nc:5\r\n"));
}

TEST(PlotInWindow, SwitchingBackShowsTheTerminalAsItWouldHaveBeen) {
    Plotting t;
    t.ReceiveLines(100);
    t.TogglePlotKey();
    for (int tick = 0; tick < 20; ++tick) t.ReceiveLines(50);
    SystemMessage(t.app, "while plotting");
    t.TogglePlotKey();
    ASSERT_TRUE(t.window.terminal->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(t.window.terminal->toPlainText(), QString(t.app.s.TerminalText).remove(u'\r'));
    EXPECT_TRUE(t.window.terminal->toPlainText().endsWith("a:1099 b:0\n[SYS] while plotting\n"));
    EXPECT_TRUE(t.window.terminal->atEnd());
}

TEST(PlotInWindow, TheSeventeenthSeriesIsReportedOnceInTheTerminal) {
    Plotting t;
    std::string line;
    for (int s = 0; s < 17; ++s) line += "s" + std::to_string(s) + ":1 ";
    t.Receive(line + "\n");
    t.TogglePlotKey();
    t.Receive(line + "n17:2 n18:3\n" + line + "\n");
    EXPECT_EQ(t.app.s.TerminalText.count("[SYS] Plot: more than 16 series"), 1);
    EXPECT_TRUE(t.app.s.TerminalText.contains(
        "[SYS] Plot: more than 16 series, \"s16\" and any further names are not plotted\n"));
    EXPECT_EQ(t.app.plot->series_count(), 16);
    EXPECT_EQ(t.Samples(), 3);
}

TEST(PlotInWindow, PausedScrolledAndZoomedWhileDataKeepArriving) {
    Plotting t;
    t.TogglePlotKey();
    t.ReceiveLines(1000);
    EXPECT_EQ(t.Window(), (PlotWindow{500, 500, 1000}));

    // Ctrl+Space and Pause freeze the picture; recording goes on.
    t.Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(t.window.plot->state().paused);
    t.ReceiveLines(200);
    EXPECT_EQ(t.Samples(), 1200);
    EXPECT_EQ(t.Window(), (PlotWindow{500, 500, 1000}));
    t.Key(Qt::Key_Pause);
    EXPECT_FALSE(t.window.plot->state().paused);
    EXPECT_EQ(t.Window(), (PlotWindow{700, 500, 1200}));

    // Home, Page Down and End; the input line keeps the focus and its text.
    t.window.input->setText("typed");
    t.window.input->setCursorPosition(2);
    t.Key(Qt::Key_Home);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 500, 500}));
    t.ReceiveLines(50);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 500, 500}));
    t.Key(Qt::Key_PageDown);
    EXPECT_EQ(t.Window(), (PlotWindow{500, 500, 1000}));
    t.Key(Qt::Key_PageUp);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 500, 500}));
    t.Key(Qt::Key_End);
    EXPECT_EQ(t.Window(), (PlotWindow{750, 500, 1250}));
    EXPECT_EQ(t.window.input->cursorPosition(), 2);
    EXPECT_EQ(t.window.focusWidget(), t.window.input);

    // The scroll bar moves back; at its right end the view follows again.
    auto* bar = t.window.plot->findChild<QScrollBar*>();
    ASSERT_TRUE(bar);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    t.ReceiveLines(50);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 500, 500}));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    t.ReceiveLines(50);
    EXPECT_EQ(t.Window(), (PlotWindow{850, 500, 1350}));

    // The wheel zooms in and out.
    const QPoint at = t.window.plot->layout().plot.center();
    QWheelEvent wheel(at, t.window.plot->mapToGlobal(at), QPoint(), QPoint(0, -120 * 40),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.window.plot, &wheel);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 1350, 1350}));
}

// The key presses that reach a control, but the modifiers' own.
class KeysSeen : public QObject {
public:
    explicit KeysSeen(QObject* target) { target->installEventFilter(this); }
    QStringList keys;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() != Qt::Key_Control) keys << QKeySequence(k->keyCombination()).toString();
        }
        return false;
    }
};

TEST(PlotInWindow, ThePlotsKeysReachTheInputLineWhileItIsClosed) {
    Plotting t;
    KeysSeen seen(t.window.input);
    t.Key(Qt::Key_E, Qt::ControlModifier);
    t.Key(Qt::Key_Space, Qt::ControlModifier);
    t.Key(Qt::Key_Pause);
    EXPECT_EQ(seen.keys, (QStringList{"Ctrl+E", "Ctrl+Space", "Pause"}));
    EXPECT_TRUE(t.ask.asked_files.isEmpty());
    EXPECT_EQ(t.app.plot, nullptr);

    // Open, the plot takes them, and Ctrl+P both ways.
    seen.keys.clear();
    t.TogglePlotKey();
    t.Key(Qt::Key_Space, Qt::ControlModifier);
    t.Key(Qt::Key_Pause);
    t.Key(Qt::Key_Home);
    t.TogglePlotKey();
    EXPECT_TRUE(seen.keys.isEmpty()) << seen.keys.join(' ').toStdString();
    EXPECT_EQ(t.window.plot, nullptr);
}

TEST(PlotInWindow, HexViewsFindBarAndClearAgainstTheOpenPlot) {
    struct Case {
        const char* name;
        void (*act)(Plotting& t);
        bool plot_stays;
        bool terminal_shown;
        void (*check)(Plotting& t);
    };
    const Case kCases[] = {
        {"HEX View button", [](Plotting& t) { DispatchControlEvent(t.window, kHexViewButton); },
         false, false, [](Plotting& t) { EXPECT_TRUE(t.window.canvas->isVisible()); }},
        {"HEX/ASCII button", [](Plotting& t) { DispatchControlEvent(t.window, kHexAsciiButton); },
         false, false, [](Plotting& t) { EXPECT_TRUE(t.window.canvas->isVisible()); }},
        {"Ctrl+F", [](Plotting& t) { t.Key(Qt::Key_F, Qt::ControlModifier); }, false, true,
         [](Plotting& t) { EXPECT_TRUE(t.window.find_bar->isVisible()); }},
        {"Clear button", [](Plotting& t) { DispatchControlEvent(t.window, kClearButton); }, true,
         false,
         [](Plotting& t) {
             EXPECT_EQ(t.Samples(), 0);  // numbered from 0 again
             t.ReceiveLines(1);
             EXPECT_EQ(t.Samples(), 1);
             EXPECT_EQ(t.app.plot->store().At(0, 0), 30);
         }},
        {"Echo button", [](Plotting& t) { DispatchControlEvent(t.window, kEchoButton); }, true,
         false, [](Plotting& t) { EXPECT_EQ(t.Samples(), 30); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Plotting t;
        t.TogglePlotKey();
        t.ReceiveLines(30);
        c.act(t);
        EXPECT_EQ(t.PlotShown(), c.plot_stays);
        EXPECT_EQ(t.window.terminal->isVisible(), c.terminal_shown);
        c.check(t);
    }
}

TEST(PlotInWindow, CtrlEWritesTheCsvOfASmallStream) {
    Plotting t;
    t.TogglePlotKey();
    const QByteArray stream = FixtureBytes("plot/small_stream.txt");
    for (qsizetype at = 0; at < stream.size(); at += 7) t.Receive(stream.mid(at, 7).toStdString());
    t.ask.file_answers << t.dir.filePath("out.csv");
    t.Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(t.ask.asked_files,
              QStringList{"save|Export plot data|velko_plot.csv|CSV (*.csv)|*.csv|All|*.*"});
    EXPECT_EQ(FileText("out.csv").toStdString(),
              FixtureBytes("plot/small_stream.csv").toStdString());
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        "[SYS] Plot data saved: " + t.dir.filePath("out.csv") + "\n"));

    t.ask.file_answers << "velko.tpx";  // the program's own file is refused
    t.Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] ERROR: Could not write velko.tpx"));
    EXPECT_EQ(t.tone.count(100), 1);
    EXPECT_FALSE(QFile::exists("velko.tpx"));
}

TEST(PlotInWindow, ThePopupSavesAndCopiesThePictureAndFixesTheRange) {
    Plotting t;
    t.TogglePlotKey();
    t.ReceiveLines(300);
    auto* menu = t.window.plot->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, (QStringList{"Fixed range...", "Automatic range", "Save picture...",
                                  "Copy picture", "Export data...\tCtrl+E", "Clear plot"}));

    t.ask.file_answers << t.dir.filePath("plot.png");
    DispatchMenuEvent(t.window, kPlotSavePicture);
    EXPECT_EQ(t.ask.asked_files.last(),
              "save|Save plot picture|velko_plot.png|PNG (*.png)|*.png|All|*.*");
    const QImage saved(t.dir.filePath("plot.png"));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), t.window.plot->picture());
    EXPECT_TRUE(
        t.app.s.TerminalText.contains("[SYS] Picture saved: " + t.dir.filePath("plot.png")));

    DispatchMenuEvent(t.window, kPlotCopyPicture);
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              t.window.plot->picture());

    // The range asked for, prefilled with the one in view; kept in the settings.
    QString offered;
    {
        const auto dialog = WhenOpen<InputWindow>([&offered](InputWindow* w) {
            offered = w->field->text();
            w->field->setText("100; -2.5");
            w->ok->click();
        });
        DispatchMenuEvent(t.window, kPlotFixedRange);
    }
    EXPECT_EQ(offered.split(' ').size(), 2);
    EXPECT_TRUE(t.window.plot->state().fixed);
    EXPECT_EQ(t.window.plot->state().fixed_min, -2.5);
    EXPECT_EQ(t.window.plot->state().fixed_max, 100);
    EXPECT_EQ(t.app.s.plot_min, -2.5);
    EXPECT_EQ(t.app.s.plot_max, 100);
    EXPECT_EQ(t.Window().start, 0);  // a paint with the range
    EXPECT_EQ(t.window.plot->layout().y, (YRange{-2.5, 100}));

    {
        const auto dialog = WhenOpen<InputWindow>([](InputWindow* w) {
            w->field->setText("1 2 3");
            w->ok->click();
        });
        DispatchMenuEvent(t.window, kPlotFixedRange);
    }
    EXPECT_TRUE(
        t.app.s.TerminalText.contains("[SYS] Plot range not changed: two numbers expected"));
    EXPECT_EQ(t.app.s.plot_max, 100);
    EXPECT_TRUE(t.window.plot->state().fixed);

    DispatchMenuEvent(t.window, kPlotAutoRange);
    EXPECT_FALSE(t.window.plot->state().fixed);
    EXPECT_EQ(t.app.s.plot_min, 0);
    EXPECT_EQ(t.app.s.plot_max, 0);
}

TEST(PlotInWindow, TheSettingsKeysShapeThePlotAsItOpens) {
    Plotting t;
    t.app.s.plot_points = 200;
    t.app.s.plot_min = -1;
    t.app.s.plot_max = 1;
    t.TogglePlotKey();
    t.ReceiveLines(1000);
    EXPECT_EQ(t.Window(), (PlotWindow{800, 200, 1000}));
    EXPECT_EQ(t.window.plot->layout().y, (YRange{-1, 1}));
    // The fixed range is named at the axis, and the name goes with it; the
    // series are hidden so that only text can light the corner.
    t.window.plot->setHidden(3u);
    const QRect corner(t.window.plot->layout().plot.topLeft() + QPoint(2, 2), QSize(200, 20));
    EXPECT_GT(LitPixels(t.window.plot->picture(), corner), 30);
    DispatchMenuEvent(t.window, kPlotAutoRange);
    EXPECT_EQ(LitPixels(t.window.plot->picture(), corner), 0);
}

}  // namespace
}  // namespace velko
