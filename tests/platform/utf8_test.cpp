/*
 * Checks UTF-8 decoding and the conversion between UTF-8 and code page 437 in both directions.
 * DecodeUtf8 is tried on single characters, good, malformed and cut short. The text conversions
 * are tried on every code from 1 to 255 there and back, then on file names that must convert whole
 * or give no result at all.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include "platform/character_rom.h"

namespace orvante {
namespace {

using Kind = Utf8Character::Kind;

// `length` is how many bytes the decoder takes up. `codePoint` is compared only for valid
// characters, so the zeros in the other rows are fillers.
struct DecodeCase {
    const char* bytes;
    Kind kind;
    int length;
    char32_t codePoint;
};

TEST(Utf8, DecodesOneCharacterAndRefusesWhatIsNotUtf8) {
    // An invalid sequence takes up one byte however long it looks, so decoding can go on at the
    // next one: after C3 in "\xC3(" the bracket is still read as itself. The last case takes both
    // its bytes, as they are a good start that merely lacks its third byte.
    const DecodeCase cases[] = {
        {"A", Kind::Valid, 1, U'A'},
        {"\xC3\xA9x", Kind::Valid, 2, U'\u00E9'},
        {"\xE2\x94\x80", Kind::Valid, 3, U'\u2500'},
        {"\xF0\x9F\x98\x80", Kind::Valid, 4, U'\U0001F600'},
        {"\x80", Kind::Invalid, 1, 0},              // a continuation byte alone
        {"\xC3(", Kind::Invalid, 1, 0},             // a lead byte without its continuation
        {"\xC0\xAF", Kind::Invalid, 1, 0},          // overlong slash
        {"\xE0\x80\xAF", Kind::Invalid, 1, 0},      // overlong, three bytes
        {"\xED\xA0\x80", Kind::Invalid, 1, 0},      // a surrogate
        {"\xF4\x90\x80\x80", Kind::Invalid, 1, 0},  // past U+10FFFF
        {"\xFF", Kind::Invalid, 1, 0},
        {"\xE2\x94", Kind::Truncated, 2, 0},  // cut off by the end of the text
    };
    for (const auto& c : cases) {
        const std::string text = c.bytes;
        const Utf8Character got =
            DecodeUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        EXPECT_EQ(got.kind, c.kind) << text;
        EXPECT_EQ(got.length, c.length) << text;
        if (c.kind == Kind::Valid) {
            EXPECT_EQ(got.codePoint, c.codePoint) << text;
        }
    }
}

TEST(Utf8, EveryGlyphOfTheCodePageComesBackToItsCode) {
    // Starts at 1, so code 0 is not covered. The low codes go through their graphic forms: 1
    // becomes U+263A, and must come back as 1.
    for (int code = 1; code < 256; ++code) {
        const std::string one(1, static_cast<char>(code));
        const std::string utf8 = Cp437TextToUtf8(one);
        EXPECT_EQ(Utf8ToCp437(utf8), one) << code;
    }
    EXPECT_EQ(Cp437FromUnicode(U'\u263A'), 1);  // the graphic form of 1
    EXPECT_EQ(Cp437FromUnicode(U'\u2302'), 127);
    EXPECT_EQ(Cp437FromUnicode(U'\u00A0'), 255);
}

TEST(Utf8, TextConvertsOnlyWhenEveryCharacterIsInTheCodePage) {
    // The é is two bytes in UTF-8, C3 A9, and the one byte 82 in the code page. A single character
    // without a code makes the whole result nullopt, not a text with a gap or a substitute.
    EXPECT_EQ(Utf8ToCp437("r\xC3\xA9sum\xC3\xA9.txt"), std::string("r\x82sum\x82.txt"));
    EXPECT_EQ(Utf8ToCp437("\xC3\x86\xC3\x85.txt"), std::string("\x92\x8F.txt"));  // Æ Å
    EXPECT_EQ(Utf8ToCp437("\xC3\x98.txt"), std::nullopt);                         // Ø is not there
    EXPECT_EQ(Utf8ToCp437("\xE6\x97\xA5.txt"), std::nullopt);                     // 日
    EXPECT_EQ(Utf8ToCp437("caf\xE9.txt"), std::nullopt);  // Latin-1, not UTF-8
    EXPECT_EQ(Cp437TextToUtf8("r\x82sum\x82"), "r\xC3\xA9sum\xC3\xA9");
}

}  // namespace
}  // namespace orvante
