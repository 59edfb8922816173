// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/messages.h"
#include "app/parse_number.h"
#include "app/unread_files.h"
#include "platform/atomic_file.h"
#include "plot/plot_number.h"
#include "plot/sample_store.h"

namespace velko {

namespace {

// Below this the button rows and the terminal no longer fit in the window.
constexpr int64_t kMinWinW = 240;
constexpr int64_t kMinWinH = 160;
// The bootloader pages of the boards served are 64 to 512 bytes.
constexpr int64_t kMinPageSize = 64;
constexpr int64_t kMaxPageSize = 512;
// Fewer samples than this across the plot show no shape; more than it keeps
// cannot be shown.
constexpr int64_t kMinPlotPoints = 20;
constexpr int64_t kMaxPlotPoints = kPlotCapacity;
// A file goes out at most as fast as the fastest line; a pause after each of
// its lines is held to an hour.
constexpr int64_t kMaxBytesPerSecond = kMaxBaud;
constexpr int64_t kMaxDelayMs = 3600000;
constexpr int64_t kFirstButton = 10;
constexpr int64_t kLastButton = 22;

QStringView TrimSpaces(QStringView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ') ++b;
    while (e > b && text[e - 1] == u' ') --e;
    return text.sliced(b, e - b);
}

QString NewlineFromWord(QStringView word) {
    if (word == u"CR") return QStringLiteral("\r");
    if (word == u"LF") return QStringLiteral("\n");
    if (word == u"CRLF") return QStringLiteral("\r\n");
    return {};
}

QString WordForNewline(const QString& nl) {
    if (nl == u"\r") return QStringLiteral("CR");
    if (nl == u"\n") return QStringLiteral("LF");
    if (nl == u"\r\n") return QStringLiteral("CRLF");
    return {};
}

bool InRange(int64_t v, int64_t lo, int64_t hi) {
    return v >= lo && v <= hi;
}

// "butNN = x,y,width,height"; the height is everything after the third comma.
void ApplyButton(AppState& s, QStringView key, QStringView value) {
    const int64_t nn = ParseNumber(key.sliced(3));
    if (!InRange(nn, kFirstButton, kLastButton)) return;
    const qsizetype c1 = value.indexOf(u',');
    const qsizetype c2 = c1 < 0 ? -1 : value.indexOf(u',', c1 + 1);
    const qsizetype c3 = c2 < 0 ? -1 : value.indexOf(u',', c2 + 1);
    if (c3 < 0) return;
    const int64_t x = ParseNumber(value.first(c1));
    const int64_t y = ParseNumber(value.sliced(c1 + 1, c2 - c1 - 1));
    const int64_t w = ParseNumber(value.sliced(c2 + 1, c3 - c2 - 1));
    const int64_t h = ParseNumber(value.sliced(c3 + 1));
    if (w < 1 || h < 1) return;
    const auto i = static_cast<size_t>(nn - kFirstButton);
    s.ButtonLayout.x[i] = x;
    s.ButtonLayout.y[i] = y;
    s.ButtonLayout.width[i] = w;
    s.ButtonLayout.height[i] = h;
}

// The line's comment marks it as one Velko wrote.
bool IsRememberedPortLine(QStringView raw) {
    const qsizetype semi = raw.indexOf(u';');
    return semi >= 0 &&
           TrimSpaces(raw.sliced(semi + 1))
                   .compare(QLatin1String(kRememberedPortComment), Qt::CaseInsensitive) == 0;
}

// "portN = /dev/...", the user's or, marked, Velko's; an empty path takes the
// number's line away again.
void ApplyPortPath(AppState& s, QStringView key, QStringView value, bool remembered) {
    const int64_t n = ParseNumber(key.sliced(4));
    if (n < 1) return;
    s.port_paths.erase(n);
    s.remembered_ports.erase(n);
    if (value.isEmpty()) return;
    (remembered ? s.remembered_ports : s.port_paths)[n] = value.toString();
}

// A key's kind and its field agree: a flag is a bool, a real a double, the
// text kinds a QString, every other kind a number.
constexpr bool KindFitsField(const SettingKey& k) {
    switch (k.kind) {
        case SettingKind::flag:
            return std::holds_alternative<bool AppState::*>(k.field);
        case SettingKind::real:
            return std::holds_alternative<double AppState::*>(k.field);
        case SettingKind::text:
        case SettingKind::active_log:
        case SettingKind::newline:
            return std::holds_alternative<QString AppState::*>(k.field);
        default:
            return std::holds_alternative<int64_t AppState::*>(k.field);
    }
}
static_assert(std::ranges::all_of(kSettingKeys, KindFitsField));

QString RealText(double v) {
    std::string out;
    AppendPlotNumber(v, out);
    return QString::fromStdString(out);
}

// The table's value of 'key' from the file's text; a value out of range
// leaves the field as it was, or gives what the kind falls back to.
void ApplyValue(AppState& s, const SettingKey& key, QStringView value) {
    if (const auto* real = std::get_if<double AppState::*>(&key.field)) {
        if (const auto v = ParsePlotNumber(value.toLatin1().toStdString())) s.*(*real) = *v;
        return;
    }
    if (const auto* text = std::get_if<QString AppState::*>(&key.field)) {
        s.*(*text) = key.kind == SettingKind::newline ? NewlineFromWord(value) : value.toString();
        return;
    }
    const int64_t v = ParseNumber(value);
    if (const auto* flag = std::get_if<bool AppState::*>(&key.field)) {
        s.*(*flag) = v != 0;  // any number but 0 is on
        return;
    }
    int64_t& field = s.*std::get<int64_t AppState::*>(key.field);
    switch (key.kind) {
        case SettingKind::com:
            if (v >= 1) field = v;
            break;
        case SettingKind::rate:
            if (InRange(v, kMinBaud, kMaxBaud)) field = v;
            break;
        case SettingKind::rate_or_off:
            field = InRange(v, kMinBaud, kMaxBaud) ? v : 0;
            break;
        case SettingKind::page_size:
            if (InRange(v, kMinPageSize, kMaxPageSize)) field = v;
            break;
        case SettingKind::width:
            field = std::max(kMinWinW, v);
            break;
        case SettingKind::height:
            field = std::max(kMinWinH, v);
            break;
        case SettingKind::number:
            field = v;
            break;
        case SettingKind::samples:
            if (InRange(v, kMinPlotPoints, kMaxPlotPoints)) field = v;
            break;
        case SettingKind::byte_rate:
            field = InRange(v, 1, kMaxBytesPerSecond) ? v : 0;
            break;
        case SettingKind::delay:
            field = InRange(v, 0, kMaxDelayMs) ? v : 0;
            break;
        case SettingKind::flag:
        case SettingKind::real:
        case SettingKind::text:
        case SettingKind::active_log:
        case SettingKind::newline:
            break;
    }
}

void ApplyLine(AppState& s, QStringView raw) {
    const QString line = StripComment(raw);
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return;  // an empty line has none either
    const QString key = TrimSpaces(QStringView(line).first(eq)).toString().toLower();
    const QStringView value = TrimSpaces(QStringView(line).sliced(eq + 1));
    for (const SettingKey& k : kSettingKeys) {
        if (key == QLatin1String(k.key)) return ApplyValue(s, k, value);
    }
    if (key.startsWith(u"but")) {
        ApplyButton(s, key, value);
    } else if (key.startsWith(u"port")) {
        ApplyPortPath(s, key, value, IsRememberedPortLine(raw));
    }
}

// The line that stores one key.
QString KeyLine(const AppState& s, const SettingKey& key) {
    if (key.kind == SettingKind::active_log && !s.log_active)
        return QString::fromLatin1(key.line_off);
    const QString value = key.written ? QString::number(s.*key.written) : SettingValueText(s, key);
    return QString::fromLatin1(key.line).arg(value);
}

// An extra that is off, 0 or empty is not written.
bool IsSet(const AppState& s, const SettingKey& key) {
    return std::visit(
        [&s](auto field) {
            if constexpr (std::is_same_v<decltype(field), QString AppState::*>)
                return !(s.*field).isEmpty();
            else
                return s.*field != 0;
        },
        key.field);
}

}  // namespace

QString StripComment(QStringView line) {
    const qsizetype semi = line.indexOf(u';');
    return TrimSpaces(semi < 0 ? line : line.first(semi)).toString();
}

int64_t TypedRate(QStringView text) {
    const int64_t rate = ParseNumber(text);
    return rate >= kMinBaud && rate <= kMaxBaud ? rate : 0;
}

void KeepWindowPlace(AppState& s, int64_t x, int64_t y, int64_t width, int64_t height) {
    s.win_x = x;
    s.win_y = y;
    s.win_w = width;
    s.win_h = height;
}

void SetDefaultButtonLayout(AppState& s) {
    constexpr int64_t kWidth = 80, kHeight = 18;
    constexpr int64_t kLeft = 4, kStep = 83;  // width plus a 3-pixel gap
    constexpr int64_t kRowY[2] = {3, 24};
    constexpr int kRows[2][6] = {{10, 12, 13, 14, 20, 18}, {22, 15, 16, 17, 11, 19}};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 6; ++col) {
            const auto i = static_cast<size_t>(kRows[row][col] - kFirstButton);
            s.ButtonLayout.x[i] = kLeft + col * kStep;
            s.ButtonLayout.y[i] = kRowY[row];
            s.ButtonLayout.width[i] = kWidth;
            s.ButtonLayout.height[i] = kHeight;
        }
    }
}

