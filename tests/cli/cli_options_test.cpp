// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "cli/cli_options.h"

namespace velko {
namespace {

struct ArgsCase {
    QStringList args;
    CliOptions options;  // when 'error' is empty
    QString error;
};

CliOptions Upload(const char* file, const char* port, int64_t baud = 0, bool verify = false) {
    CliOptions o;
    o.mode = CliMode::flash;
    o.file = file;
    o.port = port;
    o.baud = baud;
    o.verify = verify;
    return o;
}

CliOptions Read(const char* file, const char* port, int64_t baud = 0) {
    CliOptions o = Upload(file, port, baud);
    o.mode = CliMode::read;
    return o;
}

CliOptions Mode(CliMode mode, bool desktop = false) {
    CliOptions o;
    o.mode = mode;
    o.desktop = desktop;
    return o;
}

TEST(CommandLine, EveryArgumentIsKnownOrAnError) {
    const ArgsCase cases[] = {
        {{}, Mode(CliMode::window), ""},
        {{"--desktop"}, Mode(CliMode::window, true), ""},
        {{"--help"}, Mode(CliMode::help), ""},
        {{"--version"}, Mode(CliMode::version), ""},
        {{"--flash", "a.hex", "--port", "COM3"}, Upload("a.hex", "COM3"), ""},
        {{"--port", "/dev/ttyUSB0", "--verify", "--flash", "b c.hex", "--baud", "57600"},
         Upload("b c.hex", "/dev/ttyUSB0", 57600, true),
         ""},
        {{"--flash=a.hex", "--port=ttyACM0", "--baud=115200"},
         Upload("a.hex", "ttyACM0", 115200),
         ""},
        {{"--flash=-odd.hex", "--port", "COM1"}, Upload("-odd.hex", "COM1"), ""},
        {{"--read", "dump.hex", "--port", "COM1"}, Read("dump.hex", "COM1"), ""},
        {{"--read", "dump.hex", "--port", "COM1", "--baud", "300"},
         Read("dump.hex", "COM1", 300),
         ""},

        {{"--fash", "a.hex"}, {}, "unknown option --fash"},
        {{"-h"}, {}, "unknown option -h"},
        {{"--"}, {}, "unknown option --"},
        {{"--help=1"}, {}, "--help takes no value"},
        {{"--verify=yes", "--flash", "a", "--port", "COM1"}, {}, "--verify takes no value"},
        {{"a.hex"}, {}, "unexpected argument a.hex"},
        {{"--flash", "a.hex", "--port", "COM1", "extra"}, {}, "unexpected argument extra"},
        {{"--flash"}, {}, "--flash needs a FILE"},
        {{"--flash", "--port", "COM1"}, {}, "--flash needs a FILE"},
        {{"--flash=", "--port", "COM1"}, {}, "--flash needs a FILE"},
        {{"--read", "x.hex", "--port"}, {}, "--port needs a PORT"},
        {{"--flash", "a.hex", "--port", "COM1", "--baud"}, {}, "--baud needs a rate"},
        {{"--flash", "a.hex", "--port", "COM1", "--baud", "fast"},
         {},
         "--baud fast is not a rate from 300 to 4000000"},
        {{"--flash", "a.hex", "--port", "COM1", "--baud", "57600x"},
         {},
         "--baud 57600x is not a rate from 300 to 4000000"},
        {{"--flash", "a.hex", "--port", "COM1", "--baud", "+9600"},
         {},
         "--baud +9600 is not a rate from 300 to 4000000"},
        {{"--flash", "a.hex", "--port", "COM1", "--baud", "299"},
         {},
         "--baud 299 is not a rate from 300 to 4000000"},
        {{"--flash", "a.hex", "--port", "COM1", "--baud", "4000001"},
         {},
         "--baud 4000001 is not a rate from 300 to 4000000"},
        {{"--flash", "a.hex"}, {}, "--flash needs --port PORT"},
        {{"--read", "a.hex"}, {}, "--read needs --port PORT"},
        {{"--flash", "a.hex", "--port", "COM1", "--port", "COM2"}, {}, "--port given twice"},
        {{"--flash", "a.hex", "--read", "b.hex", "--port", "COM1"},
         {},
         "--flash and --read cannot be used together"},
        {{"--version", "--help"}, {}, "--help and --version cannot be used together"},
        {{"--desktop", "--flash", "a.hex", "--port", "COM1"},
         {},
         "--flash and --desktop cannot be used together"},
        {{"--port", "COM1"}, {}, "--port only goes with --flash or --read"},
        {{"--help", "--baud", "9600"}, {}, "--baud only goes with --flash or --read"},
        {{"--read", "a.hex", "--port", "COM1", "--verify"}, {}, "--verify only goes with --flash"},
        {{"--verify"}, {}, "--verify only goes with --flash"},
    };
    for (const ArgsCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliParse p = ParseCommandLine(c.args);
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.ok(), c.error.isEmpty());
        if (!p.ok()) continue;
        EXPECT_EQ(p.options.mode, c.options.mode);
        EXPECT_EQ(p.options.desktop, c.options.desktop);
        EXPECT_EQ(p.options.file, c.options.file);
        EXPECT_EQ(p.options.port, c.options.port);
        EXPECT_EQ(p.options.baud, c.options.baud);
        EXPECT_EQ(p.options.verify, c.options.verify);
    }
}

TEST(CommandLine, ArgumentsComeFromArgvAfterTheProgramName) {
    char prog[] = "velko", flash[] = "--flash", file[] = "K\xC3\xBChler.hex";
    char* argv[] = {prog, flash, file, nullptr};
    EXPECT_EQ(ArgumentsOf(3, argv), (QStringList{"--flash", "K\u00FChler.hex"}));
    EXPECT_EQ(ArgumentsOf(1, argv), QStringList{});
}

}  // namespace
}  // namespace velko
