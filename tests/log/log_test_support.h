// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>
#include <string>

#include "log/log_file.h"
#include "platform/fake_clock.h"
#include "platform/fake_seams.h"
#include "platform/fake_serial_port.h"
#include "support/recording_view.h"

// Readable failures: the text instead of its UTF-16 code units.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko {

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs each test in its own empty working folder, since the settings file the
// log start writes lives there.
class LogFolderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        app.p.port = &port;
        app.p.clock = &clock;
        app.p.tone = &tone;
        app.p.ask = &ask;
    }
    void TearDown() override {
        CloseLogFile(app);
        QDir::setCurrent(previous);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString previous;
    FakeClock clock;
    FakeSerialPort port{clock};
    FakeTone tone{&clock};
    ScriptedAsker ask;
    RecordedApp app;
};

}  // namespace velko
