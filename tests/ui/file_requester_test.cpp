// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_asker.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include <optional>

#include "app/messages.h"
#include "drive_modal.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/input_dialog.h"
#include "ui/windowed.h"

namespace velko {
namespace {

// The program's own answers, requesters and dialogs; the toolkit's file
// dialog rather than a desktop one, so it can be driven offscreen.
struct RequesterApp : WindowApp {
    WindowAsker real{window, QFileDialog::DontUseNativeDialog};
    RequesterApp() { app.p.ask = &real; }
};

QByteArray FileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

using Arm = std::function<void()>;

struct RequesterCase {
    const char* name;
    // Opens the requester as the user does; 'arm' runs just before it opens.
    void (*open)(RequesterApp& t, const Arm& arm);
    const char* title;
    QStringList filters;
    void (*chosen)(RequesterApp& t, const QString& path);
    void (*cancelled)(RequesterApp& t, const QString& path);
};

const RequesterCase kRequesters[] = {
    {"Log",
     [](RequesterApp& t, const Arm& arm) {
         const auto mode = WhenOpen<InputWindow>([arm](InputWindow* w) {
             arm();
             w->ok->click();
         });
         t.window.Button(kLogButton)->click();
     },
     "Select log file",
     {"Log (*.tpx)", "Text (*.txt)", "All (*)"},
     [](RequesterApp& t, const QString& path) {
         EXPECT_TRUE(t.app.s.log_active);
         EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] Log started: " + path));
         EXPECT_TRUE(FileText(path).startsWith("before\r\n"));  // appended to, not replaced
     },
     [](RequesterApp& t, const QString&) {
         EXPECT_FALSE(t.app.s.log_active);
         EXPECT_EQ(t.window.Button(kLogButton)->text(), "Log is OFF");
     }},
    {"HEX File",
     [](RequesterApp& t, const Arm& arm) {
         QApplication::setActiveWindow(nullptr);  // as without a window manager
         arm();
         t.window.Button(kHexFileButton)->click();
     },
     "Select HEX file",
     {"Intel HEX (*.hex)", "All (*)"},
     [](RequesterApp& t, const QString& path) {
         EXPECT_EQ(t.app.s.hexfile, path);
         EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] HEX: " + path));
     },
     [](RequesterApp& t, const QString&) { EXPECT_EQ(t.app.s.hexfile, ""); }},
    {"Ctrl+S",
     [](RequesterApp& t, const Arm& arm) {
         SystemMessage(t.app, "on display");
         arm();
         QTest::keyClick(t.window.input, Qt::Key_S, Qt::ControlModifier);
     },
     "Save log display",
     {"Text (*.txt)", "All (*)"},
     [](RequesterApp& t, const QString& path) {
         const QByteArray written = FileText(path);
         EXPECT_EQ(written, "[SYS] on display\n");
         EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] Log saved: " + path));
     },
     [](RequesterApp&, const QString& path) { EXPECT_EQ(FileText(path), "before\r\n"); }},
    {"Ctrl+E",
     [](RequesterApp& t, const Arm& arm) {
         t.app.rx_since_open.Append("x:1\r\nx:2 y:-3\r\n");
         QTest::keyClick(t.window.input, Qt::Key_P, Qt::ControlModifier);
         arm();
         QTest::keyClick(t.window.input, Qt::Key_E, Qt::ControlModifier);
     },
     "Export plot data",
     {"CSV (*.csv)", "All (*)"},
     [](RequesterApp& t, const QString& path) {
         EXPECT_EQ(FileText(path), "sample,x,y\r\n0,1,\r\n1,2,-3\r\n");
         EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] Plot data saved: " + path));
         EXPECT_NE(t.window.plot, nullptr);
     },
     [](RequesterApp& t, const QString& path) {
         EXPECT_EQ(FileText(path), "before\r\n");
         EXPECT_NE(t.window.plot, nullptr);
     }},
};

// Each requester is opened from the running program's loop, answered, and the
// loop must still be running afterwards: only the close box, Alt+X and Alt+R end it.
TEST(FileRequester, ChoosingOrCancellingKeepsTheProgramRunning) {
    for (const RequesterCase& c : kRequesters) {
        for (const bool choose : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (choose ? " chosen" : " cancelled"));
            RequesterApp t;
            t.app.s.hexfile.clear();
            const QString path = t.dir.filePath("existing.txt");
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("before\r\n");
            }
            std::optional<ModalPlay> requester;
            const Arm arm = [&] {
                requester = WhenOpen<QFileDialog>([&](QFileDialog* d) {
                    EXPECT_EQ(d->parentWidget(), &t.window);
                    EXPECT_EQ(d->windowTitle(), c.title);
                    EXPECT_EQ(d->nameFilters(), c.filters);
                    EXPECT_EQ(d->selectedNameFilter(), c.filters.first());
                    if (!choose) {
                        d->reject();
                        return;
                    }
                    // A question about the existing file would stop here: answer it and fail.
                    QTimer::singleShot(0, d, [] {
                        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                        if (!box) return;
                        ADD_FAILURE() << "asked before an existing file was chosen";
                        box->reject();
                    });
                    d->selectFile(path);
                    static_cast<QDialog*>(d)->accept();  // as the dialog's own button does
                });
            };
            QObject scope;  // callbacks that never ran die with the case
            bool ran_on = false;
            QTimer::singleShot(0, &scope, [&] {
                c.open(t, arm);
                // Behind whatever closing the requester queued: nothing but the
                // Alt+X here may have asked the loop to end.
                QTimer::singleShot(0, &scope, [&] {
                    ran_on = true;
                    EXPECT_FALSE(t.window.quit_requested) << "the requester ended the loop";
                    // The keys work again at once (Alt+X, Return): without a window
                    // manager nobody else gives the main window the keyboard back.
                    QCoreApplication::processEvents();  // delivers a pending activation
                    EXPECT_EQ(QApplication::activeWindow(), &t.window);
                    DispatchMenuEvent(t.window, kQuit);
                });
            });
            RunEventLoop(t.window);
            EXPECT_TRUE(ran_on) << "the loop ended with the requester";
            EXPECT_TRUE(t.window.isEnabled());
            EXPECT_EQ(t.window.focusWidget(), t.window.input);
            if (choose)
                c.chosen(t, path);
            else
                c.cancelled(t, path);
        }
    }
}

TEST(FileRequester, PatternListsBecomeFiltersWithEachPatternOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"Log (*.tpx)|*.tpx|Text (*.txt)|*.txt|All|*.*", "Log (*.tpx);;Text (*.txt);;All (*)"},
        {"HEX files|*.hex|All files|*.*", "HEX files (*.hex);;All files (*)"},
        {"Everything (*.*)|*.*", "Everything (*)"},
        {"Two (*.hex;*.ihx)|*.hex;*.ihx", "Two (*.hex *.ihx)"},
        {"Other (*.txt)|*.log", "Other (*.txt) (*.log)"},  // a label that names something else
        {"", ""},
        {"Unpaired", ""},
    };
    for (const auto& [patterns, filter] : cases)
        EXPECT_EQ(QtFilterFromPatterns(patterns), filter) << patterns;
}

}  // namespace
}  // namespace velko
