// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/macro_file.h"

#include <QStringView>

#include <map>
#include <optional>
#include <utility>

#include "terminal/escapes.h"

namespace velko {

namespace {

// Turns the text of a macro file into named sequences and a list of problems. ParseMacroFile walks
// the lines and gives each one that is not empty or a comment to ParseLine, which splits it at "="
// and "|" and has ParseStep read the steps. A bad step rejects its whole line; the reason travels
// back up as text and is filed with the line number, while the other lines go on. The helpers work
// on views into the decoded text, so that string must outlive them, and what is kept is copied
// out.
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView Trim(QStringView text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.sliced(b, e - b);
}

// The first word of 'text' and what follows it, trimmed.
std::pair<QStringView, QStringView> SplitWord(QStringView text) {
    qsizetype end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    return {text.first(end), Trim(text.sliced(end))};
}

// Decimal digits alone, from 'least' to kMaxMacroStepMs.
std::optional<int64_t> Milliseconds(QStringView text, int64_t least) {
    // kMaxMacroStepMs has seven digits, so a longer text is refused before the sum could overflow,
    // even one with leading zeros.
    if (text.isEmpty() || text.size() > 7) return std::nullopt;
    int64_t v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (v < least || v > kMaxMacroStepMs) return std::nullopt;
    return v;
}

// Holds either a step or a problem; ParseLine tells them apart by the step alone.
struct StepResult {
    std::optional<MacroStep> step;
    QString problem;
};

StepResult ParseStep(QStringView text, qsizetype number) {
    const QString at = QStringLiteral("step ") + QString::number(number);
    if (text.isEmpty()) return {std::nullopt, at + QStringLiteral(" is empty")};
    const auto [word, rest] = SplitWord(text);
    MacroStep step;
    if (word.compare(u"send", Qt::CaseInsensitive) == 0) {
        step.kind = MacroStep::Kind::send;
        // A bare "send" gives an empty text and is allowed.
        step.text = rest.toString();
        return {step, {}};
    }
    if (word.compare(u"pause", Qt::CaseInsensitive) == 0) {
        const auto ms = Milliseconds(rest, 0);
        if (!ms) {
            return {std::nullopt, at + QStringLiteral(": pause takes milliseconds, 0 to ") +
                                      QString::number(kMaxMacroStepMs)};
        }
        step.kind = MacroStep::Kind::pause;
        step.ms = *ms;
        return {step, {}};
    }
    if (word.compare(u"wait", Qt::CaseInsensitive) == 0) {
        // "wait 500 OK now" gives "500" and "OK now": only the first word is the time.
        const auto [number_text, awaited] = SplitWord(rest);
        const auto ms = Milliseconds(number_text, 1);
        if (!ms || awaited.isEmpty()) {
            return {std::nullopt, at + QStringLiteral(": wait takes milliseconds (1 to ") +
                                      QString::number(kMaxMacroStepMs) +
                                      QStringLiteral(") and the text to wait for")};
        }
        step.kind = MacroStep::Kind::wait;
        step.ms = *ms;
        step.text = awaited.toString();
        // Decoded once here, so MacroRunner can compare plain bytes.
        step.awaited = EscapedLineBytes(step.text);
        return {step, {}};
    }
    return {std::nullopt, at + QStringLiteral(": \"") + word.toString() +
                              QStringLiteral("\" is no step (send, pause or wait)")};
}

// One line that is no comment: its sequence, or what is wrong with it.
std::optional<Macro> ParseLine(QStringView line, QString* problem) {
    // The first "=" ends the name; later ones belong to the steps.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        *problem = QStringLiteral("no \"=\"; a sequence is NAME = STEP | STEP | ...");
        return std::nullopt;
    }
    Macro macro;
    macro.name = Trim(line.first(eq)).toString();
    if (macro.name.isEmpty()) {
        *problem = QStringLiteral("no name before \"=\"");
        return std::nullopt;
    }
    const QStringView steps = line.sliced(eq + 1);
    if (Trim(steps).isEmpty()) {
        *problem = QStringLiteral("no steps after \"=\"");
        return std::nullopt;
    }
    qsizetype number = 0;
    // Empty parts are kept, so "send a||send b" fails with "step 2 is empty", and a bar at the end
    // fails too.
    for (const QStringView part : steps.tokenize(u'|')) {
        StepResult r = ParseStep(Trim(part), ++number);
        if (!r.step) {
            *problem = r.problem;
            return std::nullopt;
        }
        macro.steps.push_back(std::move(*r.step));
    }
    return macro;
}

}  // namespace

MacroFile ParseMacroFile(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);  // left by some editors
    const QString text = QString::fromUtf8(bytes);
    const QStringView all(text);
    MacroFile file;
    std::map<QString, int64_t> taken;  // name -> its line
    int64_t number = 0;
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n') ++end;
        // Empty and comment lines count as well, so the number matches what an editor shows.
        ++number;
        const QStringView line = Trim(all.sliced(start, end - start));
        // CR LF is one line end; taken as two, it would add an empty line and shift every later
        // number.
        if (end < all.size() && all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n')
            ++end;
        start = end + 1;
        if (line.isEmpty() || line.startsWith(u';')) continue;
        QString problem;
        std::optional<Macro> macro = ParseLine(line, &problem);
        if (!macro) {
            file.problems.push_back({number, problem});
            continue;
        }
        if (const auto it = taken.find(macro->name); it != taken.end()) {
            file.problems.push_back({number, QStringLiteral("the name \"") + macro->name +
                                                 QStringLiteral("\" is taken on line ") +
                                                 QString::number(it->second)});
            continue;
        }
        // Only accepted lines claim a name. The name is copied here before the macro is moved
        // away.
        taken.emplace(macro->name, number);
        file.macros.push_back(std::move(*macro));
    }
    return file;
}

}  // namespace velko
