/*
 * Converts text between UTF-8 and code page 437. DecodeUtf8 takes one character apart and
 * AppendUtf8 puts one together; the two text functions loop over them and look up codes outside
 * ASCII in the character tables. Going to code page 437 can fail, and then gives nothing rather
 * than part of the text; the other way has a result for every byte.
 */
#include "platform/utf8.h"

#include "platform/character_rom.h"

namespace orvante {

// The lead byte gives the length and its top bits, and each further byte adds six. E2 82 AC starts
// with 2, becomes 0x82, then 0x20AC, which is at least 0x800 and so Valid with length 3.
Utf8Character DecodeUtf8(const uint8_t* bytes, size_t size) {
    const uint8_t lead = bytes[0];
    if (lead < 0x80) return {Utf8Character::Kind::Valid, 1, lead};
    unsigned length = 0;
    char32_t codePoint = 0;
    char32_t least = 0;  // the smallest code point of this length: no overlong forms
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    for (unsigned i = 1; i < length; ++i) {
        // Length is then the number of bytes there were. The range check comes later, so E0 80 at
        // the end of the text is Truncated, though no third byte could make it valid.
        if (i >= size) return {Utf8Character::Kind::Truncated, static_cast<uint8_t>(i), 0};
        if ((bytes[i] & 0xC0) != 0x80) return {};
        codePoint = codePoint << 6 | (bytes[i] & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    return {Utf8Character::Kind::Valid, static_cast<uint8_t>(length), codePoint};
}

// The caller passes a valid code point; nothing is checked here. U+00E9 becomes C3 A9: 0xE9 >> 6
// is 3, and its low six bits are 0x29.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::string> Utf8ToCp437(std::string_view text) {
    std::string out;
    // Enough for the whole result, as each character takes at least one byte and gives exactly
    // one.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t at = 0;
    while (at < text.size()) {
        const Utf8Character c = DecodeUtf8(bytes + at, text.size() - at);
        if (c.kind != Utf8Character::Kind::Valid) return std::nullopt;
        if (c.codePoint < 0x80) {
            out += static_cast<char>(c.codePoint);
        } else if (auto code = Cp437FromUnicode(c.codePoint)) {
            out += static_cast<char>(*code);
        } else {
            return std::nullopt;
        }
        // A Valid character has a length of 1 to 4, so the loop moves on each time.
        at += c.length;
    }
    return out;
}

std::string Cp437TextToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char byte : text) {
        const auto code = static_cast<uint8_t>(byte);
        if (code < 0x80)
            out += byte;
        else if (code == 255)
            AppendUtf8(out, U'\u00A0');  // the blank the generator draws, kept apart from 32
        else
            AppendUtf8(out, Cp437ToUnicode(code));
    }
    return out;
}

}  // namespace orvante
