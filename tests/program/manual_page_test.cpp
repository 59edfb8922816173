// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page, --help and the README against the program's own tables: a settings key,
// an option or a window key added on one side and not on the other fails here.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <map>

#include "app/own_files.h"
#include "app/settings.h"
#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "platform/folder_lock.h"

namespace velko {
namespace {

QString ReadSource(const char* path) {
    QFile f(QStringLiteral(VELKO_SOURCE_DIR "/") + QLatin1String(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(f.readAll());
}

// roff to the words a reader sees: escaped hyphens, font changes and quotes.
QString Unescape(QString s) {
    static const QRegularExpression font(QStringLiteral(R"(\\f[BIRP])"));
    s.replace(QLatin1String("\\-"), QLatin1String("-"));
    s.remove(QLatin1String("\\&"));
    s.remove(font);
    s.remove(u'"');
    return s;
}

// The page by section (".SH NAME", or "NAME/Sub" under ".SS Sub"): the first word of each
// .TP item's tag, and all the text.
struct ManualPage {
    std::map<QString, QStringList> items;
    std::map<QString, QString> text;
};

ManualPage ReadManualPage() {
    ManualPage page;
    QString section, top;
    bool tag_next = false;
    for (const QString& line : ReadSource("packaging/velko.1").split(u'\n')) {
        if (line.startsWith(QLatin1String(".\\\""))) continue;
        if (line.startsWith(QLatin1String(".SH "))) {
            section = top = Unescape(line.sliced(4)).trimmed();
            continue;
        }
        if (line.startsWith(QLatin1String(".SS "))) {
            section = top + u'/' + Unescape(line.sliced(4)).trimmed();
            continue;
        }
        if (line == u".TP") {
            tag_next = true;
            continue;
        }
        // A macro line's words follow its name.
        const QString words =
            Unescape(line.startsWith(u'.') ? line.section(u' ', 1) : line).trimmed();
        if (tag_next && !words.isEmpty()) page.items[section] += words.section(u' ', 0, 0);
        tag_next = false;
        page.text[section] += words + u' ';
    }
    return page;
}

QSet<QString> SetOf(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

// What one side has and the other lacks, for a message that says which entry is missing.
std::string Difference(const QSet<QString>& documented, const QSet<QString>& wanted) {
    QStringList missing = (wanted - documented).values(), extra = (documented - wanted).values();
    missing.sort();
    extra.sort();
    return ("missing: " + missing.join(' ') + "; not in the program: " + extra.join(' '))
        .toStdString();
}

TEST(ManualPage, DescribesEverySettingKeyInItsGroup) {
    const ManualPage page = ReadManualPage();
    // The two families of numbered keys are read apart from the table.
    QSet<QString> classic{"butNN", "portN"}, extras;
    for (const SettingKey& k : kSettingKeys)
        (k.group == SettingGroup::extra ? extras : classic) += QLatin1String(k.key);
    const QSet<QString> documented = SetOf(page.items.at("SETTINGS"));
    EXPECT_EQ(documented, classic) << Difference(documented, classic);
    const QSet<QString> documented_extras = SetOf(page.items.at("SETTINGS/Extras"));
    EXPECT_EQ(documented_extras, extras) << Difference(documented_extras, extras);
}

TEST(ManualPage, HelpTheReadmeAndTheCompletionNameEveryOptionAndExitStatus) {
    const ManualPage page = ReadManualPage();
    const QString readme = ReadSource("README.md");
    // The words the completion offers where an option goes.
    static const QRegularExpression offered(QStringLiteral("compgen -W '(--[^']*)'"));
    const QStringList completion =
        offered.match(ReadSource("packaging/velko.bash-completion"))
            .captured(1)
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QSet<QString> options;
    for (const CliFlag& f : kCliFlags) {
        const QString name = QLatin1String(f.name);
        options += name;
        EXPECT_TRUE(HelpText().contains(name + u' ') || HelpText().contains(name + u'\n'))
            << "--help lacks " << f.name;
        EXPECT_TRUE(readme.contains(name)) << "the README lacks " << f.name;
        EXPECT_TRUE(completion.contains(name)) << "the bash completion lacks " << f.name;
    }
    const QSet<QString> documented = SetOf(page.items.at("OPTIONS"));
    EXPECT_EQ(documented, options) << Difference(documented, options);

    const QSet<QString> statuses{QString::number(kExitOk), QString::number(kExitFailed),
                                 QString::number(kExitUsage)};
    EXPECT_EQ(SetOf(page.items.at("EXIT STATUS")), statuses);
}

// Key names as the README and the page write them: chords and the named keys.
QSet<QString> KeysIn(const QString& text) {
    static const QRegularExpression key(QStringLiteral(
        R"(\b(?:(?:Ctrl|Shift|Alt)\+)+(?:F\d+|Space|Return|Home|End|Up|Down|[A-Z])\b|)"
        R"(\b(?:F\d+|Escape|Pause|Return|Page Up|Page Down|Home|End|Up|Down)\b)"));
    QSet<QString> keys;
    for (auto it = key.globalMatch(text); it.hasNext();) keys += it.next().captured();
    return keys;
}

TEST(ManualPage, ListsTheKeysOfTheReadme) {
    const QString readme = ReadSource("README.md");
    const qsizetype from = readme.indexOf(QLatin1String("\n### Keys\n"));
    ASSERT_GE(from, 0);
    const qsizetype to = readme.indexOf(QLatin1String("\n#"), from + 1);
    const QSet<QString> listed = KeysIn(readme.mid(from, to - from));
    EXPECT_TRUE(listed.contains("Ctrl+Shift+R") && listed.contains("F1") &&
                listed.contains("Page Down"))
        << "the README's key list was not read";
    const QSet<QString> documented = KeysIn(ReadManualPage().text.at("KEYS"));
    EXPECT_EQ(documented, listed) << Difference(documented, listed);
}

TEST(ManualPage, NamesTheFilesInVelkosFolder) {
    const QSet<QString> documented = SetOf(ReadManualPage().items.at("FILES"));
    for (const QString& file :
         {QString::fromLatin1(kSettingsFile), kBufferFileName, kHistoryFileName, kMacroFileName,
          QString::fromLatin1(kFolderLockFile)})
        EXPECT_TRUE(documented.contains(file)) << file.toStdString();
}

}  // namespace
}  // namespace velko
