// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace velko {

// While it lives, file permissions hold for this thread even when the tests run
// as root, who otherwise reads a file of mode 000 as any other. Capabilities
// belong to a thread, so the rest of the process keeps its own.
class PermissionsHold {
public:
    PermissionsHold() {
        ok_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!ok_) return;
        __user_cap_data_struct data[2];
        std::memcpy(data, saved_, sizeof data);
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = syscall(SYS_capset, &header_, data) == 0;
    }
    ~PermissionsHold() {
        if (ok_) syscall(SYS_capset, &header_, saved_);
    }
    PermissionsHold(const PermissionsHold&) = delete;
    PermissionsHold& operator=(const PermissionsHold&) = delete;
    bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

// What is at 'path' without following a link: its kind, its permission bits
// and its content or link target, so that a test can tell it was left alone.
inline std::string DescribeNode(const QString& path) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    const QString mode = QString::number(st.st_mode & 07777, 8);
    QString d;
    if (S_ISLNK(st.st_mode)) {
        d = "link to " + QFile::symLinkTarget(path);
    } else if (S_ISFIFO(st.st_mode)) {
        d = "fifo " + mode;
    } else if (S_ISDIR(st.st_mode)) {
        d = "folder " + mode;
    } else if (S_ISCHR(st.st_mode)) {
        d = QStringLiteral("char device %1,%2 %3")
                .arg(major(st.st_rdev))
                .arg(minor(st.st_rdev))
                .arg(mode);
    } else {
        QFile f(path);
        d = "file " + mode + " " +
            QString::fromUtf8(f.open(QIODevice::ReadOnly) ? f.readAll() : "<unreadable>");
    }
    return d.toStdString();
}

// A character device node like /dev/null's, made in a test folder so that
// nothing of the system is at stake; false where nodes cannot be made (not
// root, or a container without the right to make them).
inline bool MakeNullDevice(const QString& path) {
    return mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

}  // namespace velko
