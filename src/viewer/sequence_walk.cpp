/*
 * Finds where escape sequences and overstruck characters begin and end in a run of bytes.
 * WalkSequences jumps from one special byte to the next with the two Next functions, then asks
 * AtEscape how much an ESC hides, or CharacterBefore and CharacterAt which characters a BS joins.
 * Nothing is kept between calls: each works on a pointer and a length, and the answers are offsets
 * into or lengths of that text.
 */
#include "viewer/sequence_walk.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/utf8.h"

namespace orvante {

namespace sequence_walk {

namespace {

constexpr uint8_t kBell = 0x07;

bool Between(uint8_t c, uint8_t low, uint8_t high) {
    return c >= low && c <= high;
}

// A string sequence (ESC ] and the like) from p[2] on: to BEL or ESC \,
// else up to the ESC that starts something else or the line's end.
size_t StringLength(const uint8_t* p, size_t n) {
    for (size_t k = 2; k < n; ++k) {
        const uint8_t c = p[k];
        if (c == kBell) return k + 1;
        if (c == '\r' || c == '\n') return k;
        if (c == kEscape) return k + 1 < n && p[k + 1] == '\\' ? k + 2 : k;
    }
    return n;
}

}  // namespace

// Kind::None has length 0 and leaves the ESC to be shown; any other answer is at least 2 long, so
// the walk moves on.
Sequence AtEscape(const uint8_t* p, size_t n) {
    if (n < 2) return {};
    const uint8_t b = p[1];
    if (b == '[') {
        size_t k = 2;
        bool plainNumbers = true;
        // Digits, colon and semicolon are plain; a byte from < to ? marks a private sequence,
        // which is hidden even when it ends in m.
        for (; k < n && Between(p[k], 0x30, 0x3F); ++k)
            plainNumbers = plainNumbers && p[k] <= ';';
        const size_t intermediates = k;
        while (k < n && Between(p[k], 0x20, 0x2F))
            ++k;
        if (k < n && Between(p[k], 0x40, 0x7E)) {
            // WalkSequences cuts 3 bytes off a Graphic length to get the parameters, so no
            // intermediates may stand before the m: ESC [1;31m is 7 long and leaves the 4 of 1;31.
            const bool graphic = p[k] == 'm' && plainNumbers && k == intermediates;
            return {graphic ? Kind::Graphic : Kind::Hidden, k + 1};
        }
        // The byte that broke the sequence is not counted, so a CR, LF or ESC there still has its
        // own effect.
        return {Kind::Hidden, k};
    }
    if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_')
        return {Kind::Hidden, StringLength(p, n)};
    if (Between(b, 0x20, 0x2F)) {
        size_t k = 2;
        while (k < n && Between(p[k], 0x20, 0x2F))
            ++k;
        return {Kind::Hidden, k < n && Between(p[k], 0x30, 0x7E) ? k + 1 : k};
    }
    // This range also holds [ ] P X ^ and _, so it must be tested after them.
    if (Between(b, 0x40, 0x5F)) return {Kind::Hidden, 2};
    return {};
}

size_t NextSpecial(const uint8_t* p, size_t at, size_t n) {
#if defined(__SSE2__)
    const __m128i escape = _mm_set1_epi8(static_cast<char>(kEscape));
    const __m128i backspace = _mm_set1_epi8(static_cast<char>(kBackspace));
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // Only whole blocks of 16 are loaded, so no read passes n; the lowest set bit is the earliest
    // hit. With n = 20, bytes 16 to 19 fall to the loop below.
    for (; at + 16 <= n; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, escape), _mm_cmpeq_epi8(x, backspace)),
                         _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)));
        if (const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit)); bits != 0)
            return at + static_cast<size_t>(std::countr_zero(bits));
    }
#endif
    for (; at < n; ++at) {
        const uint8_t c = p[at];
        if (c == kEscape || c == kBackspace || c == '\r' || c == '\n') return at;
    }
    return n;
}

size_t NextEscapeOrBackspace(const uint8_t* p, size_t at, size_t n) {
#if defined(__SSE2__)
    const __m128i escape = _mm_set1_epi8(static_cast<char>(kEscape));
    const __m128i backspace = _mm_set1_epi8(static_cast<char>(kBackspace));
    for (; at + 16 <= n; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(x, escape), _mm_cmpeq_epi8(x, backspace));
        if (const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit)); bits != 0)
            return at + static_cast<size_t>(std::countr_zero(bits));
    }
#endif
    for (; at < n; ++at) {
        if (p[at] == kEscape || p[at] == kBackspace) return at;
    }
    return n;
}

size_t CharacterAt(const uint8_t* p, size_t at, size_t n, bool utf8) {
    const uint8_t c = p[at];
    if (c < 0x20 || c == 0x7F) return 0;
    // A byte that starts no valid UTF-8 character counts as a character of one byte, never as 0.
    if (c < 0x80 || !utf8) return 1;
    const Utf8Character decoded = DecodeUtf8(p + at, n - at);
    return decoded.kind == Utf8Character::Kind::Valid ? decoded.length : 1;
}

size_t CharacterBefore(const uint8_t* p, size_t at, size_t end, bool utf8) {
    if (end <= at) return end;
    size_t s = end - 1;
    if (utf8 && p[s] >= 0x80) {
        // Back over the continuation bytes to the one that leads them.
        while (s > at && end - s < 4 && (p[s] & 0xC0) == 0x80)
            --s;
        // The decoded character must end exactly at end, else the last byte stands alone: in C3 A9
        // 80 the step back reaches C3, whose character is 2 bytes and not 3, so s returns to the
        // 80.
        const Utf8Character decoded = DecodeUtf8(p + s, end - s);
        if (decoded.kind != Utf8Character::Kind::Valid || s + decoded.length != end) s = end - 1;
    }
    return CharacterAt(p, s, end, utf8) != 0 ? s : end;
}

}  // namespace sequence_walk

bool HoldsSequences(std::string_view text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    size_t at = 0;
#if defined(__SSE2__)
    const __m128i escape = _mm_set1_epi8(static_cast<char>(kEscape));
    const __m128i backspace = _mm_set1_epi8(static_cast<char>(kBackspace));
    for (; at + 16 <= n; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(x, escape), _mm_cmpeq_epi8(x, backspace));
        // Which byte matched does not matter here, so the mask is only tested for being nonzero.
        if (_mm_movemask_epi8(hit) != 0) return true;
    }
#endif
    for (; at < n; ++at) {
        if (p[at] == kEscape || p[at] == kBackspace) return true;
    }
    return false;
}

}  // namespace orvante
