// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_texts.h"

#include "app/title.h"

#ifndef VELKO_BUILD_TIME
#define VELKO_BUILD_TIME "01.01.2026 00:00:00"
#endif

namespace velko {

QString UsageLine() {
    return QStringLiteral(
        "Usage: velko [--flash FILE --port PORT [--baud N] [--verify] | --read FILE --port PORT "
        "[--baud N] | --help | --version]");
}

QString UsageErrorText(const QString& error) {
    return QStringLiteral("velko: ") + error + QStringLiteral("\n") + UsageLine() +
           QStringLiteral("\n");
}

QString HelpText() {
    return VersionName() +
           QStringLiteral(
               ", a serial terminal with an uploader for Arduino Nano boards\n"
               "\n"
               "  velko             the terminal window; its files live in the current folder\n"
               "  velko --flash FILE --port PORT [--baud N] [--verify]\n"
               "                    upload the Intel HEX file FILE through the board's\n"
               "                    bootloader as the Flash button does; --verify reads\n"
               "                    every page back\n"
               "  velko --read FILE --port PORT [--baud N]\n"
               "                    save the board's flash as the Intel HEX file FILE\n"
               "  velko --help      this text\n"
               "  velko --version   the version and the build time\n"
               "  velko --desktop   the window, for the desktop entry: its files live in\n"
               "                    ${XDG_DATA_HOME:-~/.local/share}/velko (velko-2, ... when\n"
               "                    another Velko has that folder)\n"
               "\n"
               "PORT is COMn (a portN line of velko.tpx in the current folder, else COM1-32 for\n"
               "ttyUSB0-31, COM33-64 ttyACM0-31, COM65-96 ttyS0-31, COM97-128 rfcomm0-31), a\n"
               "device path such as /dev/ttyUSB0, or a device name such as ttyACM0.\n"
               "--baud N sets the bootloader rate (default: blbaud of velko.tpx, else 115200).\n"
               "Without a window Velko only reads velko.tpx, and writes no file but FILE.\n"
               "\n"
               "Exit status: 0 done, 1 the upload or read failed or was refused, 2 a wrong\n"
               "command line, file or port.\n");
}

QString NoDisplayMessage() {
    return QStringLiteral(
        "velko: the window needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY "
        "is set; without one, upload or read from the command line: velko --flash FILE --port "
        "PORT, velko --read FILE --port PORT (velko --help)");
}

QString VersionLine() {
    return VersionName() + QStringLiteral(" (build ") + QLatin1String(VELKO_BUILD_TIME) +
           QStringLiteral(")");
}

}  // namespace velko
