// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_rig.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/title.h"
#include "flash/hex_records.h"
#include "serial/connection.h"
#include "ui/windowed.h"
#include "velko_board_paths.h"

namespace velko::e2e {

namespace {
constexpr int kDumpWaitMs = 5000;
constexpr int kLoopSliceMs = 20;

bool CableLoaded() {
    std::ifstream maps("/proc/self/maps");
    const std::string mapped(std::istreambuf_iterator<char>(maps), {});
    return mapped.find("/libvelko-cable.so") != std::string::npos;
}
}  // namespace

VelkoOnBoard::VelkoOnBoard() : old_cwd_(QDir::currentPath()) {
    app.p = Platform{&port, &clock, &tone, &ask, &browser, &restarter};
    app.show_with(window, window);
    QDir::setCurrent(dir_.path());
    app.device_root = dir_.path();  // only the board in the port list
    dump_ = dir_.filePath("flash.bin").toStdString();
}

VelkoOnBoard::~VelkoOnBoard() {
    app.timers.stop();
    DisconnectPort(app);
    board_.stop();
    QDir::setCurrent(old_cwd_);
}

bool VelkoOnBoard::Start(const std::vector<std::string>& extra, std::string& error) {
    if (!CableLoaded()) {
        error = std::string(
                    "the board's cable is not loaded: run this through ctest, or with "
                    "LD_PRELOAD=") +
                VELKO_CABLE_PRELOAD;
        return false;
    }
    std::vector<std::string> args{VELKO_BOARD_EXE, "--app", VELKO_DEMO_HEX,
                                  "--dump",        dump_,   "--report-resets"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!board_.start(args, error)) return false;
    StartUp(window);
    app.s.port_paths[kBoardCom] = QString::fromStdString(board_.pty());
    app.s.com = kBoardCom;
    if (ConnectPort(app, kBoardCom, app.s.termbaud) != 1) {
        error = "COM9 did not open on " + board_.pty();
        return false;
    }
    UpdateTitle(app);
    return true;
}

bool VelkoOnBoard::WaitForReceived(const QString& text, int timeout_ms, qsizetype from) {
    const int64_t end = clock.now_ms() + timeout_ms;
    while (!app.s.RxText.mid(from).contains(text)) {
        if (clock.now_ms() >= end) return false;
        QEventLoop loop;
        QTimer::singleShot(kLoopSliceMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

std::vector<uint8_t> VelkoOnBoard::Flash() {
    if (!board_.dump(kDumpWaitMs)) return {};
    std::ifstream in(dump_, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

QStringList VelkoOnBoard::Messages() const {
    QStringList out;
    for (const QString& line : app.s.TerminalText.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("[SYS] ")) out << line.mid(6);
    return out;
}

bool VelkoOnBoard::TimersRunning() const {
    for (const Timer n : kAllTimers)
        if (!app.timers.timer(n).isActive()) return false;
    return true;
}

void RunWithCable(char** argv) {
    static const char kTried[] = "VELKO_CABLE_TRIED";  // once: a cable that fails to load stays out
    if (CableLoaded() || getenv(kTried)) {
        unsetenv(kTried);
        return;
    }
    const char* others = getenv("LD_PRELOAD");
    const std::string preload =
        std::string(VELKO_CABLE_PRELOAD) + (others && *others ? std::string(" ") + others : "");
    setenv(kTried, "1", 1);
    setenv("LD_PRELOAD", preload.c_str(), 1);
    execv("/proc/self/exe", argv);
    unsetenv("LD_PRELOAD");
    if (others) setenv("LD_PRELOAD", others, 1);
    unsetenv(kTried);
}

std::vector<uint8_t> ImageOfHexFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = f.readAll();
    const auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                size_t(text.size()));
    return BuildFlashImage(bytes, 128).image;
}

}  // namespace velko::e2e
