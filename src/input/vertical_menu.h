#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace orvante {

class Machine;

// Results the menu adds to the key codes for the mouse.
constexpr int16_t kMenuLeftClickOff = 1000;  // left button, not on an item's text
constexpr int16_t kMenuRightButton = 1001;
constexpr int16_t kMenuMiddleButton = 1002;
constexpr int16_t kMenuDoubleClick = 1003;  // on an item, which is then current

// The one value of the menu that outlives a call: the BIOS tick count at
// which the left button was last seen not pressed alone. A click counts only
// when the button has been released since the last counted click, also
// across calls.
struct VerticalMenuState {
    uint16_t ReleaseTime = 0;
};

// A light-bar menu of the items from the first element of items, one per
// screen row from (row, column), rows at a time, scrolling when there are
// more. Movement keys and clicks on items move the bar; anything else ends
// the call with its result in count: the character code, minus the scan code
// of another extended key, or 1000 to 1003 for the mouse. current and first
// come back as the bar and the window were; row and column only on 1000 to
// 1002, as the mouse cell (from 1).
void VerticalMenu(Machine& pc, std::span<const std::string> items, int16_t& current, int16_t& first,
                  int16_t& count, int16_t normal, int16_t bar, int16_t rows, int16_t& row,
                  int16_t& column);

}  // namespace orvante
