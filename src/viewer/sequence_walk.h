#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "viewer/cell_style.h"
#include "viewer/graphic_rendition.h"

namespace orvante {

// Text as a terminal shows it: what programs send a pager holds colour
// sequences, other escape sequences and a man page's overstrike. Walking
// the text hands on the characters that take cells, each with the style
// the sequences before it and its overstrike give; the rest takes no cell:
// - ESC [ parameters, intermediates, a final byte (64-126): a control
//   sequence; with the final m and plain numbers, its colours apply;
// - ESC ] (and ESC P, X, ^, _) up to BEL or ESC \: a string, such as a
//   hyperlink's address (its text, after it, shows);
// - ESC and a byte from 64 to 95, ESC and intermediates (32-47) and a byte
//   from 48 to 126: the two-byte and character-set escapes;
// - a sequence that a byte which cannot continue it breaks, or the line's
//   end, is hidden up to there; an ESC that starts none stays a character;
// - c BS c shows c bold, _ BS c and c BS _ show c underlined (_ BS c BS c
//   both), and of two other characters the later shows; a BS that stands
//   between no two characters stays one.
// Each line starts in the window's own style: a CR or an LF, handed on
// like a character, ends what a sequence set (and any sequence), so a block
// of many lines walks as its lines do one by one.

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kBackspace = 0x08;

// Whether text holds an ESC or a BS, the bytes that make it more than its
// characters: any other text is shown byte for byte as it always was.
bool HoldsSequences(std::string_view text);

namespace sequence_walk {

enum class Kind : uint8_t { None, Graphic, Hidden };
struct Sequence {
    Kind kind = Kind::None;
    size_t length = 0;
};

// The sequence that the ESC at p[0] starts, of the n bytes there.
Sequence AtEscape(const uint8_t* p, size_t n);

// The first ESC, BS, CR or LF from at on, or n; without line ends, the
// first ESC or BS.
size_t NextSpecial(const uint8_t* p, size_t at, size_t n);
size_t NextEscapeOrBackspace(const uint8_t* p, size_t at, size_t n);

// The bytes of the character at p[at] that can be overstruck: a printable
// one (in UTF-8 text a whole character, or one byte that is none); 0 when
// the byte there is a control character.
size_t CharacterAt(const uint8_t* p, size_t at, size_t n, bool utf8);

// The first byte of the character that ends just before p[end], from at
// on; end when there is none.
size_t CharacterBefore(const uint8_t* p, size_t at, size_t end, bool utf8);

}  // namespace sequence_walk

// Walks n bytes at p; sink.Shown(const uint8_t* bytes, size_t count,
// CellStyle style) hears of the bytes that show, in order, a run of them
// in one style at a time (with kStyles false every style is the window's,
// colour sequences are passed over unread, and the line ends, which then
// end nothing a sequence set, go by in the runs: a sequence ends at a line
// end anyway, and none can be overstruck).
template <bool kStyles, class Sink>
void WalkSequences(const uint8_t* p, size_t n, bool utf8, Sink& sink) {
    using namespace sequence_walk;
    CellStyle style;
    size_t i = 0;
    while (i < n) {
        const size_t j = kStyles ? NextSpecial(p, i, n) : NextEscapeOrBackspace(p, i, n);
        const uint8_t stop = j < n ? p[j] : 0;
        size_t runEnd = j;
        if (stop == kBackspace) runEnd = CharacterBefore(p, i, j, utf8);
        if (runEnd > i) sink.Shown(p + i, runEnd - i, style);
        if (j == n) return;
        if (stop == kBackspace && runEnd < j) {
            // Overstrike: the character before the BS with those after it.
            size_t s = runEnd, length = j - runEnd, k = j;
            uint8_t emphasis = 0;
            while (k + 1 < n && p[k] == kBackspace) {
                const size_t m = CharacterAt(p, k + 1, n, utf8);
                if (m == 0) break;
                const uint8_t* next = p + k + 1;
                if (m == length && std::memcmp(p + s, next, m) == 0) {
                    emphasis |= CellStyle::kBold;
                } else if (length == 1 && p[s] == '_') {
                    emphasis |= CellStyle::kUnderline;
                    s = k + 1, length = m;
                } else if (m == 1 && *next == '_') {
                    emphasis |= CellStyle::kUnderline;
                } else {
                    s = k + 1, length = m;
                }
                k += 1 + m;
            }
            CellStyle struck = style;
            struck.emphasis |= emphasis;
            sink.Shown(p + s, length, kStyles ? struck : CellStyle{});
            i = k;
            continue;
        }
        if (stop == kEscape) {
            const Sequence q = AtEscape(p + j, n - j);
            if (q.kind != Kind::None) {
                if constexpr (kStyles) {
                    if (q.kind == Kind::Graphic) {
                        ApplyGraphicRendition(
                            std::string_view(reinterpret_cast<const char*>(p + j + 2),
                                             q.length - 3),
                            style);
                    }
                }
                i = j + q.length;
                continue;
            }
        }
        // A lone ESC or BS is a character; a CR or LF ends the line.
        sink.Shown(p + j, 1, style);
        if (stop == '\r' || stop == '\n') style = {};
        i = j + 1;
    }
}

}  // namespace orvante
