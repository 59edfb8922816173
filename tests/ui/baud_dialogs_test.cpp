// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/baud_dialogs.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <QFile>
#include <QTest>

#include "app/settings.h"
#include "drive_modal.h"
#include "ui/controls.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

QString SettingsOnDisk() {
    QFile f(kSettingsFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void TypeAndEnter(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

TEST(TerminalBaudDialog, WindowAndControls) {
    WindowApp t;
    t.window.move(100, 100);
    t.app.s.sysmsg = false;
    const auto played = WhenOpen<TerminalBaudWindow>([&](TerminalBaudWindow* w) {
        EXPECT_EQ(w->windowTitle(), "Terminal-Baudrate aendern");
        EXPECT_EQ(w->size(), QSize(380, 210));
        EXPECT_EQ(w->pos(), PlaceDialog(t.window, 380, 210));
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(w->rates[i]->text(), QString::number(kStandardRates[i]));
            EXPECT_EQ(w->rates[i]->geometry(),
                      QRect(int(6 + 86 * (i % 4)), i < 4 ? 26 : 52, 82, 22));
        }
        EXPECT_EQ(w->field->text(), "38400");
        EXPECT_EQ(w->field->selectedText(), "38400");
        EXPECT_EQ(w->field->geometry(), QRect(6, 100, 368, 22));
        EXPECT_EQ(w->live->text(), "Aktuell live gesetzt: 115200 Baud");
        EXPECT_EQ(w->ok->geometry(), QRect(206, 178, 82, 22));
        EXPECT_EQ(w->save->text(), "Save");
        EXPECT_EQ(w->sys->text(), "SYS OFF");
        EXPECT_EQ(w->sys->toolTip(), "[SYS] Einschalten");
        w->sys->click();
        EXPECT_TRUE(t.app.s.sysmsg);
        EXPECT_EQ(w->sys->text(), "SYS ON");
        EXPECT_EQ(w->sys->toolTip(), "[SYS] Ausschalten");
        EXPECT_TRUE(w->isVisible());
        w->ok->click();
    });
    TerminalBaudDialog(t.window, 38400);  // the field shows the rate handed in
    EXPECT_EQ(t.app.s.TerminalText, "");
}

TEST(TerminalBaudDialog, RateButtonSwitchesLiveAndOkKeepsTheDefault) {
    WindowApp t;
    t.OpenPort(1);
    const auto played = WhenOpen<TerminalBaudWindow>([&](TerminalBaudWindow* w) {
        w->rates[0]->click();  // 9600
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(t.app.s.TerminalText,
                  "[SYS] Baud switched to 9600\n[SYS] Term baud (live): 9600\n");
        EXPECT_EQ(t.port.baud, 9600);
        EXPECT_EQ(w->field->text(), "9600");
        EXPECT_EQ(w->live->text(), "Aktuell live gesetzt: 9600 Baud");
        w->ok->click();
    });
    DispatchControlEvent(t.window, kTBaudButton);
    EXPECT_EQ(t.app.s.termbaud, 9600);
    EXPECT_EQ(t.app.s.termbaud_default, 115200);
    EXPECT_FALSE(t.window.dialog_result);
    EXPECT_TRUE(t.window.windowTitle().contains("9600"));
    ASSERT_TRUE(SaveSettings(t.app).ok);
    EXPECT_TRUE(SettingsOnDisk().contains("termbaud = 115200"));
}

TEST(TerminalBaudDialog, SaveStoresTheRateInForce) {
    WindowApp t;
    t.OpenPort(1);
    const auto played = WhenOpen<TerminalBaudWindow>([&](TerminalBaudWindow* w) {
        w->rates[3]->click();         // 57600 in force
        w->field->setText("230400");  // typed but not entered: not in force
        w->save->click();
    });
    TerminalBaudDialog(t.window, t.app.s.termbaud);
    EXPECT_TRUE(t.window.dialog_result);
    EXPECT_EQ(t.app.s.termbaud, 57600);
    EXPECT_EQ(t.app.s.termbaud_default, 57600);
    EXPECT_TRUE(
        t.app.s.TerminalText.endsWith("[SYS] Term baud: 57600 als neuer Standard gespeichert\n"));
    EXPECT_TRUE(SettingsOnDisk().contains("termbaud = 57600"));
}

TEST(TerminalBaudDialog, TypedRatesActOnEnterOnlyWhenInRange) {
    struct Case {
        const char* typed;
        int64_t in_force;  // 0: nothing happens
    };
    const Case cases[] = {
        {"250000", 250000},
        {"$1C200", 115200},
        {"4000000", 4000000},
        {"200", 0},
        {"4000001", 0},
        {"abc", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        WindowApp t;
        t.app.s.termbaud = 19200;
        t.OpenPort(1);
        const size_t opens = t.port.opens.size();
        const auto played = WhenOpen<TerminalBaudWindow>([&](TerminalBaudWindow* w) {
            TypeAndEnter(w->field, c.typed);
            EXPECT_TRUE(w->isVisible()) << c.typed;
            EXPECT_EQ(w->field->text(), c.typed);  // the field keeps its text
            w->reject();
        });
        TerminalBaudDialog(t.window, t.app.s.termbaud);
        if (c.in_force != 0) {
            const QString r = QString::number(c.in_force);
            EXPECT_EQ(t.port.baud, c.in_force) << c.typed;
            EXPECT_EQ(t.app.s.termbaud, c.in_force) << c.typed;
            EXPECT_EQ(t.app.s.TerminalText,
                      "[SYS] Baud switched to " + r + "\n[SYS] Term baud (live): " + r + "\n")
                << c.typed;
        } else {
            EXPECT_EQ(t.port.opens.size(), opens) << c.typed;
            EXPECT_TRUE(t.port.baud_changes.empty()) << c.typed;
            EXPECT_EQ(t.app.s.termbaud, 19200) << c.typed;
            EXPECT_EQ(t.app.s.TerminalText, "") << c.typed;
        }
        EXPECT_EQ(t.app.s.termbaud_default, 115200) << c.typed;  // only Save changes it
    }
}

TEST(TerminalBaudDialog, EscapeAndCloseBoxEndWithoutSaving) {
    const std::pair<const char*, std::function<void(TerminalBaudWindow*)>> ends[] = {
        {"escape", [](TerminalBaudWindow* w) { QTest::keyClick(w->field, Qt::Key_Escape); }},
        {"close box", [](TerminalBaudWindow* w) { w->close(); }},
    };
    for (const auto& [name, end] : ends) {
        WindowApp t;
        const auto played = WhenOpen<TerminalBaudWindow>([&, end = end](TerminalBaudWindow* w) {
            w->rates[4]->click();  // 115200 -> 115200 but through the live path
            w->rates[7]->click();  // 921600
            end(w);
        });
        TerminalBaudDialog(t.window, t.app.s.termbaud);
        EXPECT_FALSE(t.window.dialog_result) << name;
        EXPECT_EQ(t.app.s.termbaud, 921600) << name;
        EXPECT_EQ(t.app.s.termbaud_default, 115200) << name;
        EXPECT_FALSE(t.app.s.TerminalText.contains("Standard gespeichert")) << name;
        EXPECT_TRUE(t.window.isEnabled()) << name;
    }
}

TEST(TerminalBaudDialog, WithoutPortOnlyTheRateChanges) {
    WindowApp t;
    const auto played = WhenOpen<TerminalBaudWindow>([&](TerminalBaudWindow* w) {
        w->rates[1]->click();
        w->ok->click();
    });
    TerminalBaudDialog(t.window, t.app.s.termbaud);
    EXPECT_EQ(t.app.s.termbaud, 19200);
    EXPECT_TRUE(t.port.opens.empty());
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] Term baud (live): 19200\n");
}

TEST(TerminalBaudDialog, FailedSwitchKeepsTheNewRateAndShowsThePortClosed) {
    WindowApp t;
    t.OpenPort(1);
    t.port.fail_set_baud = EINVAL;
    t.port.fail_opens = 5;
    const auto played = WhenOpen<TerminalBaudWindow>([&](TerminalBaudWindow* w) {
        w->rates[2]->click();
        w->ok->click();
    });
    TerminalBaudDialog(t.window, t.app.s.termbaud);
    EXPECT_EQ(t.app.s.termbaud, 38400);
    EXPECT_EQ(t.app.s.open_port, 0);
    EXPECT_EQ(t.app.s.TerminalText,
              "[SYS] ERROR: Baud switch to 38400 failed!\n[SYS] Term baud (live): 38400\n");
    EXPECT_FALSE(t.window.Button(kComButton)->isChecked());
}

TEST(BootloaderBaudDialog, WindowAndControls) {
    WindowApp t;
    t.window.move(100, 100);
    const auto played = WhenOpen<BootloaderBaudWindow>([&](BootloaderBaudWindow* w) {
        EXPECT_EQ(w->windowTitle(), "Bootloader Baud Rate");
        EXPECT_EQ(w->size(), QSize(380, 175));
        EXPECT_EQ(w->pos(), PlaceDialog(t.window, 380, 175));
        EXPECT_EQ(w->rates[5]->text(), "230400");
        EXPECT_EQ(w->rates[5]->geometry(), QRect(92, 52, 82, 22));
        EXPECT_EQ(w->field->text(), "115200");
        EXPECT_EQ(w->field->selectedText(), "115200");
        EXPECT_EQ(w->field->geometry(), QRect(6, 100, 284, 22));
        EXPECT_EQ(w->ok->geometry(), QRect(296, 100, 38, 22));
        EXPECT_EQ(w->cancel->text(), "X");
        w->reject();
    });
    DispatchControlEvent(t.window, kBlBaudButton);
}

TEST(BootloaderBaudDialog, EveryWayOutThroughTheBlBaudButton) {
    using Act = std::function<void(BootloaderBaudWindow*)>;
    struct Case {
        const char* name;
        Act act;
        int64_t chosen;  // 0: blbaud stays and nothing is written
    };
    const Case cases[] = {
        {"escape", [](BootloaderBaudWindow* w) { QTest::keyClick(w->field, Qt::Key_Escape); }, 0},
        {"close box", [](BootloaderBaudWindow* w) { w->close(); }, 0},
        {"X", [](BootloaderBaudWindow* w) { w->cancel->click(); }, 0},
        {"57600 button", [](BootloaderBaudWindow* w) { w->rates[3]->click(); }, 57600},
        {"921600 button", [](BootloaderBaudWindow* w) { w->rates[7]->click(); }, 921600},
        {"typed 250000 + Enter", [](BootloaderBaudWindow* w) { TypeAndEnter(w->field, "250000"); },
         250000},
        {"typed $1C200 + OK",
         [](BootloaderBaudWindow* w) {
             w->field->setText("$1C200");
             w->ok->click();
         },
         115200},
        {"typed abc + OK",
         [](BootloaderBaudWindow* w) {
             w->field->setText("abc");
             w->ok->click();
         },
         0},
        {"typed 200 + Enter", [](BootloaderBaudWindow* w) { TypeAndEnter(w->field, "200"); }, 0},
        {"typed 5000000 + Enter",
         [](BootloaderBaudWindow* w) { TypeAndEnter(w->field, "5000000"); }, 0},
    };
    for (const Case& c : cases) {
        WindowApp t;
        t.app.s.blbaud = 76800;
        const auto played = WhenOpen<BootloaderBaudWindow>(c.act);
        DispatchControlEvent(t.window, kBlBaudButton);
        if (c.chosen > 0) {
            EXPECT_EQ(t.app.s.blbaud, c.chosen) << c.name;
            EXPECT_EQ(t.app.s.TerminalText, "[SYS] BL baud: " + QString::number(c.chosen) + "\n")
                << c.name;
            EXPECT_TRUE(t.window.windowTitle().contains(QString::number(c.chosen))) << c.name;
        } else {
            EXPECT_EQ(t.app.s.blbaud, 76800) << c.name;
            EXPECT_EQ(t.app.s.TerminalText, "") << c.name;
        }
        EXPECT_TRUE(t.window.isEnabled()) << c.name;
        EXPECT_EQ(t.window.focusWidget(), t.window.input) << c.name;
        EXPECT_TRUE(t.port.opens.empty()) << c.name;  // the bootloader rate is not applied
    }
}

}  // namespace
}  // namespace velko
