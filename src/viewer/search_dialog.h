#pragma once
#include <cstdint>
#include <string>

namespace orvante {

class Machine;
struct SearchState;

// The search's two boxes, each over the top of the screen with the cells
// under it saved in DialogSave and put back when it goes.

// The dialog: " Enter Search Text: " and a 37-character field offering the
// last search text, edited until Enter or Escape. True when Enter ended it on
// a field that is not blank; text is then the field up to its last non-blank
// character.
bool AskSearchText(Machine& pc, SearchState& s, std::string& text);

// "Match not found!" until a key is pressed; the key is discarded.
void ShowMatchNotFound(Machine& pc, SearchState& s);

// A box in black on white with its shadow two columns wide on the right and
// one row deep below, shifted two columns right: the look of the search's
// boxes.
void DrawShadowedBox(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right);

// A column of the search's boxes, which are placed for 80 columns: on a
// wider screen they move right by half the extra columns.
int16_t CentredColumn(Machine& pc, int16_t column);

}  // namespace orvante
