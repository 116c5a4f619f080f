#pragma once
// The screen a test expects, cell by cell, built from the geometry of what is
// drawn; compared with the machine's video memory.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "headless/screen_picture.h"
#include "platform/character_rom.h"

namespace orvante::shell_test {

class ExpectedScreen {
public:
    explicit ExpectedScreen(uint8_t character = ' ', uint8_t attribute = 0x07) {
        Fill(1, 1, 25, 80, character, attribute);
    }

    void Fill(int top, int left, int bottom, int right, uint8_t character, uint8_t attribute) {
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column)
                Put(row, column, character, attribute);
    }
    void Put(int row, int column, uint8_t character, uint8_t attribute) {
        cells_[Index(row, column)] = static_cast<uint16_t>(attribute << 8 | character);
    }
    void Text(int row, int column, std::string_view text, uint8_t attribute) {
        for (char c : text)
            Put(row, column++, static_cast<uint8_t>(c), attribute);
    }

    // The framed box, its separator, title and shadow as a dialog box of the
    // shell draws them: frame, separator and the side rows' blanks in the
    // frame colour, the rest (title, top and bottom rows' fill) black, all on
    // the background's low three bits; the shadow black on black.
    void DialogBox(std::string_view title, int top, int left, int width, int height, int frame,
                   int background) {
        const int last = top + height, right = left + width - 1;
        const auto paper = static_cast<uint8_t>((background & 7) << 4);
        const auto ink = static_cast<uint8_t>(paper | (frame & 15));
        Fill(top, left, last, right, ' ', paper);
        Fill(top, left + 1, top, right - 1, 205, ink);
        Fill(last, left + 1, last, right - 1, 205, ink);
        // The side rows are blanked in the frame colour between the borders.
        Fill(top + 1, left + 1, last - 1, right - 1, ' ', ink);
        Fill(top + 1, left, last - 1, left, 186, ink);
        Fill(top + 1, right, last - 1, right, 186, ink);
        Put(top, left, 201, ink);
        Put(top, right, 187, ink);
        Put(last, left, 200, ink);
        Put(last, right, 188, ink);
        Fill(top + 2, left + 1, top + 2, right - 1, 205, ink);
        Text(top + 1, left + 1, title, paper);
        Fill(top + 1, right + 1, last + 1, right + 1, 176, 0x00);
        Fill(last + 1, left + 1, last + 1, right + 1, 176, 0x00);
    }

    // Every cell that differs, with the rows of both pictures around it.
    void ExpectOn(Machine& pc) const {
        std::ostringstream differences;
        int count = 0;
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column) {
                const uint16_t want = cells_[Index(row, column)];
                const uint16_t got = CellAt(pc, row, column);
                if (want != got && ++count <= 12) {
                    differences << "row " << row << " column " << column << ": want '"
                                << Glyph(want) << "' " << Hex(want >> 8) << ", got '" << Glyph(got)
                                << "' " << Hex(got >> 8) << "\n";
                }
            }
        EXPECT_EQ(count, 0) << differences.str();
    }

private:
    static size_t Index(int row, int column) {
        return static_cast<size_t>((row - 1) * 80 + column - 1);
    }
    static std::string Glyph(uint16_t cell) { return Cp437ToUtf8(static_cast<uint8_t>(cell)); }
    static std::string Hex(int value) {
        static const char kDigits[] = "0123456789ABCDEF";
        return {kDigits[(value >> 4) & 15], kDigits[value & 15], 'h'};
    }
    std::array<uint16_t, 2000> cells_{};
};

}  // namespace orvante::shell_test
