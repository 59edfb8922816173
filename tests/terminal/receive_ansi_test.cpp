// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

#include "app/messages.h"
#include "session/startup.h"
#include "support/test_app.h"
#include "terminal/receive.h"
#include "terminal/timestamps.h"

namespace velko {
namespace {

// TerminalText with each stretch of received text the board coloured as
// "{RRGGBB|text}" (its foreground), so text and colours compare in one string.
QString Coloured(const App& app) {
    QString out;
    const QString& text = app.s.TerminalText;
    // Runs are placed by the count of all characters ever appended, while the text keeps only its
    // end. With 200,000 appended and 150,000 kept, the text's first character is at position
    // 50,000.
    const int64_t first = app.terminal_appended - text.size();
    app.terminal_runs.ForEachRun(
        first, app.terminal_appended, [&](int64_t s, int64_t e, const TextRun* r) {
            const QString piece = text.mid(s - first, e - s);
            // No run, or a run with foreground 0, is text without a colour of its own and gets no
            // braces.
            if (!r || r->style.fg == 0) {
                out += piece;
                return;
            }
            // Only the low 24 bits are the colour. Padding restores leading zeros, so 0xFF comes
            // out as "0000ff".
            out += u'{' + QString::number(r->style.fg & 0xFFFFFF, 16).rightJustified(6, u'0') +
                   u'|' + piece + u'}';
        });
    return out;
}

struct AnsiApp : TestApp {
    AnsiApp() {
        app.s.ansi = true;
        OpenPort();
    }
    // Each chunk gets its own poll, so a sequence or a colour can be carried from one read to the
    // next.
    void Receive(const std::vector<std::string>& chunks) {
        for (const std::string& c : chunks) {
            port.feed(c);
            PollReceive(app);
        }
    }
};

TEST(ReceiveAnsi, TheTerminalShowsColoursAndTheBuffersKeepTheSequences) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        const char* terminal;
        const char* received;  // RxText and the buffer file's backlog
    } const cases[] = {
        {"a coloured line",
         {"I (31) \x1b[0;32mboot\x1b[0m\r\n"},
         "I (31) {30c030|boot}\r\n",
         "I (31) [1B][0;32mboot[1B][0m\r\n"},
        {"a sequence split between reads",
         {"\x1b[3", "1mE\x1b[", "0m!"},
         "{d03030|E}!",
         "[1B][31mE[1B][0m!"},
        {"the colour goes on over reads",
         {"\x1b[33mW", "arn\r\n"},
         "{d0b020|Warn\r\n}",
         "[1B][33mWarn\r\n"},
        {"cursor moves leave the view",
         {"10%\x1b[K\r20%\x1b[1A"},
         "10%\r20%",
         "10%[1B][K\r20%[1B][1A"},
        {"erase screen empties the terminal text",
         {"old\r\n", "\x1b[2J\x1b[Hnew"},
         "new",
         "old\r\n[1B][2J[1B][Hnew"},
    };
    for (const Case& c : cases) {
        AnsiApp t;
        t.Receive(c.chunks);
        // In the split case "\x1b[3" ends the first read and "1mE" begins the second, yet the
        // terminal shows just a red "E": the unfinished sequence is held back until its rest
        // arrives.
        EXPECT_EQ(Coloured(t.app), QString::fromLatin1(c.terminal)) << c.name;
        // The buffers keep what the terminal drops or obeys: after an erase the terminal has only
        // "new", while RxText still has "old" and the sequences as "[1B]" text.
        EXPECT_EQ(t.app.s.RxText, QString::fromLatin1(c.received)) << c.name;
        EXPECT_EQ(t.app.s.RxBacklog, QString::fromLatin1(c.received)) << c.name;
    }
}

TEST(ReceiveAnsi, KeyOffShowsTheSequencesAsBytes) {
    AnsiApp t;
    t.app.s.ansi = false;
    t.Receive({"\x1b[31mred\x1b[2J"});
    EXPECT_EQ(Coloured(t.app), "[1B][31mred[1B][2J");
    EXPECT_TRUE(t.app.terminal_runs.empty());
}

TEST(ReceiveAnsi, StampsTakeNoColourAndTheColoursStayOnTheirText) {
    AnsiApp t;
    t.app.s.timestamps = true;
    const LocalTime at{2026, 1, 2, 9, 5, 1, 7};
    // A fixed local time gives each stamp the same text, so one string serves for all three lines.
    t.clock.set_local(at);
    t.Receive({"\x1b[31mab\r\ncd\x1b[0m\r\nef"});
    const QString stamp = StampText(at);
    // Red is still on when the second line begins, so the stamp splits the coloured text and "cd"
    // goes on in red after it. The reset comes before the second line end, which is therefore
    // outside the braces.
    EXPECT_EQ(Coloured(t.app),
              stamp + "{d03030|ab\r\n}" + stamp + "{d03030|cd}\r\n" + stamp + "ef");
}

TEST(ReceiveAnsi, ASystemMessageBetweenKeepsItsOwnLook) {
    AnsiApp t;
    t.Receive({"\x1b[34mx"});
    SystemMessage(t.app, "note");
    t.Receive({"y"});
    // The message interrupts the blue text without taking its colour or ending it: "y" arrives in
    // a later read and is still blue.
    EXPECT_EQ(Coloured(t.app), "{3060e0|x}[SYS] note\n{3060e0|y}");
}

TEST(ReceiveAnsi, TheLoadedBufferShowsInColour) {
    TestApp t;
    t.app.s.ansi = true;
    {
        QFile f("velkobuff.tpx");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file holds the display form, where "[1B]" is four characters and not an escape byte,
        // so loading has to recognise sequences in that form. It must exist before StartUpCore,
        // which reads it.
        f.write("[1B][35mboot[1B][0m ok\r\n");
    }
    StartUpCore(t.app);
    // Only the start is compared, which leaves room for text that start-up adds after the loaded
    // buffer. The file's CR LF is a plain line feed once loaded.
    EXPECT_TRUE(Coloured(t.app).startsWith("{c040c0|boot} ok\n")) << Coloured(t.app).toStdString();
    EXPECT_EQ(t.app.s.RxText, "[1B][35mboot[1B][0m ok\n");
    ShutDownCore(t.app);
}

}  // namespace
}  // namespace velko
