// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/ansi_filter.h"

#include <algorithm>
#include <cstring>

#include "terminal/display_form.h"

namespace velko {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;

constexpr uint32_t Rgb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The 8 colours of codes 30..37 and their bright forms of 90..97, chosen to
// read on the terminal's black.
constexpr uint32_t kNamed[16] = {
    Rgb(0, 0, 0),       Rgb(208, 48, 48),   Rgb(48, 192, 48),  Rgb(208, 176, 32),
    Rgb(48, 96, 224),   Rgb(192, 64, 192),  Rgb(32, 176, 192), Rgb(208, 208, 208),
    Rgb(112, 112, 112), Rgb(255, 80, 80),   Rgb(80, 255, 80),  Rgb(255, 240, 80),
    Rgb(96, 144, 255),  Rgb(255, 112, 255), Rgb(80, 240, 255), Rgb(255, 255, 255),
};

// What a numeric parameter may grow to; more digits are not a colour anyone sends.
constexpr int kParamLimit = 65535;
constexpr int kMaxParams = 32;

struct Param {
    int value;
    bool sub;  // joined to the one before by ':' (38:2:r:g:b)
};

// The parameters of a CSI sequence; empty ones are 0.
int ReadParams(std::span<const uint8_t> bytes, std::array<Param, kMaxParams>& out) {
    int n = 0;
    Param cur{0, false};
    for (const uint8_t b : bytes) {
        if (b >= '0' && b <= '9') {
            cur.value = std::min(kParamLimit, cur.value * 10 + (b - '0'));
        } else if (b == ';' || b == ':') {
            if (n < kMaxParams) out[size_t(n++)] = cur;
            cur = Param{0, b == ':'};
        }
    }
    if (n < kMaxParams) out[size_t(n++)] = cur;
    return n;
}

int Channel(int v) {
    return std::min(v, 255);  // parameters are never negative
}

}  // namespace

uint32_t IndexedColour(int index) {
    if (index < 16) return kNamed[std::max(index, 0)];
    if (index < 232) {
        constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
        const int i = index - 16;
        return Rgb(kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]);
    }
    const int grey = 8 + 10 * (std::min(index, 255) - 232);
    return Rgb(grey, grey, grey);
}

void AnsiFilter::Emit(const uint8_t* bytes, size_t n, ShownText& out) const {
    if (n == 0) return;
    const int64_t start = out.text.size();
    AppendDisplayForm(std::span(bytes, n), out.text);
    if (style_.plain()) return;
    const int64_t end = out.text.size();
    if (!out.runs.empty() && out.runs.back().end() == start && out.runs.back().style == style_) {
        out.runs.back().length = end - out.runs.back().start;
    } else {
        out.runs.push_back(TextRun{start, end - start, TextKind::received, style_});
    }
}

void AnsiFilter::Feed(std::span<const uint8_t> bytes, ShownText& out) {
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        if (state_ == State::text) {
            // Text runs between escapes are taken whole: most of a stream is text.
            const void* esc = std::memchr(p + i, kEsc, n - i);
            const size_t end = esc ? size_t(static_cast<const uint8_t*>(esc) - p) : n;
            Emit(p + i, end - i, out);
            if (!esc) break;
            state_ = State::escape;
            seq_[0] = kEsc;
            seq_n_ = 1;
            i = end + 1;
            continue;
        }
        if (Step(p[i], out)) ++i;  // else the byte begins the text after the abandoned sequence
    }
}

void AnsiFilter::Flush(ShownText& out) {
    if (state_ != State::text) Abandon(out);
}

void AnsiFilter::Abandon(ShownText& out) {
    Emit(seq_.data(), size_t(seq_n_), out);
    state_ = State::text;
    seq_n_ = 0;
}

bool AnsiFilter::Step(uint8_t b, ShownText& out) {
    if (seq_n_ == kMaxControlSequence) {
        Abandon(out);
        return false;
    }
    const bool printable = b >= 0x20 && b <= 0x7E;
    switch (state_) {
        case State::escape:
            if (!printable) break;
            seq_[size_t(seq_n_++)] = b;
            if (b == '[') {
                state_ = State::csi;
            } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
                state_ = State::string;  // a title or device string, up to BEL or ESC backslash
            } else if (b >= 0x30) {
                if (b == 'c' && seq_n_ == 2) {  // a full reset: the screen and the look
                    style_ = TextStyle{};
                    out.text.clear();
                    out.runs.clear();
                    out.cleared = true;
                }
                state_ = State::text;  // ESC 7, ESC ( B and the like: nothing to show
                seq_n_ = 0;
            }
            return true;
        case State::csi:
            if (!printable) break;
            seq_[size_t(seq_n_++)] = b;
            if (b >= 0x40) {
                EndCsi(b, out);
                state_ = State::text;
                seq_n_ = 0;
            }
            return true;
        case State::string:
            if (b == kBel) {
                state_ = State::text;
                seq_n_ = 0;
                return true;
            }
            if (b == kEsc) {
                state_ = State::string_escape;
                seq_[size_t(seq_n_++)] = b;
                return true;
            }
            if (b < 0x20 || b == 0x7F) break;
            seq_[size_t(seq_n_++)] = b;
            return true;
        case State::string_escape:
            if (b == '\\') {
                state_ = State::text;
                seq_n_ = 0;
                return true;
            }
            // The string had no end; the ESC may begin the next sequence.
            --seq_n_;
            Abandon(out);
            state_ = State::escape;
            seq_[0] = kEsc;
            seq_n_ = 1;
            return false;
        case State::text:
            break;
    }
    Abandon(out);
    return false;
}

