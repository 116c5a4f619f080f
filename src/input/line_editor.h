#pragma once
#include <cstdint>
#include <string>

namespace orvante {

class Machine;

// Keys that make EditLine carry on with the field the last call left on the
// screen instead of drawing the text again.
constexpr int16_t kEditResume = 1;          // the cursor where the last call left it
constexpr int16_t kEditResumeAtColumn = 2;  // the cursor at the column argument

// The field the editor works on, kept from one call to the next so that an
// edit can be resumed. Columns count from 0, offsets are into the page.
struct LineEditorState {
    uint8_t EditAttribute = 0;  // of the last fresh start; Alt+C and Alt+R use it
    uint8_t UpperCase = 0;      // 1: a to z are folded to A to Z
    uint8_t FirstColumn = 0;
    uint8_t LastColumn = 0;
    uint8_t InsertFlag = 0;  // 1 insert, 0 overwrite
    uint16_t FirstCell = 0;
    uint16_t LastCell = 0;
    uint16_t Width = 0;  // 0 until a field has been drawn
    uint16_t BytesPerRow = 0;
    uint8_t Page = 0;
    uint16_t PageSegment = 0;
    uint16_t SavedCursor = 0;       // row high, column low, from 0
    uint16_t SavedCursorShape = 0;  // start line high, end line low
};

// A one-line input field at (row, column), as wide as text, edited in place
// in video memory. It returns on a key it does not handle itself, in key: a
// control code (Enter 13, Escape 27, ...; 8 for Backspace on the first cell),
// a character typed into the last cell, or minus the scan code of an
// extended key (-75 for Left on the first cell, -77 for Right on the last).
// text then holds the field's characters (its length never changes) and
// textLength the position of its last non-blank character (0 if none). key
// 1 or 2 on entry resumes the previous field; numericOnly 1 takes only
// digits, signs, "." and "E"; upperCase 1 folds letters.
void EditLine(Machine& pc, std::string& text, int16_t& textLength, int16_t& key,
              int16_t numericOnly, int16_t upperCase, int16_t doneAttribute, int16_t editAttribute,
              int16_t row, int16_t column);

}  // namespace orvante
