/*
 * Reads the displayed text page back out of video memory, one cell at a time, and turns it into
 * strings. The three string builders get their cells through CellAt, by way of CharAt and AttrAt,
 * so the active page and the column count are looked up again for each cell.
 */
#include "headless/screen_picture.h"

#include "platform/character_rom.h"

namespace orvante {

uint16_t CellAt(Machine& machine, int row, int column) {
    auto& bda = machine.Bda();
    const uint8_t columns = bda.Read8(BiosDataArea::kColumns);
    const FarPointer page = machine.Video().PageAddress(bda.Read8(BiosDataArea::kActivePage));
    // A cell takes two bytes: with 80 columns, row 2, column 3 lies (80 + 2) * 2 = 164 bytes into
    // the page.
    const auto offset =
        static_cast<uint16_t>(page.offset + ((row - 1) * columns + (column - 1)) * 2);
    return machine.Memory().ReadCell(FarPointer{page.segment, offset});
}

std::vector<std::string> CharacterPicture(Machine& machine) {
    std::vector<std::string> rows;
    const int height = machine.Video().Rows();
    const int width = machine.Bda().Read8(BiosDataArea::kColumns);
    for (int r = 1; r <= height; ++r) {
        std::string line;
        for (int c = 1; c <= width; ++c)
            line += Cp437ToUtf8(CharAt(machine, r, c));
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> AttributePicture(Machine& machine) {
    static const char kHex[] = "0123456789ABCDEF";
    std::vector<std::string> rows;
    const int height = machine.Video().Rows();
    const int width = machine.Bda().Read8(BiosDataArea::kColumns);
    for (int r = 1; r <= height; ++r) {
        std::string line;
        for (int c = 1; c <= width; ++c) {
            const uint8_t a = AttrAt(machine, r, c);
            // High digit first, so attribute 1Fh gives "1F".
            line += kHex[a >> 4];
            line += kHex[a & 15];
        }
        rows.push_back(line);
    }
    return rows;
}

// The bytes stay in the screen's own code, not UTF-8, so the string has one byte per cell.
std::string RowText(Machine& machine, int row, int column, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c)
        text += static_cast<char>(CharAt(machine, row, c));
    return text;
}

}  // namespace orvante
