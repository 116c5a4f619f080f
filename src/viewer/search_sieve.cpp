#include "viewer/search_sieve.h"

#include <bit>
#include <cstring>

#include "platform/utf8.h"
#include "viewer/sequence_walk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvante {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint8_t kPlaceholder = 254;  // what a UTF-8 file shows for what the code page lacks

// The high bit of every byte of x that is zero, and no other bit.
uint64_t ZeroBytes(uint64_t x) {
    constexpr uint64_t kLow7 = 0x7F * kOnes;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

bool IsUpperLetter(uint8_t c) {
    return c >= 'A' && c <= 'Z';
}

// How often a byte turns up in ordinary text, per thousand letters: other
// characters count as rarer than most letters, except in UTF-8 text the
// bytes of its characters above ASCII, which the accented letters of a
// language share.
int Frequency(uint8_t c, bool utf8) {
    static constexpr int kLetters[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2,  8, 40, 24,
                                         67, 75, 19, 1,  60,  63, 91, 28, 10, 24, 2, 20, 1};
    if (utf8 && c >= 0x80) return 60;
    return IsUpperLetter(c) ? kLetters[c - 'A'] : 10;
}

}  // namespace

SearchSieve::SearchSieve(const std::string& searchText, int16_t filter, FileText text) {
    const bool utf8 = text == FileText::Utf8;
    for (int b = 0; b < 256; ++b) {
        uint8_t c = static_cast<uint8_t>(b);
        if (utf8) {
            if (c < 32) c = ' ';
            if (c >= 0xA0 && c < 0xC0) c = static_cast<uint8_t>(c - 0x20);
        } else if (filter != 0) {
            c &= 0x7F;
            if (c < 32) c = ' ';
        }
        if (c == '\t') c = ' ';
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        shown_[static_cast<size_t>(b)] = c;
    }
    // The longest run without blanks (and in a UTF-8 file without the
    // characters that stand for more than one thing in the file).
    const auto breaks = [&](char c) {
        const auto code = static_cast<uint8_t>(c);
        return code == ' ' || (utf8 && (code < 32 || code == 127 || code == kPlaceholder));
    };
    size_t best = 0, bestLength = 0;
    for (size_t i = 0; i < searchText.size();) {
        size_t stop = i;
        while (stop < searchText.size() && !breaks(searchText[stop]))
            ++stop;
        if (stop - i > bestLength) best = i, bestLength = stop - i;
        i = stop + 1;
    }
    run_ = searchText.substr(best, bestLength);
    if (utf8) {
        run_ = Cp437TextToUtf8(run_);
        for (char& c : run_)
            c = static_cast<char>(shown_[static_cast<uint8_t>(c)]);
    }
    if (run_.empty()) return;
    // The bytes the window shows as the run's characters: with the filter
    // bit 7 does not count; a letter in either case, and in a UTF-8 file a
    // continuation byte with bit 5 either way.
    keep_ = filter != 0 && !utf8 ? 0x7F : 0xFF;
    int rarest = 1 << 30;
    for (size_t k = 0; k + 1 < run_.size(); ++k) {
        const int score = Frequency(static_cast<uint8_t>(run_[k]), utf8) *
                          Frequency(static_cast<uint8_t>(run_[k + 1]), utf8);
        if (score < rarest) rarest = score, anchor_ = k;
    }
    for (size_t k = 0; k < 2; ++k) {
        if (anchor_ + k < run_.size()) {
            const auto c = static_cast<uint8_t>(run_[anchor_ + k]);
            const bool eitherCase = IsUpperLetter(c) || (utf8 && c >= 0x80 && c < 0xA0);
            set_[k] = eitherCase ? 0x20 : 0;
            want_[k] = static_cast<uint8_t>(c | set_[k]);
        } else {
            set_[k] = 0xFF;  // every byte
            want_[k] = 0xFF;
        }
    }
}

bool SearchSieve::RunAt(const char* at) const {
    for (size_t j = 0; j < run_.size(); ++j) {
        if (shown_[static_cast<uint8_t>(at[j])] != static_cast<uint8_t>(run_[j])) return false;
    }
    return true;
}

bool SearchSieve::MayHold(std::string_view line) const {
    return run_.empty() || FindRun(line.data(), line.size(), 0) != line.size();
}

