// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "plot/plot_model.h"
#include "plot/plot_picture.h"
#include "plot/series_colours.h"
#include "ui/plot_view.h"

namespace velko {
namespace {

// Drives a plot view with generated samples and real Qt wheel, mouse and scroll bar input, then
// checks the result through the layout, the view's state and the pixels of a grabbed picture. Data
// goes into the model first, and dataChanged then tells the view. The layout is brought up to date
// by painting, so a test grabs the view before reading positions or the visible window from it.
// Expected windows read as start, span and end, where end is one past the newest sample shown.
const QColor kCursorGrey(0xAA, 0xAA, 0xAA);

// A plot view on the offscreen screen, fed as the receive path would feed it.
struct Shown {
    // Declared before the view, which takes its address: members are built in this order and
    // destroyed in reverse, so the model outlives the view.
    PlotModel model;
    PlotView view{&model};
    // Runs on across Feed calls, so a sample's values follow from its number: sample 625 has saw
    // 625 % 40 - 20 = 5 and, being odd, -3 as its third value.
    int64_t fed = 0;

    Shown() {
        view.resize(900, 520);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // 'n' lines of three series: a wave, a saw and a bare alternating number.
    void Feed(int n) {
        QString text;
        for (int i = 0; i < n; ++i, ++fed)
            text += QStringLiteral("wave:%1 saw:%2 %3\n")
                        .arg(std::sin(double(fed) / 15) * 10)
                        .arg(fed % 40 - 20)
                        .arg(fed % 2 ? -3 : 3);
        model.Feed(text.toStdString());
        view.dataChanged();
    }
    // One fixed pixel format lets pictures from different sources be compared directly.
    QImage Grab() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QScrollBar* Bar() { return view.findChild<QScrollBar*>(); }
    PlotWindow Window() {
        Grab();  // a paint puts the window into the layout
        return view.layout().window;
    }
    void Wheel(QPoint at, int angle) {
        // The angle is in Qt's units of an eighth of a degree, where 120 is one notch of an
        // ordinary wheel.
        QWheelEvent e(at, view.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
    }
    void Move(QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
};

TEST(PlotView, PausedThePictureStaysWhileRecordingGoesOn) {
    Shown t;
    t.Feed(1000);
    const QImage live = t.Grab();
    t.view.togglePause();
    const QImage paused = t.Grab();
    EXPECT_FALSE(paused == live);  // "PAUSED" appeared
    const int bar_max = t.Bar()->maximum();
    t.Feed(300);
    // The store grows to 1300 during the pause although picture and scroll bar stand still;
    // resuming jumps to the newest 500 samples, from 1300 - 500 = 800.
    EXPECT_EQ(t.model.store().end(), 1300);
    EXPECT_TRUE(t.Grab() == paused);
    EXPECT_EQ(t.Bar()->maximum(), bar_max);
    t.view.togglePause();
    EXPECT_EQ(t.Window(), (PlotWindow{800, 500, 1300}));
    EXPECT_EQ(t.Bar()->maximum(), 800);
}

TEST(PlotView, ScrolledBackItStaysAndAtTheRightEndItFollowsAgain) {
    Shown t;
    t.Feed(2000);
    EXPECT_EQ(t.Window(), (PlotWindow{1500, 500, 2000}));
    t.Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 500, 500}));
    const QImage back = t.Grab();
    t.Feed(500);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 500, 500}));
    EXPECT_EQ(t.Bar()->value(), 0);
    // New data lengthens the scroll range to 2500 - 500 = 2000 without moving the bar.
    EXPECT_EQ(t.Bar()->maximum(), 2000);
    t.Bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(t.Window(), (PlotWindow{500, 500, 1000}));
    t.Bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    t.Feed(100);
    // Reaching the right end turns following back on, so 100 further samples shift the start to
    // 2600 - 500 = 2100.
    EXPECT_EQ(t.Window(), (PlotWindow{2100, 500, 2600}));
    EXPECT_EQ(t.Bar()->value(), t.Bar()->maximum());
    EXPECT_FALSE(t.Grab() == back);

    t.view.home();
    EXPECT_EQ(t.Window(), (PlotWindow{0, 500, 500}));
    t.Feed(10);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 500, 500}));
    t.view.end();
    EXPECT_EQ(t.Window(), (PlotWindow{2110, 500, 2610}));
}

TEST(PlotView, TheWheelZoomsFromTwentySamplesToTheWholeHistory) {
    Shown t;
    t.Feed(3000);
    t.Grab();
    const QPoint middle = t.view.layout().plot.center();
    t.Wheel(middle, 120);
    // One notch in scales the span by 0.8, from 500 to 400, and the right end stays at 3000. The
    // four steps of 30 add up to one more notch: 400 * 0.8 = 320.
    EXPECT_EQ(t.Window(), (PlotWindow{2600, 400, 3000}));
    for (int i = 0; i < 4; ++i) t.Wheel(middle, 30);  // a touchpad's small steps make a notch
    EXPECT_EQ(t.view.state().span, 320);
    t.Wheel(middle, 120 * 30);
    EXPECT_EQ(t.Window(), (PlotWindow{2980, 20, 3000}));
    // Far more notches than needed, to run into the limit: the span stops at the 3000 samples
    // recorded, which leaves the bar nothing to scroll.
    t.Wheel(middle, -120 * 40);
    EXPECT_EQ(t.Window(), (PlotWindow{0, 3000, 3000}));
    EXPECT_EQ(t.Bar()->maximum(), 0);
    // Zoomed out, the picture still shows every series.
    const QImage all = t.Grab();
    for (int s = 0; s < 3; ++s)
        EXPECT_GT(CountColour(all, t.view.layout().plot, SeriesColour(s)), 100) << s;
}

