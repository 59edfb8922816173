#include <gtest/gtest.h>

#include <QRandomGenerator>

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
        ASSERT_EQ(view.toPlainText(), ViewForm(text, false)) << "step " << step;
    }
}

TEST(TerminalView, ClearedViewIsRefilledWhole) {
    TerminalView view;
    view.ShowText("one\r\n", 0);
    view.ClearView();
    EXPECT_TRUE(view.toPlainText().isEmpty());
    view.ShowText("one\r\ntwo", 0);
    EXPECT_EQ(view.toPlainText(), "one\ntwo");
    EXPECT_EQ(view.textCursor().position(), view.document()->characterCount() - 1);
}

}  // namespace
}  // namespace velko
