// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "app/time_format.h"
#include "app/title.h"

namespace velko {
namespace {

struct TitleCase {
    const char* name;
    std::function<void(AppState&)> setup;
    const char* title;
};

const TitleCase kTitles[] = {
    {"defaults", [](AppState&) {}, "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 [CLOSED]"},
    {"rates and port",
     [](AppState& s) {
         s.com = 300;
         s.blbaud = 57600;
         s.termbaud = 9600;
     },
     "Velko V0.7beta 9e60 | COM300 | BL:57600 | T:9600 [CLOSED]"},
    {"backslash path", [](AppState& s) { s.hexfile = "C:\\fw\\blink.hex"; },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 | blink.hex [CLOSED]"},
    {"slash path", [](AppState& s) { s.hexfile = "/home/u/fw/blink.ino.hex"; },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 | blink.ino.hex [CLOSED]"},
    {"mixed separators", [](AppState& s) { s.hexfile = "/mnt/c\\fw/x\\y.hex"; },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 | y.hex [CLOSED]"},
    {"bare name", [](AppState& s) { s.hexfile = "blink.hex"; },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 | blink.hex [CLOSED]"},
    {"open, log, hex view",
     [](AppState& s) {
         s.com = 5;
         s.open_port = 5;
         s.log_active = true;
         s.hexview_mode = true;
     },
     "Velko V0.7beta 9e60 | COM5 | BL:115200 | T:115200 [OPEN]    [LOG ON] [HEX-VIEW]"},
    {"show hex", [](AppState& s) { s.showhex_mode = true; },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 [CLOSED] [SHOW-HEX]"},
    {"everything",
     [](AppState& s) {
         s.open_port = 1;
         s.hexfile = "a.hex";
         s.log_active = true;
         s.hexview_mode = true;
         s.showhex_mode = true;
     },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 | a.hex [OPEN]    [LOG ON] [HEX-VIEW] "
     "[SHOW-HEX]"},
    {"plot, after the log",
     [](AppState& s) {
         s.log_active = true;
         s.plot_mode = true;
     },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 [CLOSED] [LOG ON] [PLOT]"},
    {"a second desktop folder", [](AppState& s) { s.desktop_folder = "velko-2"; },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 [CLOSED] - velko-2"},
    {"the folder after every mode",
     [](AppState& s) {
         s.open_port = 1;
         s.log_active = true;
         s.plot_mode = true;
         s.desktop_folder = "velko-12";
     },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 [OPEN]    [LOG ON] [PLOT] - velko-12"},
    {"a log name alone is no log", [](AppState& s) { s.logfile = "x_log.tpx"; },
     "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 [CLOSED]"},
};

TEST(TitleText, Table) {
    for (const TitleCase& c : kTitles) {
        AppState s;
        c.setup(s);
        EXPECT_EQ(TitleText(s), QString::fromUtf8(c.title)) << c.name;
    }
}

struct StatusCase {
    const char* name;
    LocalTime now;
    std::function<void(AppState&)> setup;
    const char* line;
};

const StatusCase kStatus[] = {
    {"open with counters",
     {2026, 12, 22, 14, 3, 7, 0},
     [](AppState& s) {
         s.com = 5;
         s.open_port = 5;
         s.rx_count = 1532;
         s.tx_count = 48;
     },
     "14:03:07  COM5 OPEN  RX:1532  TX:48  "},
    {"closed after clear",
     {2026, 1, 2, 0, 0, 0, 0},
     [](AppState&) {},
     "00:00:00  COM1 CLOSED  RX:0  TX:0  "},
    {"log active",
     {2026, 1, 2, 23, 59, 59, 999},
     [](AppState& s) {
         s.log_active = true;
         s.logfile = "20260102_235900_log.tpx";
     },
     "23:59:59  COM1 CLOSED  RX:0  TX:0  LOG:ON  20260102_235900_log.tpx"},
    {"log name without a log",
     {2026, 1, 2, 9, 5, 1, 0},
     [](AppState& s) { s.logfile = "old.tpx"; },
     "09:05:01  COM1 CLOSED  RX:0  TX:0  "},
};

TEST(StatusLineText, Table) {
    for (const StatusCase& c : kStatus) {
        AppState s;
        c.setup(s);
        EXPECT_EQ(StatusLineText(s, c.now), QString::fromUtf8(c.line)) << c.name;
    }
}

TEST(FormatTime, MasksAndOtherText) {
    const LocalTime t{2026, 3, 2, 4, 5, 6, 7};
    struct Case {
        const char16_t* mask;
        const char* out;
    };
    const Case kCases[] = {
        {u"%yyyy%mm%dd%hh%ii%ss", "20260302040506"},
        {u"%dd.%mm.%yyyy %hh:%ii:%ss", "02.03.2026 04:05:06"},
        {u"%yyyy%mm%dd_%hh%ii%ss_log.tpx", "20260302_040506_log.tpx"},
        {u"", ""},
        {u"100%", "100%"},
        {u"%%mm", "%03"},
        {u"%yy %x %MM", "%yy %x %MM"},
        {u"%hh%hh", "0404"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(FormatTime(c.mask, t), QString::fromUtf8(c.out))
            << QString::fromUtf16(c.mask).toStdString();
    }
    EXPECT_EQ(FormatTime(u"%yyyy-%mm-%dd %hh", LocalTime{987, 12, 31, 23, 0, 0, 0}),
              "0987-12-31 23");
}

}  // namespace
}  // namespace velko
