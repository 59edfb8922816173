// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/requester.h"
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

// Answers with the next scripted path (empty = cancelled) and records the asks.
class FakeFileRequester : public FileRequester {
public:
    QString open_file(const QString& title, const QString& def, const QString& pat) override {
        return answer("open", title, def, pat);
    }
    QString save_file(const QString& title, const QString& def, const QString& pat) override {
        return answer("save", title, def, pat);
    }
    QStringList answers;
    QStringList asked;  // "open|title|default|patterns"

private:
    QString answer(const QString& kind, const QString& t, const QString& d, const QString& p) {
        asked << kind + "|" + t + "|" + d + "|" + p;
        return answers.isEmpty() ? QString() : answers.takeFirst();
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
