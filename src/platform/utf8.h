#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvante {

// Host text is UTF-8; the PC's is code page 437. These are the one place
// where a UTF-8 sequence is taken apart.

// One character of UTF-8 text: its code point and the bytes it took. A byte
// that does not begin a valid sequence (a stray continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF) is Invalid with a
// length of 1; a sequence that the text cuts off before its end is Truncated.
struct Utf8Character {
    enum class Kind : uint8_t { Valid, Invalid, Truncated };
    Kind kind = Kind::Invalid;
    uint8_t length = 1;
    char32_t codePoint = 0;
};

// The character at the start of `size` bytes (size > 0).
Utf8Character DecodeUtf8(const uint8_t* bytes, size_t size);

// The code point as UTF-8 bytes, appended to `out`.
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-8 text in code page 437: nothing when it is not valid UTF-8 or holds a
// character the code page lacks. ASCII stays as it is, byte for byte.
std::optional<std::string> Utf8ToCp437(std::string_view text);

// Code page 437 text as UTF-8: ASCII as it is, every other code as the
// Unicode form of its glyph. Utf8ToCp437 takes it back.
std::string Cp437TextToUtf8(std::string_view text);

}  // namespace orvante
