#pragma once
#include <cstdint>
#include <span>

namespace orvante {

class Machine;

// Copies a rectangle of the active page, cell by cell (character low byte,
// attribute high byte, row after row, no header), into the buffer and back.
// The buffer starts at the element the caller passes and holds at least
// RegionCellCount of the rectangle.
void SaveRegion(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                std::span<int16_t> buffer);
void RestoreRegion(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                   std::span<const int16_t> buffer);

}  // namespace orvante
