// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>

#include "app/settings.h"
#include "support/recording_view.h"

namespace velko {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Every settings field in one line, so a failing comparison shows what differs.
QString Describe(const AppState& s) {
    QString d;
    for (const SettingKey& k : kSettingKeys) {
        const QString value = SettingValueText(s, k);
        d += QStringLiteral("%1=[%2] ").arg(QString::fromLatin1(k.key), value);
    }
    d += QStringLiteral("but=");
    for (int i = 0; i < kButtonCount; ++i) {
        const auto k = static_cast<size_t>(i);
        d += QStringLiteral("%1:%2,%3,%4,%5 ")
                 .arg(i + 10)
                 .arg(s.ButtonLayout.x[k])
                 .arg(s.ButtonLayout.y[k])
                 .arg(s.ButtonLayout.width[k])
                 .arg(s.ButtonLayout.height[k]);
    }
    for (const auto& [n, path] : s.port_paths) d += QStringLiteral("port%1=[%2] ").arg(n).arg(path);
    for (const auto& [n, path] : s.remembered_ports)
        d += QStringLiteral("remembered%1=[%2] ").arg(n).arg(path);
    return d;
}

AppState DefaultState() {
    AppState s;
    SetDefaultButtonLayout(s);
    return s;
}

void SetButton(AppState& s, int nn, int64_t x, int64_t y, int64_t w, int64_t h) {
    const auto i = static_cast<size_t>(nn - 10);
    s.ButtonLayout.x[i] = x;
    s.ButtonLayout.y[i] = y;
    s.ButtonLayout.width[i] = w;
    s.ButtonLayout.height[i] = h;
}

QByteArray ReadFixture(const char* name) {
    QFile f(QStringLiteral(VELKO_FIXTURES "/settings/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

struct LineCase {
    const char* name;
    std::string_view input;
    std::function<void(AppState&)> expect;  // applied to the default state
};

const LineCase kLineCases[] = {
    {"plain", "com = 7", [](AppState& s) { s.com = 7; }},
    {"key is lower-cased", "COM = 7", [](AppState& s) { s.com = 7; }},
    {"no blanks around =", "com=7", [](AppState& s) { s.com = 7; }},
    {"blanks and comment", "   com   =   7   ; my board", [](AppState& s) { s.com = 7; }},
    {"tab before = keeps it out", "com\t= 7", [](AppState&) {}},
    {"tab after = is skipped by the number", "com =\t7", [](AppState& s) { s.com = 7; }},
    {"commented out", "; com = 7", [](AppState&) {}},
    {"no =", "com 7", [](AppState&) {}},
    {"empty key", "= 7", [](AppState&) {}},
    {"blank lines", "\n   \r\n\r\r", [](AppState&) {}},
    {"unknown key", "colour = red\ncomx = 4", [](AppState&) {}},
    {"CR, LF and CR LF endings",
     "com = 3\rblbaud = 57600\nsysmsg = 0\r\npagesize = 256\n\recho = 0",
     [](AppState& s) {
         s.com = 3;
         s.blbaud = 57600;
         s.sysmsg = false;
         s.pagesize = 256;
         s.echo = false;
     }},
    {"last line without ending", "win_x = 5\nwin_y = 6",
     [](AppState& s) {
         s.win_x = 5;
         s.win_y = 6;
     }},
    {"byte-order mark before the first key",
     "\xEF\xBB\xBF"
     "com = 7",
     [](AppState& s) { s.com = 7; }},
    {"hex and trailing words", "termbaud = $E100\nblbaud = 9600 baud",
     [](AppState& s) {
         s.termbaud = 57600;
         s.blbaud = 9600;
     }},
    {"letters give 0 where 0 is allowed", "echo = on\nsysmsg = off\nwin_x = left\nwin_y = -",
     [](AppState& s) {
         s.echo = false;
         s.sysmsg = false;
         s.win_x = 0;
         s.win_y = 0;
     }},
    {"com below 1 keeps the old one", "com = 4\ncom = 0\ncom = -3\ncom = abc",
     [](AppState& s) { s.com = 4; }},
    {"com above 255 is taken", "com = 300", [](AppState& s) { s.com = 300; }},
    {"rates outside 300..4000000 are kept out",
     "termbaud = 299\nblbaud = 4000001\ntermbaud = abc\nblbaud = -115200", [](AppState&) {}},
    {"rate limits themselves are taken", "termbaud = 300\nblbaud = 4000000",
     [](AppState& s) {
         s.termbaud = 300;
         s.blbaud = 4000000;
     }},
    {"pagesize 1024 and 32 ignored", "pagesize = 1024\npagesize = 32", [](AppState&) {}},
    {"pagesize 256", "pagesize = 256", [](AppState& s) { s.pagesize = 256; }},
    {"pagesize $100", "pagesize = $100", [](AppState& s) { s.pagesize = 256; }},
    {"pagesize edges", "pagesize = 63\npagesize = 64", [](AppState& s) { s.pagesize = 64; }},
    {"pagesize upper edge", "pagesize = 512\npagesize = 513",
     [](AppState& s) { s.pagesize = 512; }},
    {"newline words", "newline_rx = CR\nnewline_tx = LF",
     [](AppState& s) {
         s.newline_rx = "\r";
         s.newline_tx = "\n";
     }},
    {"newline CRLF", "newline_tx = CRLF", [](AppState& s) { s.newline_tx = "\r\n"; }},
    {"newline words are case-sensitive", "newline_tx = crlf\nnewline_rx = Cr",
     [](AppState& s) {
         s.newline_tx = "";
         s.newline_rx = "";
     }},
    {"newline empty value", "newline_rx =", [](AppState& s) { s.newline_rx = ""; }},
    {"flags: any number but 0 is on", "echo = 5\nsysmsg = -2",
     [](AppState& s) {
         s.echo = true;
         s.sysmsg = true;
     }},
    {"flags: 0 is off however written", "echo = $0\nsysmsg = 00",
     [](AppState& s) {
         s.echo = false;
         s.sysmsg = false;
     }},
    {"repeated key: last wins", "com = 3\ncom = 9\nhexfile = a.hex\nhexfile = b.hex",
     [](AppState& s) {
         s.com = 9;
         s.hexfile = "b.hex";
     }},
    {"repeated key: an ignored last line does not count", "pagesize = 256\npagesize = 1024",
     [](AppState& s) { s.pagesize = 256; }},
    {"texts unchanged, case kept", "logfile = My Log.tpx\nHEXFILE = /home/u/FW/Blink.HEX",
     [](AppState& s) {
         s.logfile = "My Log.tpx";
         s.hexfile = "/home/u/FW/Blink.HEX";
     }},
    {"value after the first =", "hexfile = a=b.hex", [](AppState& s) { s.hexfile = "a=b.hex"; }},
    {"; cuts a path", "hexfile = C:\\fw;v2\\blink.hex", [](AppState& s) { s.hexfile = "C:\\fw"; }},
    {"empty logfile", "logfile =   ; none", [](AppState& s) { s.logfile = ""; }},
    {"window size held to 240 x 160", "win_w = 100\nwin_h = 10",
     [](AppState& s) {
         s.win_w = 240;
         s.win_h = 160;
     }},
    {"window size 0 and negative", "win_w = 0\nwin_h = -500",
     [](AppState& s) {
         s.win_w = 240;
         s.win_h = 160;
     }},
    {"window size above the floor", "win_w = 1200\nwin_h = 161",
     [](AppState& s) {
         s.win_w = 1200;
         s.win_h = 161;
     }},
    {"negative window position", "win_x = -1920\nwin_y = -5",
     [](AppState& s) {
         s.win_x = -1920;
         s.win_y = -5;
     }},
    {"button taken", "but15 = 5,5,80,18", [](AppState& s) { SetButton(s, 15, 5, 5, 80, 18); }},
    {"button negative x taken", "but15 = -10,200,90,30",
     [](AppState& s) { SetButton(s, 15, -10, 200, 90, 30); }},
    {"button width 0 ignored", "but15 = 5,5,0,18", [](AppState&) {}},
    {"button height 0 ignored", "but15 = 5,5,80,0", [](AppState&) {}},
    {"button negative width ignored", "but15 = 5,5,-80,18", [](AppState&) {}},
    {"button three numbers ignored", "but15 = 5,5,80", [](AppState&) {}},
    {"button numbers out of range ignored", "but9 = 1,1,1,1\nbut23 = 1,1,1,1\nbut = 1,1,1,1",
     [](AppState&) {}},
    {"button 21 may be set", "but21 = 1,2,3,4", [](AppState& s) { SetButton(s, 21, 1, 2, 3, 4); }},
    {"button height is all after the third comma", "BUT10 = 1, 2, 3, 4,5",
     [](AppState& s) { SetButton(s, 10, 1, 2, 3, 4); }},
    {"button number in hex", "but$16 = 7,8,9,10",
     [](AppState& s) { SetButton(s, 22, 7, 8, 9, 10); }},
    {"port paths", "port5 = /dev/pts/3\nPORT7 = /dev/serial/by-id/usb-Nano_A1-if00",
     [](AppState& s) {
         s.port_paths[5] = "/dev/pts/3";
         s.port_paths[7] = "/dev/serial/by-id/usb-Nano_A1-if00";
     }},
    {"port number 0 or missing ignored", "port0 = /dev/a\nport = /dev/b\nportable = /dev/c",
     [](AppState&) {}},
    {"empty port path removes it", "port5 = /dev/pts/3\nport6 = /dev/pts/4\nport5 =",
     [](AppState& s) { s.port_paths[6] = "/dev/pts/4"; }},
    {"extras are flags",
     "reconnect = 5\ntimestamps = 1\nverify = -1\ntextcolours = 2\nholdview = 1\nsysnewline = 3"
     "\nstableports = 1",
     [](AppState& s) {
         s.reconnect = s.timestamps = s.verify = s.textcolours = s.holdview = s.sysnewline =
             s.stableports = true;
     }},
    {"extras off",
     "reconnect = 0\ntimestamps = x\nverify = 0\ntextcolours = 0\nholdview = 0\nsysnewline = 0"
     "\nstableports = 0",
     [](AppState&) {}},
    {"port lines Velko wrote carry its mark; any other comment is the user's",
     "port3 = /dev/serial/by-path/pci-0:2:1.0-port0  ; remembered by Velko\n"
     "port4 = /dev/pts/1 ; my board\nport5 = /dev/serial/by-id/x ;Remembered By Velko  \n"
     "port6 = /dev/y ; remembered by Velko, and changed by me\nport7 = /dev/z",
     [](AppState& s) {
         s.remembered_ports[3] = "/dev/serial/by-path/pci-0:2:1.0-port0";
         s.remembered_ports[5] = "/dev/serial/by-id/x";
         s.port_paths[4] = "/dev/pts/1";
         s.port_paths[6] = "/dev/y";
         s.port_paths[7] = "/dev/z";
     }},
    {"a number's last port line wins, marked or not",
     "port3 = /a ; remembered by Velko\nport3 = /b\nport4 = /c\nport4 = /d ; remembered by Velko"
     "\nport5 = /e ; remembered by Velko\nport5 =",
     [](AppState& s) {
         s.port_paths[3] = "/b";
         s.remembered_ports[4] = "/d";
     }},
    {"fallback rate", "blfallback = 57600", [](AppState& s) { s.blfallback = 57600; }},
    {"fallback outside the rates is off", "blfallback = 57600\nblfallback = 200", [](AppState&) {}},
    {"plot keys", "plot_points = 2000\nplot_min = -1.5\nplot_max = 3.3E3 ; volts",
     [](AppState& s) {
         s.plot_points = 2000;
         s.plot_min = -1.5;
         s.plot_max = 3300;
     }},
    {"plot points from 20 to 1000000",
     "plot_points = 20\nplot_points = 19\nplot_points = 1000001\nplot_points = x",
     [](AppState& s) { s.plot_points = 20; }},
    {"plot range that is no number is left",
     "plot_min = 2\nplot_min = abc\nplot_min = inf\n"
     "plot_max = 1,5\nplot_max = 0x10\nplot_max =",
     [](AppState& s) { s.plot_min = 2; }},
};

TEST(ApplySettingsText, OddLinesGiveTheirState) {
    for (const LineCase& c : kLineCases) {
        AppState got = DefaultState();
        ApplySettingsText(got, QByteArrayView(c.input.data(), qsizetype(c.input.size())));
        AppState want = DefaultState();
        c.expect(want);
        EXPECT_EQ(Describe(got), Describe(want)) << c.name;
    }
}

TEST(StripComment, CutsAtFirstSemicolonAndTrimsBlanksOnly) {
    EXPECT_EQ(StripComment(u"  com = 1  ; a ; b"), "com = 1");
    EXPECT_EQ(StripComment(u"; all comment"), "");
    EXPECT_EQ(StripComment(u"\tcom = 1\t"), "\tcom = 1\t");
    EXPECT_EQ(StripComment(u"   "), "");
}

TEST(SetDefaultButtonLayout, TwoRowsOfSixAndDonateLeftEmpty) {
    AppState s;
    SetDefaultButtonLayout(s);
    struct Entry {
        int nn;
        int64_t x, y;
    };
    const Entry kRows[] = {{10, 4, 3},    {12, 87, 3},   {13, 170, 3},  {14, 253, 3},
                           {20, 336, 3},  {18, 419, 3},  {22, 4, 24},   {15, 87, 24},
                           {16, 170, 24}, {17, 253, 24}, {11, 336, 24}, {19, 419, 24}};
    for (const Entry& e : kRows) {
        const auto i = static_cast<size_t>(e.nn - 10);
        EXPECT_EQ(s.ButtonLayout.x[i], e.x) << e.nn;
        EXPECT_EQ(s.ButtonLayout.y[i], e.y) << e.nn;
        EXPECT_EQ(s.ButtonLayout.width[i], 80) << e.nn;
        EXPECT_EQ(s.ButtonLayout.height[i], 18) << e.nn;
    }
    EXPECT_EQ(s.ButtonLayout.x[11] | s.ButtonLayout.y[11] | s.ButtonLayout.width[11] |
                  s.ButtonLayout.height[11],
              0);
}

TEST(SettingsFileText, DefaultsGiveTheGoldenFileAndReadBack) {
    const AppState defaults = DefaultState();
    const QByteArray text = SettingsFileText(defaults);
    EXPECT_EQ(text, ReadFixture("default.tpx"));

    AppState back;  // button layout all zero: every entry must come from the file
    ApplySettingsText(back, text);
    EXPECT_EQ(Describe(back), Describe(defaults));
}

TEST(SettingsFileText, ChangedStateSurvivesARoundTrip) {
    AppState s = DefaultState();
    s.com = 12;
    s.blbaud = 57600;
    s.termbaud = 57600;
    s.termbaud_default = 57600;
    s.echo = false;
    s.sysmsg = false;
    s.log_active = true;
    s.logfile = "20261222_140307_log.tpx";
    s.hexfile = "/home/anna/fw/blink.ino.hex";
    s.pagesize = 256;
    s.newline_rx = "";
    s.newline_tx = "\n";
    s.win_x = -1900;
    s.win_y = 40;
    s.win_w = 1280;
    s.win_h = 700;
    SetButton(s, 15, -10, 200, 90, 30);
    SetButton(s, 21, 1, 2, 3, 4);
    s.port_paths[40] = "/dev/pts/7";
    s.port_paths[3] = "/dev/serial/by-id/usb-Nano-if00";

    const QByteArray text = SettingsFileText(s);
    AppState back;
    ApplySettingsText(back, text);
    EXPECT_EQ(Describe(back), Describe(s));

    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 37 + 4 + 1);  // the last split piece is empty after the final LF
    EXPECT_EQ(lines[8],
              "logfile  = 20261222_140307_log.tpx  ; active log file, resumed "
              "automatically on next start\r");
    EXPECT_EQ(lines[11], "newline_rx =   ; CR LF CRLF or empty\r");
    EXPECT_EQ(lines[12], "newline_tx = LF  ; CR LF CRLF or empty\r");
    EXPECT_EQ(lines[15], "win_x = -1900\r");
    EXPECT_EQ(lines[29], "but15 = -10,200,90,30\r");
    EXPECT_EQ(lines[37], "\r");
    EXPECT_EQ(lines[38], "; Device paths for COM numbers: portN = /dev/...\r");
    EXPECT_EQ(lines[39], "port3 = /dev/serial/by-id/usb-Nano-if00\r");
    EXPECT_EQ(lines[40], "port40 = /dev/pts/7\r");
    EXPECT_EQ(lines[41], "");
}

TEST(SettingsFileText, ExtrasAreWrittenOnlyWhenSetAndReadBack) {
    AppState s = DefaultState();
    s.timestamps = true;
    s.blfallback = 57600;
    s.textcolours = true;
    s.port_paths[9] = "/dev/pts/2";
    const QByteArray text = SettingsFileText(s);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 37 + 5 + 3 + 1);
    EXPECT_EQ(lines[37], "\r");
    EXPECT_EQ(lines[38], "; Extras (0 = off)\r");
    EXPECT_EQ(lines[39], "timestamps = 1  ; arrival time before each received line, 1=on 0=off\r");
    EXPECT_EQ(lines[40],
              "blfallback = 57600  ; second bootloader rate to try when sync fails, 0=off\r");
    EXPECT_TRUE(lines[41].startsWith("textcolours = 1  ; "));
    EXPECT_EQ(lines[43], "; Device paths for COM numbers: portN = /dev/...\r");
    AppState back = DefaultState();
    ApplySettingsText(back, text);
    EXPECT_EQ(Describe(back), Describe(s));
}

TEST(SettingsFileText, RememberedPortLinesCarryTheirMarkBesideTheUsersLines) {
    AppState s = DefaultState();
    s.port_paths[3] = "/dev/pts/7";
    s.remembered_ports[1] = "/dev/serial/by-id/usb-Example_Board_EX1-if00-port0";
    s.remembered_ports[20] = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";
    for (const bool stable : {true, false}) {
        SCOPED_TRACE(stable ? "stableports on" : "stableports off: the lines are kept");
        s.stableports = stable;
        const QByteArray text = SettingsFileText(s);
        EXPECT_EQ(text.contains("\r\nstableports = 1  ; "), stable);
        const qsizetype at = text.indexOf("; Device paths for COM numbers");
        ASSERT_GE(at, 0);
        EXPECT_EQ(
            text.mid(at),
            "; Device paths for COM numbers: portN = /dev/...\r\n"
            "; a line marked \"remembered by Velko\" follows its USB adapter (stableports);\r\n"
            "; the lines without the mark are yours and stay as written\r\n"
            "port1 = /dev/serial/by-id/usb-Example_Board_EX1-if00-port0  ; remembered by "
            "Velko\r\n"
            "port3 = /dev/pts/7\r\n"
            "port20 = /dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0  ; remembered "
            "by Velko\r\n");
        AppState back = DefaultState();
        ApplySettingsText(back, text);
        EXPECT_EQ(Describe(back), Describe(s));
    }
}

TEST(SettingsFileText, PlotKeysAreWrittenOnlyWhenSetAndReadBack) {
    AppState s = DefaultState();
    s.plot_max = 0.1;  // the lower end 0 stays unwritten: it reads back as 0
    QList<QByteArray> lines = SettingsFileText(s).split('\n');
    ASSERT_EQ(lines.size(), 37 + 3 + 1);
    EXPECT_EQ(lines[39], "plot_max = 0.1  ; fixed plot range, highest value\r");
    s.plot_points = 2000;
    s.plot_min = -1e-9;
    const QByteArray text = SettingsFileText(s);
    lines = text.split('\n');
    ASSERT_EQ(lines.size(), 37 + 5 + 1);
    EXPECT_EQ(lines[39],
              "plot_points = 2000  ; samples in view when the plot (Ctrl+P) opens, 0=500\r");
    EXPECT_EQ(lines[40],
              "plot_min = -1e-09  ; fixed plot range, lowest value; plot_min and plot_max "
              "0=automatic\r");
    AppState back = DefaultState();
    ApplySettingsText(back, text);
    EXPECT_EQ(Describe(back), Describe(s));
    EXPECT_EQ(back.plot_min, -1e-9);
    EXPECT_EQ(back.plot_max, 0.1);
}

TEST(SettingsFileText, WritesTheDefaultRateAndOnlyAnActiveLog) {
    AppState s = DefaultState();
    s.termbaud = 9600;  // a live switch, not stored as the default
    s.logfile = "old_log.tpx";
    s.log_active = false;
    const QByteArray text = SettingsFileText(s);
    EXPECT_TRUE(text.contains("\r\ntermbaud = 115200  ; terminal baud rate\r\n"));
    EXPECT_TRUE(text.contains("\r\nlogfile  =   ; no active log file\r\n"));
    EXPECT_FALSE(text.contains("old_log"));
    EXPECT_FALSE(text.contains("Device paths"));
    EXPECT_FALSE(text.contains("\nport"));
}

// Runs a test inside a fresh, empty working directory.
class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        old_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(old_); }
    void WriteSettings(const QByteArray& bytes) {
        QFile f(QString::fromLatin1(kSettingsFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir dir_;
    QString old_;
};

TEST_F(SettingsFileTest, MissingFileLeavesDefaultsWithTheButtonLayout) {
    RecordedApp app;
    LoadSettings(app);
    EXPECT_EQ(Describe(app.s), Describe(DefaultState()));
}

TEST_F(SettingsFileTest, SavedFileLoadsBackAndSetsTheDefaultRate) {
    RecordedApp first;
    LoadSettings(first);
    first.s.com = 5;
    first.s.termbaud_default = 38400;
    first.s.port_paths[5] = "/dev/pts/2";
    ASSERT_TRUE(SaveSettings(first).ok);
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{kSettingsFile});

    RecordedApp second;
    LoadSettings(second);
    EXPECT_EQ(second.s.com, 5);
    EXPECT_EQ(second.s.termbaud, 38400);
    EXPECT_EQ(second.s.termbaud_default, 38400);
    EXPECT_EQ(second.s.port_paths, first.s.port_paths);
}

TEST_F(SettingsFileTest, SaveOntoAFolderFailsAndLeavesIt) {
    ASSERT_TRUE(QDir().mkdir(QString::fromLatin1(kSettingsFile)));
    RecordedApp app;
    LoadSettings(app);  // a folder cannot be read as settings
    EXPECT_EQ(Describe(app.s), Describe(DefaultState()));
    EXPECT_FALSE(SaveSettings(app).ok);
    EXPECT_TRUE(QFileInfo(QString::fromLatin1(kSettingsFile)).isDir());
    EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
}

TEST_F(SettingsFileTest, GarbageLoadsAndKeepsWhatDefaultsItCan) {
    QByteArray bytes = ReadFixture("garbage.tpx");
    bytes += QByteArray(1 << 20, 'x') + " = 1\n";  // a megabyte-long unknown key
    bytes += "pagesize = 256" + QByteArray(1 << 20, ' ') + "junk\r\n";
    WriteSettings(bytes);
    RecordedApp app;
    LoadSettings(app);

    AppState want = DefaultState();
    want.blbaud = 57600;  // the one good line after the junk
    want.echo = true;     // 30 digits saturate, and any number but 0 is on
    want.win_w = 240;
    want.hexfile = "second.hex";
    want.pagesize = 256;
    SetButton(want, 13, kMax, std::numeric_limits<int64_t>::min(), 7, 7);
    EXPECT_EQ(Describe(app.s), Describe(want));
}

TEST_F(SettingsFileTest, ReadsNoFurtherThan16MiB) {
    const QByteArray filler = "; " + QByteArray(kSettingsReadLimit - 16, '-') + "\r\n";
    ASSERT_EQ(filler.size(), kSettingsReadLimit - 12);
    WriteSettings(filler + "com = 7\ncom = 9\n");  // "com = 7" ends 4 bytes before the limit
    RecordedApp app;
    LoadSettings(app);
    EXPECT_EQ(app.s.com, 7);
}

}  // namespace
}  // namespace velko
