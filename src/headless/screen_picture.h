#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace orvante {

// What a user sees, read from video memory of the displayed page: for tests
// that compare whole screens with what they should be.

// The cell at a row and column counted from 1: character low, attribute high.
uint16_t CellAt(Machine& machine, int row, int column);
inline uint8_t CharAt(Machine& m, int row, int column) {
    return static_cast<uint8_t>(CellAt(m, row, column));
}
inline uint8_t AttrAt(Machine& m, int row, int column) {
    return static_cast<uint8_t>(CellAt(m, row, column) >> 8);
}

// The screen's characters, one string of UTF-8 glyphs per row.
std::vector<std::string> CharacterPicture(Machine& machine);
// The screen's attributes, one string per row, two hex digits per cell.
std::vector<std::string> AttributePicture(Machine& machine);
// The bytes of one row from a column, count cells long, as a string.
std::string RowText(Machine& machine, int row, int column = 1, int count = 80);

}  // namespace orvante
