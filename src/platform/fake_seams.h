// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/asker.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/restarter.h"
#include "platform/tone.h"

namespace velko {

struct ToneCall {
    int hz;
    int ms;
    int64_t at_ms;
};

// Records every tone; lets the fake clock run for its length.
class FakeTone : public Tone {
public:
    explicit FakeTone(Clock* clock = nullptr) : clock_(clock) {}
    void play(int hz, int ms) override {
        calls.push_back({hz, ms, clock_ ? clock_->now_ms() : 0});
        if (clock_) clock_->sleep_ms(ms);
    }
    int count(int hz) const {
        int n = 0;
        for (const auto& c : calls) n += c.hz == hz;
        return n;
    }
    std::vector<ToneCall> calls;

private:
    Clock* clock_;
};

// Answers each kind of question with the next answer scripted for it and
// records every question. A file question takes the next file name (empty, or
// none left: cancelled), a line the next text (a null QString, or none left:
// cancelled; "" is an empty line entered), a rate the next rate (0 or none
// left: cancelled).
class ScriptedAsker : public Asker {
public:
    QString open_file(const QString& title, const QString& def, const QString& pat) override {
        return file("open", title, def, pat);
    }
    QString save_file(const QString& title, const QString& def, const QString& pat) override {
        return file("save", title, def, pat);
    }
    std::optional<QString> line(const QString& title, const QString& prompt,
                                const QString& text) override {
        asked_lines << title + "|" + prompt + "|" + text;
        const QString answer = line_answers.isEmpty() ? QString() : line_answers.takeFirst();
        if (answer.isNull()) return std::nullopt;
        return answer;
    }
    int64_t rate(const QString& title, int64_t rate) override {
        asked_rates << title + "|" + QString::number(rate);
        if (rate_answers.empty()) return 0;
        const int64_t answer = rate_answers.front();
        rate_answers.erase(rate_answers.begin());
        return answer;
    }
    QStringList file_answers;
    QStringList line_answers;
    std::vector<int64_t> rate_answers;
    QStringList asked_files;  // "open|title|default|patterns"
    QStringList asked_lines;  // "title|prompt|text"
    QStringList asked_rates;  // "title|rate"

private:
    QString file(const QString& kind, const QString& t, const QString& d, const QString& p) {
        asked_files << kind + "|" + t + "|" + d + "|" + p;
        return file_answers.isEmpty() ? QString() : file_answers.takeFirst();
    }
};

class FakeBrowser : public Browser {
public:
    bool open_url(const QString& url) override {
        opened << url;
        return result;
    }
    QStringList opened;
    bool result = true;
};

class FakeRestarter : public Restarter {
public:
    bool restart() override {
        ++restarts;
        return true;
    }
    int restarts = 0;
};

}  // namespace velko
