#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScrollBar>

#include "ui/terminal_view.h"

namespace velko {
namespace {

TEST(ViewForm, EachLineEndBreaksOnce) {
    struct Case {
        const char* text;
        bool after_cr;
        const char* view;
    } const cases[] = {
        {"a\r\nb", false, "a\nb"}, {"a\rb", false, "a\nb"},   {"a\nb", false, "a\nb"},
        {"a\n\rb", false, "a\n\nb"}, {"\nb", true, "b"},      {"\nb", false, "\nb"},
        {"\r\r\n", false, "\n\n"},  {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewForm(QString::fromLatin1(c.text), c.after_cr), QString::fromLatin1(c.view))
            << c.text;
}

// Whatever sequence of appends and front cuts, the view shows what a full
// refresh of the same text would show.
TEST(TerminalView, IncrementalRefreshEqualsFullRefresh) {
    TerminalView view;
    QString text;
    int64_t first = 0;
    QRandomGenerator rng(42);
    const char alphabet[] = "ab\r\n[]";
    for (int step = 0; step < 400; ++step) {
        const int add = int(rng.bounded(40));
        for (int i = 0; i < add; ++i) text += QChar(alphabet[rng.bounded(6)]);
        if (text.size() > 300) {
            const qsizetype cut = text.size() - 200;  // cuts fall anywhere, also inside CR LF
            text.remove(0, cut);
            first += cut;
        }
        view.ShowText(text, first);
        ASSERT_EQ(view.shown(), text) << "step " << step;
        const QString lines = ViewForm(text, false);
        ASSERT_EQ(view.toPlainText(), lines) << "step " << step;
        ASSERT_EQ(view.lineCount(), lines.count('\n') + 1) << "step " << step;
    }
}

TEST(TerminalView, ClearedViewIsRefilledWhole) {
    TerminalView view;
    view.ShowText("one\r\n", 0);
    view.ClearView();
    EXPECT_TRUE(view.toPlainText().isEmpty());
    view.ShowText("one\r\ntwo", 0);
    EXPECT_EQ(view.toPlainText(), "one\ntwo");
    EXPECT_EQ(view.caret(), view.shown().size());
    EXPECT_EQ(view.selectionStart(), view.selectionEnd());
}

TEST(TerminalView, KeysMoveTheCaretBetweenLinesKeepingTheColumn) {
    TerminalView view;
    view.resize(300, 200);
    view.ShowText("abcdef\r\nxy\rlonger line\nz", 0);
    ASSERT_EQ(view.lineCount(), 4);
    EXPECT_EQ(view.caret(), view.shown().size());  // after "z"
    view.PassKey(Qt::Key_Up);                      // column 1 of "longer line"
    EXPECT_EQ(view.caret(), view.shown().indexOf("longer") + 1);
    view.PassKey(Qt::Key_End);
    EXPECT_EQ(view.caret(), view.shown().indexOf("\nz"));
    view.PassKey(Qt::Key_Up);  // "xy" is shorter: the caret stops at its end
    EXPECT_EQ(view.caret(), view.shown().indexOf("\rlonger"));
    view.PassKey(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), "xy");
    view.PassKey(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.caret(), 0);
}

TEST(TerminalView, SelectAllAndCopyTakeTheExactText) {
    TerminalView view;
    view.ShowText("one\r\ntwo", 0);
    QGuiApplication::clipboard()->setText("before");
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    view.selectAll();
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "one\r\ntwo");
}

TEST(TerminalView, OneHugeLineIsShownFromItsEnd) {
    TerminalView view;
    view.resize(400, 200);
    view.show();
    const QString line(8388608, 'x');
    view.ShowText(line + "END", 0);
    EXPECT_EQ(view.lineCount(), 1);
    EXPECT_GT(view.horizontalScrollBar()->value(), 8000000);
}

}  // namespace
}  // namespace velko
