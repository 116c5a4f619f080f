#pragma once
#include <cstdint>
#include <string_view>

namespace orvante {

class Machine;

// The shell's drawing pieces. All of them print through the console layer, so
// its colour rule (backgrounds 8 to 15 show as 0 to 7) and its printing rule
// (a line end on row 24 scrolls rows 1 to 24) shape what they look like.

// A framed box covering rows top to top + height and columns left to
// left + width - 1: the title on its second row from its second column (black
// on the background), a double line on its third row, and a black shadow one
// cell to the right and below. Leaves the colours at 7 on 0. Callers keep
// left + width <= 80 and top + height <= 22.
void DrawDialogBox(Machine& pc, std::string_view title, int16_t top, int16_t left, int16_t width,
                   int16_t height, int16_t frameColor, int16_t background);

// Seventeen red stars (character 15, red on black) scattered over rows 4, 9,
// 14 and 19. Leaves the colours at 4 on 0.
void DrawStarPattern(Machine& pc);

// " Press Any Key To Continue " on row 21 from column 27, light cyan on red;
// with its shadow the colours are left at 0 on 1, without them at 11 on 4.
enum class KeyButtonShadow : bool { No = false, Yes = true };
void DrawKeyButton(Machine& pc, KeyButtonShadow shadow);

// From row 1, column 1 (the caller has cleared the screen or located there):
// 2000 shade characters (176) with a line end in the given colours. Rows 1 to
// 23 are left shaded, row 24 blank in those colours, row 25 as it was. In a
// larger text mode, a screenful of them: the rows above the last but one
// shaded, that one blank, the last as it was.
void DrawShadeBackdrop(Machine& pc, int16_t foreground, int16_t background);

}  // namespace orvante
