// SPDX-License-Identifier: GPL-3.0-or-later
// velko-board: the virtual Arduino Nano for Velko's end-to-end tests and demo.
//
// The first line on standard output is the pseudo-terminal to open. Later lines
// report finished flash dumps. Diagnostics go to standard error.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board.h"

#ifndef VELKO_OPTIBOOT_DIR
#define VELKO_OPTIBOOT_DIR "."
#endif

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_dump = 0;
int g_report_fd = STDOUT_FILENO;

void OnStop(int) {
    g_stop = 1;
}
void OnDump(int) {
    g_dump = 1;
}

void Report(const std::string& line) {
    std::string text = line + "\n";
    // Best effort: a reader that went away must not stop the board.
    ssize_t n = ::write(g_report_fd, text.data(), text.size());
    (void)n;
}

void Usage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: velko-board [options]\n"
        "  --app FILE.hex          application image to start with\n"
        "  --bootloader FILE.hex   bootloader image (default: the built optiboot)\n"
        "  --bootloader-baud RATE  pick the built optiboot for RATE (default 115200)\n"
        "  --dump PATH             write the flash here at exit and on SIGUSR1\n"
        "                          (PATH ending in .hex: Intel HEX, else 32768 raw bytes)\n"
        "  --link PATH             keep a symlink PATH -> the pty while running\n"
        "  --mute                  no bootloader, and nothing reaches the host\n"
        "  --report-resets         a line \"reset: WHY\" for each reset from the host\n"
        "  --stop-after-pages N    the bootloader hangs at page write N+1 after a reset\n"
        "  --drop-page N           page N (byte address N*128) is answered but never written\n"
        "  --verbose               resets and overruns on stderr\n");
}

bool TakeValue(int argc, char** argv, int& i, std::string& value) {
    if (i + 1 >= argc) {
        std::fprintf(stderr, "velko-board: %s needs a value\n", argv[i]);
        return false;
    }
    value = argv[++i];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    velko::board::BoardOptions options;
    std::string boot_baud = "115200";
    std::string bootloader;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--app") {
            if (!TakeValue(argc, argv, i, options.app_hex)) return 2;
        } else if (arg == "--bootloader") {
            if (!TakeValue(argc, argv, i, bootloader)) return 2;
        } else if (arg == "--bootloader-baud") {
            if (!TakeValue(argc, argv, i, boot_baud)) return 2;
        } else if (arg == "--dump") {
            if (!TakeValue(argc, argv, i, options.dump_path)) return 2;
        } else if (arg == "--link") {
            if (!TakeValue(argc, argv, i, options.link_path)) return 2;
        } else if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--report-resets") {
            options.report_resets = true;
        } else if (arg == "--stop-after-pages") {
            if (!TakeValue(argc, argv, i, value)) return 2;
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 0) {
                std::fprintf(stderr, "velko-board: --stop-after-pages wants a count >= 0\n");
                return 2;
            }
            options.stop_after_pages = static_cast<int>(n);
        } else if (arg == "--drop-page") {
            if (!TakeValue(argc, argv, i, value)) return 2;
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 0 || n >= 256) {
                std::fprintf(stderr, "velko-board: --drop-page wants a page 0..255\n");
                return 2;
            }
            options.drop_page = static_cast<int>(n);
        } else if (arg == "--verbose" || arg == "-v") {
            options.verbose = true;
        } else {
            std::fprintf(stderr, "velko-board: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (!options.mute)
        options.bootloader_hex =
            !bootloader.empty()
                ? bootloader
                : std::string(VELKO_OPTIBOOT_DIR) + "/optiboot_atmega328_" + boot_baud + ".hex";

    // Standard output carries the board's report lines only: anything the
    // simulator prints goes to standard error instead.
    g_report_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (g_report_fd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("velko-board: stdout");
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sa.sa_handler = OnDump;
    sigaction(SIGUSR1, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    velko::board::Board board(options);
    std::string error = board.start();
    if (!error.empty()) {
        std::fprintf(stderr, "velko-board: %s\n", error.c_str());
        return 1;
    }
    Report(board.pty_path());
    board.run(g_stop, g_dump, Report);
    if (!options.dump_path.empty()) {
        error = board.dump_flash();
        if (!error.empty()) {
            std::fprintf(stderr, "velko-board: %s\n", error.c_str());
            return 1;
        }
        Report("flash dumped to " + options.dump_path);
    }
    return 0;
}
