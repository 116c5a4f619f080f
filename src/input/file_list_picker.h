#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace orvante {

class Machine;

// Shows the names (count of them from the first element, 12 characters
// each; any number of them) in a box of five columns of seven rows with the count above it,
// "Filename : " and the highlighted name below it and a line of help, and
// lets the arrows move the highlight; the page scrolls by a column of seven.
// Any other key ends it: key is its character code or minus the scan code of
// an extended key, and countAndChoice the number (from 1) of the highlighted
// name. Draws straight into video memory on the screen the caller prepared;
// neither the mouse nor the hardware cursor is touched. When foundCount is
// more than the count, the count line says that only the first names of
// that many are shown.
void PickFile(Machine& pc, std::span<const std::string> names, int32_t& countAndChoice,
              int16_t& key, int16_t textAttribute, int16_t listAttribute, int16_t barAttribute,
              int16_t boxAttribute, int32_t foundCount = 0);

}  // namespace orvante
