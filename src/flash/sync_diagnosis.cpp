// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/sync_diagnosis.h"

#include <algorithm>

#include "app/number_text.h"
#include "flash/nano_rates.h"

namespace velko {

namespace {

// A USB adapter often passes on one or two bytes of garbage while the board's
// TX pin floats during its reset; that much says nothing.
constexpr size_t kStrayBytes = 2;
// A sketch's output is text with the odd control byte; bytes of another rate
// fall on printable codes only by chance, far less often than this.
constexpr int kTextPercent = 90;
constexpr size_t kShownBytes = 40;

bool IsTextByte(uint8_t b) {
    return (b >= 0x20 && b <= 0x7E) || b == '\r' || b == '\n' || b == '\t';
}

// Length of the UTF-8 sequence for a non-ASCII character at the start of
// 'bytes', 0 when there is none: a sketch may print a degree sign or an
// umlaut, while bytes of another rate seldom line up as one.
size_t Utf8Length(std::span<const uint8_t> bytes) {
    const uint8_t lead = bytes[0];
    const size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
    if (n == 0 || bytes.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
    }
    return n;
}

// How many of 'bytes' belong to printable text, line ends and tabs.
int64_t TextBytes(std::span<const uint8_t> bytes) {
    int64_t text = 0;
    for (size_t i = 0; i < bytes.size();) {
        if (IsTextByte(bytes[i])) {
            ++text;
            ++i;
        } else if (const size_t n = Utf8Length(bytes.subspan(i))) {
            text += int64_t(n);
            i += n;
        } else {
            ++i;
        }
    }
    return text;
}

// Printable text as it is (UTF-8 characters included), every other byte as
// "[" + hex + "]", so the text stays on one line and shows no control codes.
QString SafeText(std::span<const uint8_t> bytes) {
    QString out;
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t b = bytes[i];
        if (b >= 0x20 && b <= 0x7E) {
            out += QLatin1Char(char(b));
            ++i;
        } else if (const size_t n = Utf8Length(bytes.subspan(i))) {
            out += QString::fromUtf8(reinterpret_cast<const char*>(&bytes[i]), qsizetype(n));
            i += n;
        } else {
            out += u'[' + QString::number(b, 16).toUpper() + u']';
            ++i;
        }
    }
    return out;
}

QString NothingText(int64_t total, RateSetting setting) {
    const QString what = total == 0 ? QStringLiteral("Nothing came back")
                                    : QStringLiteral("Nothing but ") + N(total) +
                                          (total == 1 ? QStringLiteral(" stray byte")
                                                      : QStringLiteral(" stray bytes")) +
                                          QStringLiteral(" came back");
    const QString when = setting == RateSetting::window
                             ? QStringLiteral("just after Flash")
                             : QStringLiteral("just after starting the upload");
    return QStringLiteral("Flash: ") + what +
           QStringLiteral(
               " during the sync: wrong port, or the reset does not reach the board (DTR not "
               "wired? On a board without auto-reset press its reset button ") +
           when + QStringLiteral(")");
}

QString TextText(std::span<const uint8_t> heard, int64_t blbaud) {
    const auto shown = heard.first(std::min(heard.size(), kShownBytes));
    const QString more = heard.size() > kShownBytes ? QStringLiteral("...") : QString();
    return QStringLiteral(
               "Flash: The sketch kept running: the reset did not happen, or the bootloader "
               "does not listen at ") +
           N(blbaud) + QStringLiteral(" baud; it sent \"") + SafeText(shown) + more +
           QStringLiteral("\"");
}

// The other Nano rate went unanswered too: the board's bootloader, if any,
// listens at a rate of its own.
QString NeitherRateText(int64_t total, int64_t blbaud, int64_t also_tried, RateSetting setting) {
    const QString how = setting == RateSetting::window
                            ? QStringLiteral("set BL-Baud to its bootloader's rate")
                            : QStringLiteral("--baud with its bootloader's rate");
    return QStringLiteral("Flash: ") + N(total) +
           QStringLiteral(" bytes came back that are not text: the board talks at ") +
           QStringLiteral("neither ") + N(blbaud) + QStringLiteral(" nor ") + N(also_tried) +
           QStringLiteral(" baud (") + how + QStringLiteral(", or blbaud in velko.tpx)");
}

QString NoiseText(int64_t total, int64_t blbaud, RateSetting setting) {
    const int64_t other = OtherNanoRate(blbaud);
    const QString how =
        setting == RateSetting::window
            ? QStringLiteral("set BL-Baud to ") + N(other) + QStringLiteral(", or blbaud = ") +
                  N(other) + QStringLiteral(" in velko.tpx")
            : QStringLiteral("--baud ") + N(other) + QStringLiteral(", or blbaud = ") + N(other) +
                  QStringLiteral(" in velko.tpx");
    return QStringLiteral("Flash: ") + N(total) +
           QStringLiteral(" bytes came back that are not text: the board talks at another ") +
           QStringLiteral("rate than ") + N(blbaud) + QStringLiteral(" baud; ") +
           (other == kOldNanoBaud ? QStringLiteral("older") : QStringLiteral("newer")) +
           QStringLiteral(" Nano bootloaders listen at ") + N(other) + QStringLiteral(" (") + how +
           QStringLiteral(")");
}

}  // namespace

void SyncRecorder::add(std::span<const uint8_t> bytes) {
    total_ += int64_t(bytes.size());
    const size_t room = kKeptBytes - kept_.size();
    const auto take = bytes.first(std::min(room, bytes.size()));
    kept_.insert(kept_.end(), take.begin(), take.end());
}

SyncHeard ClassifySyncBytes(std::span<const uint8_t> heard) {
    if (heard.size() <= kStrayBytes) return SyncHeard::nothing;
    if (TextBytes(heard) * 100 >= int64_t(heard.size()) * kTextPercent) return SyncHeard::text;
    return SyncHeard::noise;
}

QString SyncDiagnosisText(std::span<const uint8_t> heard, int64_t total, int64_t blbaud,
                          RateSetting setting, int64_t also_tried) {
    switch (ClassifySyncBytes(heard)) {
        case SyncHeard::nothing:
            return NothingText(total, setting);
        case SyncHeard::text:
            return TextText(heard, blbaud);
        case SyncHeard::noise:
            break;
    }
    if (also_tried == OtherNanoRate(blbaud)) {
        return NeitherRateText(total, blbaud, also_tried, setting);
    }
    return NoiseText(total, blbaud, setting);
}

}  // namespace velko