TEST(PlotView, ALegendClickHidesAndShowsASeries) {
    Shown t;
    t.Feed(600);
    QImage img = t.Grab();
    const QRect plot = t.view.layout().plot;
    ASSERT_GT(CountColour(img, plot, SeriesColour(2)), 100);
    QTest::mouseClick(&t.view, Qt::LeftButton, {}, t.view.layout().legend[2].center());
    // Hidden series form a bit mask indexed by series number, so the third one gives 1u << 2.
    EXPECT_EQ(t.view.hidden(), 1u << 2);
    img = t.Grab();
    EXPECT_EQ(CountColour(img, plot, SeriesColour(2)), 0);
    EXPECT_GT(CountColour(img, plot, SeriesColour(0)), 100);
    QTest::mouseClick(&t.view, Qt::LeftButton, {}, plot.center());  // not on the legend
    EXPECT_EQ(t.view.hidden(), 1u << 2);
    QTest::mouseClick(&t.view, Qt::LeftButton, {}, t.view.layout().legend[2].center());
    EXPECT_EQ(t.view.hidden(), 0u);
    EXPECT_GT(CountColour(t.Grab(), plot, SeriesColour(2)), 100);
}

TEST(PlotView, TheCursorLineReadsTheSampleUnderThePointer) {
    Shown t;
    t.Feed(1000);
    t.Grab();
    const QRect plot = t.view.layout().plot;
    const int x = plot.left() + plot.width() / 4;
    t.Move(QPoint(x, plot.center().y()));
    const QImage img = t.Grab();
    const CursorReading r = t.view.cursorReading();
    // The window starts at sample 500 and spans 500, so a quarter of the way across is about 500 +
    // 125 = 625.
    const int64_t want = 500 + std::llround(double(x - plot.left()) * 500 / plot.width());
    EXPECT_EQ(r.sample, want);
    ASSERT_EQ(r.values.size(), 3u);
    EXPECT_DOUBLE_EQ(r.values[1], double(want % 40 - 20));
    EXPECT_DOUBLE_EQ(r.values[2], want % 2 ? -3 : 3);
    const auto [top, bottom] = ColourRows(img, x, plot, kCursorGrey);
    EXPECT_LE(top, plot.top() + 1);
    EXPECT_GE(bottom, plot.bottom() - 1);
    // Leaving the view takes the line away.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&t.view, &leave);
    // A sample of -1 means there is no reading.
    EXPECT_EQ(t.view.cursorReading().sample, -1);
    const QImage gone = t.Grab();
    EXPECT_EQ(ColourRows(gone, x, plot, kCursorGrey).first, -1);
}

TEST(PlotView, AFixedRangeAndBackToAutomatic) {
    Shown t;
    t.Feed(600);
    // The bounds are passed in reverse on purpose; the layout must still have the lower one first.
    t.view.setFixedRange(50, -50);
    t.Grab();
    EXPECT_EQ(t.view.layout().y, (YRange{-50, 50}));
    t.view.clearFixedRange();
    t.Grab();
    // The data stays within -20 to 19, so an automatic range fits inside 25 either way, unlike the
    // fixed one.
    EXPECT_GT(t.view.layout().y.lo, -25);
    EXPECT_LT(t.view.layout().y.hi, 25);
}

TEST(PlotView, SavesAndCopiesThePictureAsShown) {
    Shown t;
    t.Feed(700);
    const QImage shown = t.view.picture();
    // The picture leaves out the strip taken by the scroll bar.
    EXPECT_EQ(shown.size(), QSize(900, 520 - t.Bar()->height()));
    EXPECT_GT(CountColour(shown, shown.rect(), SeriesColour(0)), 100);
    QTemporaryDir dir;
    const QString path = dir.filePath("plot.png");
    const FileResult saved = t.view.savePicture(path);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    // PNG is lossless, so the reloaded file can be held to exact equality.
    EXPECT_TRUE(QImage(path).convertToFormat(QImage::Format_RGB32) == shown);
    const FileResult refused = t.view.savePicture(dir.filePath("no/such/folder/plot.png"));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("no")));

    t.view.copyPicture();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) ==
                shown);
}

TEST(PlotView, TheInputLineKeepsTheFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* input = new QLineEdit;
    PlotModel model;
    auto* view = new PlotView(&model);
    layout->addWidget(view);
    layout->addWidget(input);
    window.resize(900, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // hasFocus is true only in the active window, so without activation the final check would fail
    // whatever the clicks did.
    QApplication::setActiveWindow(&window);
    input->setFocus();
    model.Feed("1 2\n3 4\n");
    view->dataChanged();
    view->grab();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->layout().legend[0].center());
    QScrollBar* bar = view->findChild<QScrollBar*>();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
    // Proves the legend click was really handled, so the focus check is not passing on clicks that
    // missed.
    EXPECT_EQ(view->hidden(), 1u);
    EXPECT_TRUE(input->hasFocus());
}

}  // namespace
}  // namespace velko
