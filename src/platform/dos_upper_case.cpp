/*
 * Upper-cases text byte by byte through one table of 256 entries built at compile time, so the
 * result does not depend on the C library's locale.
 */
#include "platform/dos_upper_case.h"

#include <array>
#include <cstdint>

namespace orvante {

namespace {

constexpr std::array<uint8_t, 256> kCapitals = [] {
    std::array<uint8_t, 256> table{};
    // Each byte starts as itself, so those the later steps leave alone come back unchanged.
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        table[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'a' + 'A');
    constexpr std::array<std::array<uint8_t, 2>, 8> kAccented = {{
        {0x81, 0x9A},  // ü Ü
        {0x82, 0x90},  // é É
        {0x84, 0x8E},  // ä Ä
        {0x86, 0x8F},  // å Å
        {0x87, 0x80},  // ç Ç
        {0x91, 0x92},  // æ Æ
        {0x94, 0x99},  // ö Ö
        {0xA4, 0xA5},  // ñ Ñ
    }};
    for (const auto& [small, capital] : kAccented)
        table[small] = capital;
    return table;
}();

}  // namespace

char DosUpper(char c) {
    // Where char is signed, 0x81 is -127 and would index outside the table without the inner cast.
    return static_cast<char>(kCapitals[static_cast<uint8_t>(c)]);
}

std::string DosUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = DosUpper(c);
    return out;
}

}  // namespace orvante
