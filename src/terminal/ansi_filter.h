// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/text_runs.h"

namespace velko {

// The terminal's text of some received bytes under the ansi key: the display
// form of every byte that is not part of a control sequence, and how the
// select-graphic-rendition sequences among them (ESC [ ... m) want it to look.
struct ShownText {
    QByteArray text;  // display form, Latin-1 (all ASCII)
    // Styled stretches of 'text', numbered from its first character, in order;
    // text that none covers has no style.
    std::vector<TextRun> runs;
    // An erase screen came: 'text' holds only what followed the last one, and
    // what the terminal showed before is to go.
    bool cleared = false;
};

// The longest control sequence taken out of the text; a longer one is not
// one, and its bytes show as they came.
constexpr int kMaxControlSequence = 128;

// Takes the control sequences out of a stream of received bytes and turns the
// colour and bold codes into styles. It keeps its place between calls, so a
// sequence split across two reads is taken whole. A sequence cut short by a
// byte that cannot be in it (a line end, another ESC) or running past
// kMaxControlSequence shows as the display form of its bytes, so nothing the
// board sent goes missing from the view but what a complete sequence asked.
class AnsiFilter {
public:
    // Appends what 'bytes' show to 'out'.
    void Feed(std::span<const uint8_t> bytes, ShownText& out);
    // A sequence begun and not ended goes to 'out' as it came (the end of a
    // text that no further bytes follow).
    void Flush(ShownText& out);
    // The style the next text takes.
    const TextStyle& style() const { return style_; }

private:
    enum class State : uint8_t { text, escape, csi, string, string_escape };

    void Emit(const uint8_t* bytes, size_t n, ShownText& out) const;
    // Takes byte 'b' into the sequence begun; false when it cannot be in it.
    bool Step(uint8_t b, ShownText& out);
    void Abandon(ShownText& out);
    void EndCsi(uint8_t final_byte, ShownText& out);
    void Rendition(std::span<const uint8_t> params);

    State state_ = State::text;
    TextStyle style_;
    std::array<uint8_t, kMaxControlSequence> seq_{};
    int seq_n_ = 0;
};

// Colour 'index' of the 256 a board can ask for by number: the 16 named ones,
// a 6 x 6 x 6 cube and 24 greys; 0xFFRRGGBB.
uint32_t IndexedColour(int index);

// The terminal text of a text in display form (as the buffer file keeps
// received data) under the ansi key: each "[1B]" read as the ESC it stands for.
// A board that printed the four characters "[1B]" before what reads as a
// sequence cannot be told from one here; the live stream has the bytes.
ShownText FilterDisplayForm(QStringView display);

}  // namespace velko
