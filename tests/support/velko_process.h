// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// The real velko program as a user starts it from a shell: a process of its
// own, in a folder of the test's choosing.
namespace velko {

struct ProgramRun {
    int status = -1;  // -1: it did not end in time, or crashed
    QString out, err;
};

// The environment of a machine without a display: no X, no Wayland, and no
// toolkit platform chosen, so anything that needed one would fail.
inline QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// The window on the offscreen platform, for runs that open it.
inline QProcessEnvironment Offscreen() {
    QProcessEnvironment env = WithoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// 'in_child' runs in the new process before velko starts (to drop root's rights);
// 'program' is another copy of velko to start (empty: the one just built).
inline void StartProgram(QProcess& p, const QStringList& args, const QString& folder,
                         const QProcessEnvironment& env, const std::function<void()>& in_child = {},
                         const QString& program = {}) {
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(env);
    if (in_child) p.setChildProcessModifier(in_child);
    p.start(program.isEmpty() ? QStringLiteral(VELKO_EXE) : program, args);
    p.waitForStarted(10000);
}

// Runs velko to its end, at most 'timeout_ms' (a bound for a hung run, not a measurement).
inline ProgramRun RunProgram(const QStringList& args, const QString& folder,
                             const QProcessEnvironment& env = WithoutDisplay(),
                             int timeout_ms = 60000, const std::function<void()>& in_child = {},
                             const QString& program = {}) {
    QProcess p;
    StartProgram(p, args, folder, env, in_child, program);
    ProgramRun r;
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(5000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.status = p.exitCode();
    }
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The names in 'folder', hidden ones too.
inline QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace velko
