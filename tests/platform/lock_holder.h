// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStringList>

// A second Velko's claim on a folder, in a process of its own: it reports one
// line (held, taken PID, failed TEXT) and keeps its lock until End or Kill.
struct LockHolder {
    QProcess process;
    QString line;

    explicit LockHolder(const QStringList& args,
                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VELKO_LOCK_HOLDER), args);
        if (!process.waitForStarted(10000)) return;
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000)) return;
        line = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~LockHolder() { Kill(); }
    int64_t pid() const { return process.processId(); }
    // Lets it end as a Velko that quits does.
    void End() {
        process.closeWriteChannel();
        process.waitForFinished(10000);
    }
    // Ends it as a crash would: no chance to release anything.
    void Kill() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(10000);
    }
};
