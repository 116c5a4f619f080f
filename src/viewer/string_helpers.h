#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace orvante {

// Small routines on strings and on runs of string-array elements. Every one
// is a single pass over the characters or a chain of whole-string exchanges;
// comparisons are on byte values, so case matters.

// elements holds the run from its first element on (at least count + 1 of
// them). Each swaps neighbours in turn, so the run rotates: the element
// pushed out at one end comes back at the other (up) or through newText
// (down). A count below 1 does nothing.
void ArrayRotateUp(std::span<std::string> elements, int32_t count);
void ArrayRotateDown(std::span<std::string> elements, std::string& newText, int32_t count);

// Non-overlapping occurrences of pattern in text, left to right; "?" in the
// pattern matches any one character. 0 when either string is empty.
int32_t CountOccurrences(const std::string& text, const std::string& pattern);

// Clears bit 7 of every character.
void StripHighBits(std::string& text);

// Every character below 32 becomes the first character of with, or a blank
// when with is empty.
void ReplaceControlChars(std::string& text, const std::string& with);

constexpr int64_t MaxInt(int64_t a, int64_t b) {
    return a >= b ? a : b;
}

inline int32_t StringLength(const std::string& text) {
    return static_cast<int32_t>(text.size());
}

}  // namespace orvante