size_t SearchSieve::FindRun(const char* p, size_t n, size_t from) const {
    if (run_.empty()) return from;
    if (n < run_.size()) return n;
    const size_t last = n - run_.size();  // the last place the run can start
    const uint64_t keep = keep_ * kOnes;
    const uint64_t set0 = set_[0] * kOnes, want0 = want_[0] * kOnes;
    const uint64_t set1 = set_[1] * kOnes, want1 = want_[1] * kOnes;
    size_t i = from;
#if defined(__SSE2__)
    // Sixteen starts at a time, the same test as below.
    const __m128i keep16 = _mm_set1_epi8(static_cast<char>(keep_));
    const __m128i set16a = _mm_set1_epi8(static_cast<char>(set_[0]));
    const __m128i want16a = _mm_set1_epi8(static_cast<char>(want_[0]));
    const __m128i set16b = _mm_set1_epi8(static_cast<char>(set_[1]));
    const __m128i want16b = _mm_set1_epi8(static_cast<char>(want_[1]));
    for (; i + 16 <= last + 1 && i + anchor_ + 17 <= n; i += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(p + i + anchor_);
        const __m128i a = _mm_loadu_si128(at);
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + anchor_ + 1));
        const __m128i pairA =
            _mm_cmpeq_epi8(_mm_or_si128(_mm_and_si128(a, keep16), set16a), want16a);
        const __m128i pairB =
            _mm_cmpeq_epi8(_mm_or_si128(_mm_and_si128(b, keep16), set16b), want16b);
        auto starts = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(pairA, pairB)));
        while (starts != 0) {
            const size_t start = i + static_cast<size_t>(std::countr_zero(starts));
            if (RunAt(p + start)) return start;
            starts &= starts - 1;
        }
    }
#endif
    // Eight starts at a time: from a start the bytes at the anchor must show
    // the anchor pair, so words where they do not are passed over whole and
    // the rest are looked at only where both agree.
    for (; i + 8 <= last + 1 && i + anchor_ + 9 <= n; i += 8) {
        uint64_t first, second;
        std::memcpy(&first, p + i + anchor_, 8);
        std::memcpy(&second, p + i + anchor_ + 1, 8);
        uint64_t starts = ZeroBytes(((first & keep) | set0) ^ want0) &
                          ZeroBytes(((second & keep) | set1) ^ want1);
        while (starts != 0) {
            const size_t at = i + static_cast<size_t>(std::countr_zero(starts)) / 8;
            if (RunAt(p + at)) return at;
            starts &= starts - 1;
        }
    }
    for (; i <= last; ++i) {
        if (RunAt(p + i)) return i;
    }
    return n;
}

// Whether the bytes from at on, past the escape sequences that start
// there, may show the pair's second character: the byte after them is it,
// or what they are cannot be told here (a lone ESC, the bytes' end, a BS).
// A colour change after the first character of the pair (a word's colour
// ends after nearly every coloured word) then needs no closer look.
bool SearchSieve::SecondAfterSequences(const uint8_t* b, size_t at, size_t n) const {
    while (at < n && b[at] == kEscape) {
        const sequence_walk::Sequence q = sequence_walk::AtEscape(b + at, n - at);
        if (q.kind == sequence_walk::Kind::None || q.length == 0) return true;
        at += q.length;
    }
    return at >= n || b[at] == kBackspace ||
           static_cast<uint8_t>((b[at] & keep_) | set_[1]) == want_[1];
}

size_t SearchSieve::FindPartedPair(const char* p, size_t n, size_t from) const {
    if (run_.empty()) return std::min(from, n);
    const auto first = [&](uint8_t c) {
        return static_cast<uint8_t>((c & keep_) | set_[0]) == want_[0];
    };
    const auto second = [&](uint8_t c) {
        return static_cast<uint8_t>((c & keep_) | set_[1]) == want_[1];
    };
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    size_t i = from;
#if defined(__SSE2__)
    const __m128i keep16 = _mm_set1_epi8(static_cast<char>(keep_));
    const __m128i set16a = _mm_set1_epi8(static_cast<char>(set_[0]));
    const __m128i want16a = _mm_set1_epi8(static_cast<char>(want_[0]));
    const __m128i set16b = _mm_set1_epi8(static_cast<char>(set_[1]));
    const __m128i want16b = _mm_set1_epi8(static_cast<char>(want_[1]));
    const __m128i escape = _mm_set1_epi8(static_cast<char>(kEscape));
    const __m128i backspace = _mm_set1_epi8(static_cast<char>(kBackspace));
    for (; i + 17 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 1));
        const __m128i a0 = _mm_cmpeq_epi8(_mm_or_si128(_mm_and_si128(x, keep16), set16a), want16a);
        const __m128i b1 = _mm_cmpeq_epi8(_mm_or_si128(_mm_and_si128(y, keep16), set16b), want16b);
        const __m128i parts1 =
            _mm_or_si128(_mm_cmpeq_epi8(y, escape), _mm_cmpeq_epi8(y, backspace));
        const __m128i bs0 = _mm_cmpeq_epi8(x, backspace);
        const __m128i hit =
            _mm_or_si128(_mm_and_si128(a0, _mm_or_si128(b1, parts1)), _mm_and_si128(bs0, b1));
        for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit)); bits != 0;
             bits &= bits - 1) {
            const size_t at = i + static_cast<size_t>(std::countr_zero(bits));
            if (SecondAfterSequences(b, at + 1, n)) return at;
        }
    }
#endif
    for (; i + 1 < n; ++i) {
        const uint8_t c = b[i], d = b[i + 1];
        if ((first(c) && (second(d) || d == kBackspace)) || (c == kBackspace && second(d)) ||
            (first(c) && d == kEscape && SecondAfterSequences(b, i + 1, n)))
            return i;
    }
    // A run of one character may end the bytes.
    if (run_.size() == 1 && i + 1 == n && first(b[i])) return i;
    return n;
}

}  // namespace orvante
