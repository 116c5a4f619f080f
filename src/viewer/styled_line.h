#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/cell_style.h"
#include "viewer/line_preparation.h"

namespace orvante {

// A raw line that holds terminal sequences or overstrike (HoldsSequences,
// sequence_walk.h) as the window shows it: the bytes of the characters that
// take cells, prepared as any line is (tabs to 8-column stops counted in
// those characters, the filter, UTF-8, the cut), and each cell's style.

// The bytes of raw's characters that take cells, in order; with styles,
// each byte's style beside it.
void ShownBytes(std::string_view raw, FileText text, std::string& shown,
                std::vector<CellStyle>* styles = nullptr);

// PrepareLine for a line that holds sequences: line becomes its prepared
// shown characters and, when asked, styles the style of each of its cells
// (empty when every cell shows in the window's own colours).
void PrepareStyledLine(std::string& line, int16_t filter, FileText text,
                       std::vector<CellStyle>* styles);

// The length PrepareStyledLine would give the raw line.
int32_t PreparedStyledLength(std::string_view raw, FileText text);

}  // namespace orvante
