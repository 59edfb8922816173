// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/donation.h"

#include <gtest/gtest.h>

#include <QTest>

#include "drive_modal.h"
#include "ui/controls.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

TEST(DonationWindow, WindowAndControls) {
    WindowApp t;
    t.window.move(100, 100);
    const auto played = WhenOpen<DonationWindow>([&](DonationWindow* w) {
        EXPECT_EQ(w->windowTitle(), "Support Velko");
        EXPECT_EQ(w->size(), QSize(360, 140));
        EXPECT_EQ(w->pos(), PlaceDialog(t.window, 360, 140, 6));
        EXPECT_FALSE(t.window.isEnabled());
        const QStringList lines = w->label->text().split('\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].contains("Velko"));
        EXPECT_TRUE(lines[0].contains("free software"));
        EXPECT_EQ(lines[1], "If it saves you time - a small donation is welcome!");
        EXPECT_EQ(w->label->geometry(), QRect(8, 8, 344, 34));
        EXPECT_EQ(w->address->text(), DonationAddress());
        EXPECT_EQ(w->address->geometry(), QRect(8, 48, 344, 26));
        EXPECT_EQ(w->donate->text(), "Spend  [ PayPal ]");
        EXPECT_EQ(w->donate->geometry(), QRect(8, 86, 168, 28));
        EXPECT_EQ(w->later->text(), "Later");
        EXPECT_EQ(w->later->geometry(), QRect(184, 86, 168, 28));
        w->later->click();
    });
    DispatchControlEvent(t.window, kDonateButton);
    EXPECT_TRUE(t.window.isEnabled());
    EXPECT_EQ(t.window.focusWidget(), t.window.input);
}

TEST(DonationWindow, ThePageOpensAsOftenAsClicked) {
    using Act = std::function<void(DonationWindow*)>;
    struct Case {
        const char* name;
        Act act;
        int opened;
    };
    const Case cases[] = {
        {"address twice, then Later",
         [](DonationWindow* w) {
             w->address->click();
             w->address->click();
             EXPECT_TRUE(w->isVisible());
             w->later->click();
         },
         2},
        {"Spend", [](DonationWindow* w) { w->donate->click(); }, 1},
        {"address, then Spend",
         [](DonationWindow* w) {
             w->address->click();
             w->donate->click();
         },
         2},
        {"Later", [](DonationWindow* w) { w->later->click(); }, 0},
        {"close box", [](DonationWindow* w) { w->close(); }, 0},
        {"Escape does not leave",
         [](DonationWindow* w) {
             QTest::keyClick(w, Qt::Key_Escape);
             EXPECT_TRUE(w->isVisible());
             w->close();
         },
         0},
    };
    for (const Case& c : cases) {
        WindowApp t;
        const auto played = WhenOpen<DonationWindow>(c.act);
        DispatchControlEvent(t.window, kDonateButton);
        EXPECT_EQ(t.browser.opened, QStringList(c.opened, DonationAddress())) << c.name;
        EXPECT_TRUE(t.window.isEnabled()) << c.name;
    }
}

TEST(DonationWindow, APageThatDoesNotOpenChangesNothing) {
    WindowApp t;
    t.browser.result = false;
    const auto played = WhenOpen<DonationWindow>([](DonationWindow* w) {
        w->address->click();
        EXPECT_TRUE(w->isVisible());
        w->donate->click();
    });
    ShowDonationWindow(t.window);
    EXPECT_EQ(t.browser.opened.size(), 2);
    EXPECT_EQ(t.app.s.TerminalText, "");
}

TEST(DonationAddress, IsAWebAddress) {
    EXPECT_TRUE(DonationAddress().startsWith("https://"));
}

}  // namespace
}  // namespace velko
