// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef VELKO_TEST_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <gtest/gtest.h>

#include "platform/fonts.h"

// The core's tests run without the widget library (a window needs it, and the
// core must not); their fonts, images and clipboard need only the GUI part.
int main(int argc, char** argv) {
    // One desktop-sized screen (the platform's own is 800 x 800, smaller than
    // the window's default size).
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VELKO_FIXTURES "/offscreen_screen.json");
#ifdef VELKO_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    velko::RegisterFontSubstitutions();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
