// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <vector>

#include "support/ink.h"
#include "ui/terminal_view.h"

namespace velko {
namespace {

TEST(ViewForm, EachLineEndBreaksOnce) {
    struct Case {
        const char* text;
        bool after_cr;
        const char* view;
    } const cases[] = {
        {"a\r\nb", false, "a\nb"},   {"a\rb", false, "a\nb"}, {"a\nb", false, "a\nb"},
        {"a\n\rb", false, "a\n\nb"}, {"\nb", true, "b"},      {"\nb", false, "\nb"},
        {"\r\r\n", false, "\n\n"},   {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewForm(QString::fromLatin1(c.text), c.after_cr), QString::fromLatin1(c.view))
            << c.text;
}

// The kind of each character, as a list of runs the way the receive path
// would keep it: one run per stretch, cut with the text.
std::vector<TextRun> RunsOf(const std::vector<TextKind>& kinds, int64_t first) {
    std::vector<TextRun> runs;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (!runs.empty() && runs.back().kind == kinds[i])
            ++runs.back().length;
        else
            runs.push_back(TextRun{first + int64_t(i), 1, kinds[i]});
    }
    return runs;
}

// Whatever sequence of appends and front cuts, the view holds the lines and
// kinds of the text it was given, and what a full refresh would hold.
TEST(TerminalView, IncrementalRefreshEqualsFullRefresh) {
    TerminalView view;
    view.resize(60, 100);  // a few columns, so the longest line sets the horizontal range
    QString text;
    std::vector<TextKind> kinds;
    int64_t first = 0;
    QRandomGenerator rng(42);
    const char alphabet[] = "ab\r\n[]";
    for (int step = 0; step < 400; ++step) {
        const int add = int(rng.bounded(40));
        const TextKind kind = TextKind(rng.bounded(3));
        for (int i = 0; i < add; ++i) {
            text += QChar(alphabet[rng.bounded(6)]);
            kinds.push_back(kind);
        }
        if (text.size() > 300) {
            const qsizetype cut = text.size() - 200;  // cuts fall anywhere, also inside CR LF
            text.remove(0, cut);
            kinds.erase(kinds.begin(), kinds.begin() + cut);
            first += cut;
        }
        const std::vector<TextRun> runs = RunsOf(kinds, first);
        // Sometimes the whole list, sometimes only its newest run.
        view.ShowText(text, first,
                      step % 2 || runs.empty() ? std::span(runs) : std::span(runs).last(1));
        ASSERT_EQ(view.shown(), text) << "step " << step;
        const QString lines = ViewForm(text, false);
        ASSERT_EQ(view.toPlainText(), lines) << "step " << step;
        const QStringList each = lines.split(u'\n');
        ASSERT_EQ(view.lineCount(), each.size()) << "step " << step;
        for (int i = 0; i < view.lineCount(); ++i)
            ASSERT_EQ(view.lineText(i), each[i]) << "step " << step << " line " << i;
        std::vector<TextKind> held;
        view.runs().ForEach(first, first + text.size(), [&](int64_t s, int64_t e, TextKind k) {
            held.insert(held.end(), size_t(e - s), k);
        });
        ASSERT_EQ(held, kinds) << "step " << step;

        TerminalView fresh;
        fresh.resize(60, 100);
        fresh.ShowText(text, first, runs);
        ASSERT_EQ(view.horizontalScrollBar()->maximum(), fresh.horizontalScrollBar()->maximum())
            << "the longest line, step " << step;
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

// The clipboard gets an LF for every line end the view breaks at, whatever the
// device sent; the view keeps the text as it came.
TEST(TerminalView, CopyPutsLfLineEndsOnTheClipboard) {
    struct Case {
        const char* text;
        qsizetype from, to;
        const char* copied;
    } const cases[] = {
        {"one\r\ntwo", 0, 8, "one\ntwo"},
        {"a\rb\nc\r\n\r\nd", 0, 11, "a\nb\nc\n\nd"},
        {"a\n\rb", 0, 4, "a\n\nb"},  // LF then CR: two breaks
        {"a\r\nb", 2, 4, "b"},       // from inside a CR LF: its break was before
        {"a\r\nb", 0, 2, "a\n"},     // up to inside one: the CR's break
        {"[1B]x\r", 0, 6, "[1B]x\n"},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TerminalView view;
        view.resize(300, 200);
        view.ShowText(QString::fromLatin1(c.text), 0);
        clipboard->setText("before");
        view.copy();
        EXPECT_EQ(clipboard->text(), "before");  // nothing selected: nothing copied
        view.SelectRange(c.from, c.to);
        view.copy();
        EXPECT_EQ(clipboard->text(), QString::fromLatin1(c.copied));
        EXPECT_EQ(view.shown(), QString::fromLatin1(c.text));
    }
    TerminalView view;
    view.ShowText("one\r\ntwo\r\n", 0);
    view.selectAll();
    view.copy();
    EXPECT_EQ(clipboard->text(), "one\ntwo\n");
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

TEST(TerminalView, PrintableKeysAreHandedOnAndOthersKeepTheirWork) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char16_t* text;   // what the keyboard reports
        const char16_t* typed;  // handed on; none for keys the view keeps
    } const cases[] = {
        {Qt::Key_A, Qt::NoModifier, u"a", u"a"},
        {Qt::Key_A, Qt::ShiftModifier, u"A", u"A"},
        {Qt::Key_Space, Qt::NoModifier, u" ", u" "},
        {Qt::Key_Udiaeresis, Qt::NoModifier, u"\u00FC", u"\u00FC"},
        {Qt::Key_5, Qt::KeypadModifier, u"5", u"5"},
        {Qt::Key_A, Qt::ControlModifier, u"\x01", nullptr},
        {Qt::Key_C, Qt::ControlModifier, u"\x03", nullptr},
        {Qt::Key_X, Qt::AltModifier, u"x", nullptr},
        {Qt::Key_Up, Qt::NoModifier, u"", nullptr},
        {Qt::Key_PageUp, Qt::NoModifier, u"", nullptr},
        {Qt::Key_Home, Qt::ShiftModifier, u"", nullptr},
        {Qt::Key_Tab, Qt::NoModifier, u"\t", nullptr},
        {Qt::Key_Backspace, Qt::NoModifier, u"\b", nullptr},
        {Qt::Key_Escape, Qt::NoModifier, u"\x1b", nullptr},
        {Qt::Key_Return, Qt::NoModifier, u"\r", nullptr},
    };
    for (const Case& c : cases) {
        TerminalView view;
        view.resize(300, 200);
        view.ShowText("one\r\ntwo", 0);
        QSignalSpy typed(&view, &TerminalView::typedText);
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods, QString::fromUtf16(c.text));
        QCoreApplication::sendEvent(&view, &press);
        const QString name = QKeySequence(int(c.key) | int(c.mods)).toString();
        if (c.typed) {
            ASSERT_EQ(typed.count(), 1) << name.toStdString();
            EXPECT_EQ(typed.at(0).at(0).toString(), QString::fromUtf16(c.typed))
                << name.toStdString();
            EXPECT_EQ(view.caret(), view.shown().size()) << name.toStdString();
        } else {
            EXPECT_EQ(typed.count(), 0) << name.toStdString();
        }
    }
    // Those keys still do their own work.
    TerminalView view;
    view.ShowText("one\r\ntwo", 0);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectedText(), view.shown());
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.caret(), 3);
}

