// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <optional>

#include "app/settings.h"

namespace velko {

namespace {

const CliFlag* FindFlag(const QString& name) {
    for (const CliFlag& f : kCliFlags) {
        if (name == QLatin1String(f.name)) return &f;
    }
    return nullptr;
}

QString ValueName(const QString& flag) {
    if (flag == u"--port") return QStringLiteral("PORT");
    if (flag == u"--baud") return QStringLiteral("rate");
    return QStringLiteral("FILE");
}

// What the options given add up to, once each is known to be well formed.
QString CheckCombination(const CliOptions& o, const QStringList& seen) {
    const auto has = [&](const char* name) { return seen.contains(QLatin1String(name)); };
    QStringList modes;
    for (const char* m : {"--flash", "--read", "--help", "--version", "--desktop"}) {
        if (has(m)) modes += QLatin1String(m);
    }
    if (modes.size() > 1) {
        return modes[0] + QStringLiteral(" and ") + modes[1] +
               QStringLiteral(" cannot be used together");
    }
    const bool board = o.mode == CliMode::flash || o.mode == CliMode::read;
    for (const char* only_board : {"--port", "--baud"}) {
        if (has(only_board) && !board) {
            return QLatin1String(only_board) + QStringLiteral(" only goes with --flash or --read");
        }
    }
    if (has("--verify") && o.mode != CliMode::flash) {
        return QStringLiteral("--verify only goes with --flash");
    }
    if (board && !has("--port")) return modes[0] + QStringLiteral(" needs --port PORT");
    return {};
}

std::optional<int64_t> ParseBaud(const QString& text) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || text.startsWith(u'+') || v < kMinBaud || v > kMaxBaud) return std::nullopt;
    return v;
}

}  // namespace

CliParse ParseCommandLine(const QStringList& args) {
    CliParse r;
    CliOptions& o = r.options;
    QStringList seen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const qsizetype eq = arg.startsWith(u"--") ? arg.indexOf(u'=') : -1;
        const QString name = eq < 0 ? arg : arg.first(eq);
        const CliFlag* flag = FindFlag(name);
        if (!flag) {
            r.error = arg.startsWith(u'-') ? QStringLiteral("unknown option ") + name
                                           : QStringLiteral("unexpected argument ") + arg;
            return r;
        }
        if (seen.contains(name)) {
            r.error = name + QStringLiteral(" given twice");
            return r;
        }
        seen += name;
        QString value;
        if (flag->takes_value) {
            if (eq >= 0) {
                value = arg.sliced(eq + 1);
            } else if (i + 1 < args.size() && !args[i + 1].startsWith(u'-')) {
                value = args[++i];
            }
            if (value.isEmpty()) {
                r.error = name + QStringLiteral(" needs a ") + ValueName(name);
                return r;
            }
        } else if (eq >= 0) {
            r.error = name + QStringLiteral(" takes no value");
            return r;
        }

        if (name == u"--flash") {
            o.mode = CliMode::flash;
            o.file = value;
        } else if (name == u"--read") {
            o.mode = CliMode::read;
            o.file = value;
        } else if (name == u"--port") {
            o.port = value;
        } else if (name == u"--baud") {
            const auto baud = ParseBaud(value);
            if (!baud) {
                r.error = QStringLiteral("--baud ") + value +
                          QStringLiteral(" is not a rate from ") + QString::number(kMinBaud) +
                          QStringLiteral(" to ") + QString::number(kMaxBaud);
                return r;
            }
            o.baud = *baud;
        } else if (name == u"--verify") {
            o.verify = true;
        } else if (name == u"--help") {
            o.mode = CliMode::help;
        } else if (name == u"--version") {
            o.mode = CliMode::version;
        } else if (name == u"--desktop") {
            o.desktop = true;
        }
    }
    r.error = CheckCombination(o, seen);
    return r;
}

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args += QString::fromLocal8Bit(argv[i]);
    return args;
}

}  // namespace velko
