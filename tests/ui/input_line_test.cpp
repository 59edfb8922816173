// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "support/started_window.h"
#include "ui/input_frame.h"
#include "ui/terminal_view.h"
#include "ui/typing_handover.h"

namespace velko {
namespace {

// A line edit in InputLine's colours on the window's black, as the window sets them.
struct OnBlack {
    // Declared before the two children, which take it as their parent while the members are built.
    // It owns them and deletes them with itself.
    QWidget window;
    QLineEdit* input = new QLineEdit(&window);
    TerminalView* view = new TerminalView(&window);
    OnBlack() {
        QPalette black = window.palette();
        black.setColor(QPalette::Window, Qt::black);
        // The window's own text colour is black on black, so a frame that took its colour from the
        // window would not be seen.
        black.setColor(QPalette::WindowText, Qt::black);
        window.setPalette(black);
        window.setAutoFillBackground(true);
        window.resize(400, 200);
        QPalette pal = input->palette();
        pal.setColor(QPalette::Text, QColor("#44FF00"));
        pal.setColor(QPalette::Base, Qt::black);
        input->setPalette(pal);
        input->setGeometry(10, 150, 300, 22);
        view->setGeometry(0, 0, 400, 140);
    }
};

bool Greenish(QColor c) {
    // Tolerant of blended edges: #44FF00 is 68, 255, 0 and passes, and so does its half-way mix
    // with black, 34, 127, 0. Black fails on the first test and an even grey on the second.
    return c.green() > 100 && c.green() > 2 * c.red() && c.green() > 2 * c.blue();
}

TEST(InputLine, ItsFrameShowsWithoutTheFocusAndItsColoursStay) {
    OnBlack t;
    FrameInputLine(t.input);
    t.input->setText("IIII");
    // grab() draws the line edit although the window was never shown, so it is drawn without the
    // focus.
    const QImage image = t.input->grab().toImage();
    const int h = image.height(), w = image.width();
    for (const QPoint p :
         {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
        EXPECT_TRUE(Greenish(image.pixelColor(p)))
            << p.x() << "," << p.y() << " " << image.pixelColor(p).name().toStdString();
    EXPECT_EQ(image.pixelColor(w / 2, h / 2 + 1).rgb(),
              QColor(Qt::black).rgb());  // inside: still black
    bool text_green = false;             // the text keeps its colour
    // Starts 2 pixels in from the left and top and stops short of the bottom, so the green frame
    // cannot be taken for the text.
    for (int x = 2; x < 60 && !text_green; ++x)
        for (int y = 2; y < h - 2 && !text_green; ++y)
            text_green = Greenish(image.pixelColor(x, y));
    EXPECT_TRUE(text_green);
}

TEST(InputLine, TypingIntoTheViewLandsInTheInputLine) {
    OnBlack t;
    HandTypingOver(t.view, t.input);
    t.input->setText("ab");
    t.window.show();
    // A widget has the focus only in the active window, so without this the hasFocus checks could
    // not hold.
    QApplication::setActiveWindow(&t.window);
    t.view->setFocus();
    QTest::keyClick(t.view, Qt::Key_PageUp);  // the view's own key: the focus stays
    EXPECT_TRUE(t.view->hasFocus());
    // The keys go to whichever widget has the focus, as real typing does: "c" goes to the view and
    // is handed on, "d" goes straight to the input line.
    QTest::keyClicks(QApplication::focusWidget(), "c");
    EXPECT_TRUE(t.input->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "d");
    EXPECT_EQ(t.input->text(), "abcd");
}

// The started window: its input line is framed while the terminal has the
// focus; the view's own keys and the window's shortcuts stay with the view,
// printable keys move to the input line and land there.
TEST(InputLine, InTheWindowItIsFramedAndTakesWhatIsTypedIntoTheTerminal) {
    StartedWindow t;
    MainWindow& w = t.window;
    t.app.s.TerminalText.clear();
    w.terminal->setFocus();
    ASSERT_TRUE(w.terminal->hasFocus());
    const QImage image = w.input->grab().toImage();
    EXPECT_TRUE(Greenish(image.pixelColor(image.width() / 2, 0)));
    EXPECT_TRUE(Greenish(image.pixelColor(0, image.height() / 2)));
    EXPECT_EQ(w.input->palette().color(QPalette::Text), QColor("#44FF00"));

    struct Kept {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Kept kept[] = {{Qt::Key_PageUp, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier},
                         {Qt::Key_Home, Qt::NoModifier},   {Qt::Key_Left, Qt::ShiftModifier},
                         {Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier},
                         {Qt::Key_Q, Qt::AltModifier},     {Qt::Key_Return, Qt::NoModifier}};
    for (const Kept& k : kept) {
        SCOPED_TRACE(QKeySequence(k.key | k.mods).toString().toStdString());
        QTest::keyClick(w.terminal, k.key, k.mods);
        EXPECT_TRUE(w.terminal->hasFocus());
        EXPECT_TRUE(w.input->text().isEmpty());
    }
    EXPECT_EQ(w.terminal->selectionEnd(), w.terminal->shown().size());  // Ctrl+A reached it

    struct Typed {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
    };
    const Typed typed_keys[] = {{Qt::Key_A, Qt::NoModifier, "a"},
                                {Qt::Key_Z, Qt::ShiftModifier, "Z"},
                                {Qt::Key_Space, Qt::NoModifier, " "},
                                {Qt::Key_1, Qt::NoModifier, "1"},
                                {Qt::Key_Udiaeresis, Qt::NoModifier, "\xc3\xbc"}};
    QString typed;
    for (const Typed& k : typed_keys) {
        const QString ch = QString::fromUtf8(k.text);
        SCOPED_TRACE(k.text);
        // The focus goes back to the terminal before each key, so each one has to be handed over.
        // The input line keeps what it has, so the text grows from "a" to "aZ" and on.
        w.terminal->setFocus();
        // The text is passed along with the key, so shifted and non-ASCII keys arrive as the
        // characters in the table.
        QTest::sendKeyEvent(QTest::Click, w.terminal, k.key, ch, k.mods);
        typed += ch;
        EXPECT_TRUE(w.input->hasFocus());
        EXPECT_EQ(w.input->text(), typed);
    }
    QTest::keyClicks(QApplication::focusWidget(), "bc");  // typing goes on where it landed
    EXPECT_EQ(w.input->text(), typed + "bc");
    // Nothing went out to the port, neither by the Return pressed in the terminal nor by the
    // typing.
    EXPECT_TRUE(t.port.written.empty());
}

}  // namespace
}  // namespace velko