void AnsiFilter::EndCsi(uint8_t final_byte, ShownText& out) {
    // seq_ holds ESC [ params... final; private forms (ESC [ ? 25 h) start with < = > ?.
    const auto params = std::span(seq_).subspan(2, size_t(seq_n_ - 3));
    const bool private_form = !params.empty() && params[0] >= 0x3C && params[0] <= 0x3F;
    const bool intermediates =
        std::any_of(params.begin(), params.end(), [](uint8_t b) { return b < 0x30; });
    if (private_form || intermediates) return;
    if (final_byte == 'm') {
        Rendition(params);
    } else if (final_byte == 'J') {
        std::array<Param, kMaxParams> p{};
        ReadParams(params, p);
        if (p[0].value == 2 || p[0].value == 3) {  // the whole screen, and its scrolled-off lines
            out.text.clear();
            out.runs.clear();
            out.cleared = true;
        }
    }
}

void AnsiFilter::Rendition(std::span<const uint8_t> bytes) {
    std::array<Param, kMaxParams> p{};
    const int n = ReadParams(bytes, p);
    int i = 0;
    while (i < n) {
        const int v = p[size_t(i)].value;
        int next = i + 1;  // past the sub-parameters of this one
        while (next < n && p[size_t(next)].sub) ++next;
        if (v == 38 || v == 48) {
            uint32_t& target = v == 38 ? style_.fg : style_.bg;
            // 38;5;n and 38;2;r;g;b, or with colons 38:5:n, 38:2:r:g:b and
            // 38:2:space:r:g:b; a form cut short ends the list.
            const bool colons = next > i + 1;
            const int end = colons ? next : n;
            auto at = [&](int k) { return p[size_t(k)].value; };
            if (i + 1 >= end) return;
            if (at(i + 1) == 5) {
                if (i + 2 >= end) return;
                target = IndexedColour(std::min(at(i + 2), 255));
                i = colons ? next : i + 3;
            } else if (at(i + 1) == 2) {
                const int first = colons && end - i >= 6 ? end - 3 : i + 2;
                if (first + 2 >= end) return;
                target = Rgb(Channel(at(first)), Channel(at(first + 1)), Channel(at(first + 2)));
                i = colons ? next : first + 3;
            } else {
                return;  // a colour space not known: what follows cannot be read
            }
            continue;
        }
        if (v == 0) {
            style_ = TextStyle{};
        } else if (v == 1) {
            style_.bold = true;
        } else if (v == 22) {
            style_.bold = false;
        } else if (v >= 30 && v <= 37) {
            style_.fg = kNamed[v - 30];
        } else if (v == 39) {
            style_.fg = 0;
        } else if (v >= 40 && v <= 47) {
            style_.bg = kNamed[v - 40];
        } else if (v == 49) {
            style_.bg = 0;
        } else if (v >= 90 && v <= 97) {
            style_.fg = kNamed[v - 90 + 8];
        } else if (v >= 100 && v <= 107) {
            style_.bg = kNamed[v - 100 + 8];
        }
        i = next;
    }
}

ShownText FilterDisplayForm(QStringView display) {
    // Every character of the display form is ASCII; "[1B]" is the one ESC.
    QByteArray bytes;
    bytes.reserve(display.size());
    const QStringView esc = u"[1B]";
    for (qsizetype i = 0; i < display.size(); ++i) {
        if (display[i] == u'[' && display.sliced(i).startsWith(esc)) {
            bytes += char(kEsc);
            i += esc.size() - 1;
        } else {
            bytes += char(display[i].unicode() & 0xFF);
        }
    }
    AnsiFilter filter;
    ShownText out;
    out.text.reserve(bytes.size());
    filter.Feed(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), out);
    filter.Flush(out);
    return out;
}

}  // namespace velko
