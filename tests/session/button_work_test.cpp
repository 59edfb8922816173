// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/button_work.h"

#include <gtest/gtest.h>

#include <QFile>

#include "app/settings.h"
#include "support/test_app.h"

namespace velko {
namespace {

// Checks what the baud rate and log buttons do to the state, the terminal text, the port, the view
// and the settings file. Each test queues the user's answers in a fake dialog before it calls the
// button's function, then reads back both the questions asked and the effects. A refused or
// cancelled answer must leave everything as it was. Saved values are read from disk, since the
// state alone would not show that they were written.
QString SettingsOnDisk() {
    QFile f(kSettingsFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(ChooseBootloaderBaud, TheRateAskedBecomesBlBaudOnlyWhenOneInRangeIsChosen) {
    struct Case {
        const char* name;
        // 0 stands for a cancelled question.
        int64_t answer;
        int64_t blbaud;  // after the question
    };
    const Case cases[] = {
        {"57600 chosen", 57600, 57600},
        {"cancelled", 0, 76800},
        {"below the lowest rate", 200, 76800},
        {"above the highest rate", 5000000, 76800},
    };
    for (const Case& c : cases) {
        TestApp t;
        // Differs from each answer below, so finding it afterwards proves that the answer was not
        // taken.
        t.app.s.blbaud = 76800;
        t.ask.rate_answers = {c.answer};
        ChooseBootloaderBaud(t.app);
        // The question is recorded as its title and the rate offered, which must be the current
        // one, not a fixed default.
        EXPECT_EQ(t.ask.asked_rates, QStringList{"Bootloader Baud Rate|76800"}) << c.name;
        EXPECT_EQ(t.app.s.blbaud, c.blbaud) << c.name;
        const bool chosen = c.blbaud != 76800;
        EXPECT_EQ(t.app.s.TerminalText, chosen ? "[SYS] BL baud: 57600\n" : "") << c.name;
        // The view is refreshed once for an accepted rate and not at all for a refused one.
        EXPECT_EQ(t.view.count("state"), chosen ? 1 : 0) << c.name;
        EXPECT_TRUE(t.port.opens.empty()) << c.name;  // the bootloader rate is not applied
    }
}

TEST(ApplyTerminalBaud, ARateInRangeIsInForceAndSwitchesAnOpenPort) {
    struct Case {
        const char* name;
        bool open;
        int64_t rate;
        QString text;  // the terminal text afterwards; empty: nothing changed
    };
    const Case cases[] = {
        {"open port", true, 9600, "[SYS] Baud switched to 9600\n[SYS] Term baud (live): 9600\n"},
        {"no port", false, 9600, "[SYS] Term baud (live): 9600\n"},
        {"too low", true, 299, ""},
        {"too high", true, 4000001, ""},
    };
    for (const Case& c : cases) {
        TestApp t;
        // Set before the port is opened, so that the fake port starts at this rate.
        t.app.s.termbaud = 19200;
        if (c.open) t.OpenPort(1);
        ApplyTerminalBaud(t.app, c.rate);
        EXPECT_EQ(t.app.s.TerminalText, c.text) << c.name;
        EXPECT_EQ(t.app.s.termbaud, c.text.isEmpty() ? 19200 : c.rate) << c.name;
        // Three outcomes: an open port takes an accepted rate, keeps 19200 when the rate is
        // refused, and a port never opened stays at 0.
        EXPECT_EQ(t.port.baud, c.open && !c.text.isEmpty() ? c.rate : c.open ? 19200 : 0) << c.name;
        EXPECT_EQ(t.app.s.termbaud_default, 115200) << c.name;  // only Save changes it
    }
}

TEST(SaveTerminalBaudAsDefault, TheRateInForceIsStoredAtOnce) {
    TestApp t;
    ApplyTerminalBaud(t.app, 57600);
    SaveTerminalBaudAsDefault(t.app);
    EXPECT_EQ(t.app.s.termbaud_default, 57600);
    // Applying the rate has already printed a line, so only the end is compared.
    EXPECT_TRUE(
        t.app.s.TerminalText.endsWith("[SYS] Term baud: 57600 als neuer Standard gespeichert\n"));
    // No shutdown has run, so the save itself must have written the file.
    EXPECT_TRUE(SettingsOnDisk().contains("termbaud = 57600"));
}

TEST(LogButtonPressed, StartsAskingModeAndFileThenStopsWithoutAsking) {
    TestApp t;
    const QString path = t.dir.filePath("run_log.tpx");
    // Both answers must be queued before the press, which asks for the mode first and then the
    // file.
    t.ask.line_answers = {"1"};
    t.ask.file_answers = {path};
    LogButtonPressed(t.app);
    EXPECT_TRUE(t.app.s.log_active);
    EXPECT_EQ(t.app.s.log_mode, LogMode::rx_only);
    EXPECT_EQ(t.ask.asked_lines, QStringList{"Log Mode|0 = All   1 = RX only   2 = TX only|0"});
    // Stops the test here if no file was asked for, because the next line reads the first entry.
    ASSERT_EQ(t.ask.asked_files.size(), 1);
    EXPECT_TRUE(t.ask.asked_files[0].startsWith("save|Select log file|"));
    EXPECT_EQ(t.view.log_button, "Log is ON");
    EXPECT_TRUE(t.view.title.contains("[LOG ON]"));

    // The same call now takes the other branch, because the log is active.
    LogButtonPressed(t.app);
    EXPECT_FALSE(t.app.s.log_active);
    EXPECT_EQ(t.ask.asked_lines.size(), 1);  // stopping asks nothing
    EXPECT_EQ(t.view.log_button, "Log is OFF");
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Log stopped.\n"));
}

}  // namespace
}  // namespace velko