void ApplySettingsText(AppState& s, QByteArrayView bytes) {
    const QString text = QString::fromUtf8(bytes);
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n') ++end;
        ApplyLine(s, all.sliced(start, end - start));
        if (end < all.size() && all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

QString SettingValueText(const AppState& s, const SettingKey& key) {
    if (const auto* real = std::get_if<double AppState::*>(&key.field)) return RealText(s.*(*real));
    if (const auto* flag = std::get_if<bool AppState::*>(&key.field))
        return s.*(*flag) ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto* number = std::get_if<int64_t AppState::*>(&key.field))
        return QString::number(s.*(*number));
    const QString& text = s.*std::get<QString AppState::*>(key.field);
    return key.kind == SettingKind::newline ? WordForNewline(text) : text;
}

QByteArray SettingsFileText(const AppState& s) {
    const auto num = [](int64_t v) { return QString::number(v); };
    const auto keys = [&s](QStringList& l, SettingGroup group) {
        for (const SettingKey& k : kSettingKeys)
            if (k.group == group) l << KeyLine(s, k);
    };
    QStringList l;
    l << QStringLiteral("; Velko configuration  -  everything after ; is a comment")
      << QStringLiteral("; Saved automatically on exit") << QString();
    keys(l, SettingGroup::main);
    l << QString() << QStringLiteral("; Window position and size");
    keys(l, SettingGroup::window);
    l << QString() << QStringLiteral("; Button positions: butNN = x,y,width,height")
      << QStringLiteral("; NN = gadget ID (10=COM 11=HEX/ASCII 12=BL-Baud 13=T-Baud 14=HEX-File")
      << QStringLiteral(";      15=Flash 16=Reset 17=Log 18=HEX-View 19=Clear 20=Show-HEX")
      << QStringLiteral(";      21 nicht benutzt (=Donate, eigene feste Position) 22=Echo)");
    const ButtonLayoutTable& b = s.ButtonLayout;
    for (size_t i = 0; i < static_cast<size_t>(kButtonCount); ++i) {
        l << QStringLiteral("but") + num(kFirstButton + static_cast<int64_t>(i)) +
                 QStringLiteral(" = ") + num(b.x[i]) + u',' + num(b.y[i]) + u',' + num(b.width[i]) +
                 u',' + num(b.height[i]);
    }
    // The extras are written only when set, so a file with none of them is
    // exactly the classic one.
    bool extras_header = false;
    for (const SettingKey& k : kSettingKeys) {
        if (k.group != SettingGroup::extra || !IsSet(s, k)) continue;
        if (!std::exchange(extras_header, true))
            l << QString() << QStringLiteral("; Extras (0 = off)");
        l << KeyLine(s, k);
    }
    if (!s.port_paths.empty() || !s.remembered_ports.empty()) {
        l << QString() << QStringLiteral("; Device paths for COM numbers: portN = /dev/...");
        if (!s.remembered_ports.empty()) {
            l << QStringLiteral("; a line marked \"") + QLatin1String(kRememberedPortComment) +
                     QStringLiteral("\" follows its USB adapter (stableports);")
              << QStringLiteral("; the lines without the mark are yours and stay as written");
        }
        std::map<int64_t, QString> ports;
        for (const auto& [n, path] : s.port_paths)
            ports[n] = QStringLiteral("port") + num(n) + QStringLiteral(" = ") + path;
        for (const auto& [n, path] : s.remembered_ports) {
            ports.try_emplace(n, QStringLiteral("port") + num(n) + QStringLiteral(" = ") + path +
                                     QStringLiteral("  ; ") +
                                     QLatin1String(kRememberedPortComment));
        }
        for (const auto& [n, line] : ports) l << line;
    }
    QString text;
    for (const QString& line : l) text += line + QStringLiteral("\r\n");
    return text.toUtf8();
}

void LoadSettings(App& app) {
    SetDefaultButtonLayout(app.s);
    const QString name = QString::fromLatin1(kSettingsFile);
    const FileRead found = ReadFileChecked(name, kSettingsReadLimit);
    if (found.status == ReadStatus::read) ApplySettingsText(app.s, found.bytes);
    NoteFileRead(app, name, found);
    app.s.termbaud_default = app.s.termbaud;
}

FileResult SaveSettings(App& app) {
    const QString name = QString::fromLatin1(kSettingsFile);
    if (!app.unread_files.may_save(name)) return app.unread_files.left_alone(name);
    return WriteFileAtomically(name, SettingsFileText(app.s));
}

void ReportSettingsSave(App& app, const FileResult& saved) {
    if (saved.ok) return;
    SystemMessage(app, QStringLiteral("ERROR: ") + kSettingsFile + " not written!");
    ErrorBeep(app);
}

}  // namespace velko
