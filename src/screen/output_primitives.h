#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace orvante {

class Machine;

// Attribute 255 (or -1) means keep the cell's colours, for the writers of
// characters: PrintAtCursor, PrintLineArray, ClearRegion, DrawBox.
constexpr int16_t kKeepAttribute = 255;

void PrintAtCursor(Machine& pc, const std::string& text, int16_t attr);
// rows elements of lines, from the first, one screen row apart from page 0's
// cursor; each row shows width characters from startPos, blank padded.
void PrintLineArray(Machine& pc, std::span<const std::string> lines, int16_t rows, int16_t startPos,
                    int16_t width, int16_t attr);
void ClearRegion(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                 int16_t attr);
void PaintRegion(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                 int16_t attr);
void PaintRegionRaw(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                    int16_t attr);
// Styles 1 single, 2 double, 3 double horizontal, 4 double vertical; any
// other value is the character of every border cell.
void DrawBox(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
             int16_t attr);
int16_t RegionCellCount(int16_t top, int16_t left, int16_t bottom, int16_t right);
int16_t MakeAttribute(int16_t fg, int16_t bg);
void SplitAttribute(int16_t attr, int16_t& fg, int16_t& bg);

}  // namespace orvante
