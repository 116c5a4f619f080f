#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvante {

// How a text file's bytes end its lines, as the line reader reads them and
// everything that finds lines faster must find them too: a line ends at its
// first CR or LF, and an LF right after that CR belongs to the same end; a
// CR followed by anything else leaves that byte to the next line. The last
// line may have no end. A Ctrl-Z, the old end-of-file mark, is text like any
// other byte, except where it ends a piece the reader reads: there it is
// dropped.
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;

constexpr bool IsLineEnd(uint8_t c) {
    return c == kCarriageReturn || c == kLineFeed;
}

// The first CR or LF in the n bytes, or nullptr: the LF by the library's
// fastest look, then a CR only in the bytes before it.
inline const uint8_t* FirstLineEnd(const uint8_t* bytes, size_t n) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(bytes, kLineFeed, n));
    const size_t before = lf != nullptr ? static_cast<size_t>(lf - bytes) : n;
    const auto* cr = static_cast<const uint8_t*>(std::memchr(bytes, kCarriageReturn, before));
    return cr != nullptr ? cr : lf;
}

// Where the text of a line that starts at offset start ends, given where
// the line after it starts (next): at the CR two bytes before next when
// that byte is a CR and lies in the line (it is then a CR LF's), else at the
// line end just before next. crTwoBefore tells whether the byte at next - 2
// is a CR (false when it is not at hand: it then lies before the bytes the
// caller holds, as far as the caller's line goes).
constexpr int64_t TextEndBefore(int64_t next, int64_t start, bool crTwoBefore) {
    return crTwoBefore && next - 2 >= start ? next - 2 : next - 1;
}

}  // namespace orvante
