#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

#include "app/app.h"
#include "app/app_state.h"
#include "app/own_files.h"

namespace velko {

// A settings file is a few hundred bytes; anything past this is not ours.
constexpr int64_t kSettingsReadLimit = int64_t{16} << 20;

// 'line' without what follows its first ";", trimmed of blanks (not tabs).
QString StripComment(QStringView line);

// Buttons 10 to 22 in two rows of six; the Donate slot stays 0,0,0,0.
void SetDefaultButtonLayout(AppState& s);

// Applies every "key = value" line of a settings file (UTF-8; lines end with
// CR, LF or CR LF). Unknown keys and bad values leave the state as it was;
// the last line of a key wins.
void ApplySettingsText(AppState& s, QByteArrayView bytes);

// The whole file as SaveSettings writes it, CR LF after every line.
QByteArray SettingsFileText(const AppState& s);

// The default button layout, then the file's lines; a missing or unreadable
// file leaves the defaults, and one that is there but unreadable is reported
// and left alone. The rate read also becomes termbaud_default.
void LoadSettings(App& app);

// Replaces the file with the current settings; false when that failed or the
// file is left alone (the old file then stays as it was). Callers report nothing.
bool SaveSettings(App& app);

}  // namespace velko
