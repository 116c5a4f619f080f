/*
 * Rotates runs of strings by swapping neighbours, counts pattern matches and cleans bytes in
 * place, each routine working only on its arguments.
 */
#include "viewer/string_helpers.h"

#include <cstring>
#include <utility>

namespace orvante {

void ArrayRotateUp(std::span<std::string> elements, int32_t count) {
    // With count 2, A B C becomes B A C, then B C A.
    for (int32_t k = 0; k < count; ++k)
        elements[k].swap(elements[k + 1]);
}

void ArrayRotateDown(std::span<std::string> elements, std::string& newText, int32_t count) {
    if (count < 1) return;
    // Runs from the top down: with count 2, A B C becomes A C B, then C A B, and the last swap
    // leaves C in newText.
    for (int32_t k = count; k >= 1; --k)
        elements[k].swap(elements[k - 1]);
    elements[0].swap(newText);
}

int32_t CountOccurrences(const std::string& text, const std::string& pattern) {
    const size_t n = text.size(), m = pattern.size();
    if (n == 0 || m == 0) return 0;
    if (m == 1 && pattern[0] != '?') {
        // The common case, the viewer's tab count: memchr runs far faster
        // than a byte loop on long lines.
        int32_t count = 0;
        const char* p = text.data();
        const char* end = p + n;
        while ((p = static_cast<const char*>(std::memchr(p, pattern[0], end - p))) != nullptr) {
            ++count;
            ++p;
        }
        return count;
    }
    int32_t count = 0;
    size_t s = 0;
    // s never passes n, so this unsigned difference cannot wrap.
    while (n - s >= m) {
        size_t i = 0;
        while (i < m && (pattern[i] == '?' || pattern[i] == text[s + i]))
            ++i;
        if (i == m) {
            ++count;
            s += m;
        } else {
            ++s;
        }
    }
    return count;
}

void StripHighBits(std::string& text) {
    for (char& c : text)
        c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
}

void ReplaceControlChars(std::string& text, const std::string& with) {
    const char blank = with.empty() ? ' ' : with[0];
    for (char& c : text) {
        // Without the cast, bytes from 128 up would be negative where char is signed, and turn
        // blank too.
        if (static_cast<unsigned char>(c) < 32) c = blank;
    }
}

}  // namespace orvante
