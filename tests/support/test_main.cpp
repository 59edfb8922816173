#include <QApplication>
#include <gtest/gtest.h>

#include "platform/fonts.h"

int main(int argc, char** argv) {
    // One desktop-sized screen (the platform's own is 800 x 800, smaller than
    // the window's default size).
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VELKO_FIXTURES "/offscreen_screen.json");
    QApplication app(argc, argv);
    velko::RegisterFontSubstitutions();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
