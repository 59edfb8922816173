#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ui/input_frame.h"
#include "ui/terminal_view.h"
#include "ui/typing_handover.h"

namespace velko {
namespace {

// A line edit in InputLine's colours on the window's black, as the window sets them.
struct OnBlack {
    QWidget window;
    QLineEdit* input = new QLineEdit(&window);
    TerminalView* view = new TerminalView(&window);
    OnBlack() {
        QPalette black = window.palette();
        black.setColor(QPalette::Window, Qt::black);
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
    return c.green() > 100 && c.green() > 2 * c.red() && c.green() > 2 * c.blue();
}

TEST(InputLine, ItsFrameShowsWithoutTheFocusAndItsColoursStay) {
    OnBlack t;
    FrameInputLine(t.input);
    t.input->setText("IIII");
    const QImage image = t.input->grab().toImage();
    const int h = image.height(), w = image.width();
    for (const QPoint p :
         {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
        EXPECT_TRUE(Greenish(image.pixelColor(p)))
            << p.x() << "," << p.y() << " " << image.pixelColor(p).name().toStdString();
    EXPECT_EQ(image.pixelColor(w / 2, h / 2 + 1).rgb(),
              QColor(Qt::black).rgb());  // inside: still black
    bool text_green = false;             // the text keeps its colour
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
    QApplication::setActiveWindow(&t.window);
    t.view->setFocus();
    QTest::keyClick(t.view, Qt::Key_PageUp);  // the view's own key: the focus stays
    EXPECT_TRUE(t.view->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "c");
    EXPECT_TRUE(t.input->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "d");
    EXPECT_EQ(t.input->text(), "abcd");
}

}  // namespace
}  // namespace velko