struct Coloured {
    TerminalView view;
    const QColor received{"#FFEE00"};
    int line_h = 0;
    qreal char_w = 0;
    Coloured() {
        view.setFont(QFont("Courier New", 9));
        QPalette pal = view.palette();
        pal.setColor(QPalette::Text, received);
        pal.setColor(QPalette::Base, Qt::black);
        view.setPalette(pal);
        view.resize(400, 120);
        line_h = QFontMetrics(view.font()).lineSpacing();
        char_w = QFontMetricsF(view.font()).horizontalAdvance(u'M');
    }
    QImage Picture() { return view.viewport()->grab().toImage(); }
    QRect Cells(int line, int from_col, int to_col) const {
        return QRect(2 + int(from_col * char_w) + 1, line * line_h,
                     int((to_col - from_col) * char_w) - 2, line_h);
    }
};

TEST(TerminalView, KindsArePaintedInTheirColoursWhileColoursAreOn) {
    const QString text = "received line\r\n> sent\n[SYS] system line\nrx then ECHO\n";
    const std::vector<TextRun> runs = {
        {15, 7, TextKind::echo}, {22, 18, TextKind::system}, {40 + 8, 5, TextKind::echo}};
    Coloured c;
    c.view.ShowText(text, 0, runs);
    const QImage plain = c.Picture();  // colours off: all in the view's text colour
    c.view.SetTextColours(true);
    const QImage coloured = c.Picture();
    EXPECT_TRUE(InkIs(coloured, c.Cells(0, 0, 13), c.received));
    EXPECT_TRUE(InkIs(coloured, c.Cells(1, 0, 6), QColor(kEchoColour)));
    EXPECT_TRUE(InkIs(coloured, c.Cells(2, 0, 17), QColor(kSystemColour)));
    EXPECT_TRUE(InkIs(coloured, c.Cells(3, 0, 7), c.received));  // a kind changing inside a line
    EXPECT_TRUE(InkIs(coloured, c.Cells(3, 8, 12), QColor(kEchoColour)));
    for (int line = 0; line < 4; ++line) EXPECT_TRUE(InkIs(plain, c.Cells(line, 0, 4), c.received));

    Coloured without;  // no runs at all, colours on or off: as the plain picture
    without.view.ShowText(text, 0);
    EXPECT_EQ(without.Picture(), plain);
    without.view.SetTextColours(true);
    EXPECT_EQ(without.Picture(), plain);
}

}  // namespace
}  // namespace velko
