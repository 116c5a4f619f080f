#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace orvante {

// The glyphs of code page 437 as the display's character generator draws
// them, as Unicode code points: the graphic forms for 1 to 31 and 127 too;
// 0 and 255 show as blanks.
char32_t Cp437ToUnicode(uint8_t code);

// The same glyph as UTF-8, for writing to a terminal or a picture.
std::string Cp437ToUtf8(uint8_t code);

// The reverse: the code whose glyph is this character. ASCII is itself; the
// graphic forms of 1 to 31 and 127 give those codes; a no-break space gives
// 255. Nothing for a character the code page lacks.
std::optional<uint8_t> Cp437FromUnicode(char32_t character);

}  // namespace orvante
