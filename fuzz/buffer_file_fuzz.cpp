// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the buffer-file reader in pieces whose sizes the
// input chooses, as blocks of a large file would arrive. However the bytes are
// cut, the text must be the one the whole file decodes to: line ends made one
// LF, a last line ended, U+FFFD for what is not UTF-8, the last characters kept.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "terminal/buffer_file.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// The loaded text as the whole file gives it at once.
QString WholeFileText(QByteArrayView bytes, qsizetype keep) {
    QByteArray lf(bytes.toByteArray());
    lf.replace("\r\n", "\n").replace('\r', '\n');
    QString text = QString::fromUtf8(lf);
    if (!bytes.isEmpty() && bytes.back() != '\n' && bytes.back() != '\r') text += u'\n';
    return text.right(keep);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the piece sizes, the second how much is kept (small
    // enough that the cut is exercised too).
    const int step = data[0] % 16 + 1;
    const qsizetype keep = data[1] < 128 ? velko::kRxTextCap : data[1] % 64 + 1;
    const QByteArrayView file(data + 2, qsizetype(size - 2));

    velko::BufferTextBuilder builder(false, false, keep);
    for (qsizetype at = 0, piece = step; at < file.size(); at += piece, piece = piece % 7 + step)
        builder.Add(file.sliced(at, std::min(piece, file.size() - at)));
    const QString text = builder.Finish();

    Require(text.size() <= keep && text.size() <= velko::kRxTextCap);
    Require(!text.contains(u'\r'));
    Require(text.isEmpty() || text.back() == u'\n');
    Require(text == WholeFileText(file, keep));
    return 0;
}
