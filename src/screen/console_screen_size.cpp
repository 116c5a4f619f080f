// The console's screen size: the WIDTH statement, which sets a text mode
// through the BIOS, and what the screen and the display measure.
#include "platform/machine.h"
#include "screen/console.h"
#include "screen/console_state.h"

namespace orvante {

bool SetScreenSize(Machine& pc, int16_t columns, int16_t rows) {
    if (columns < 1 || columns > 255 || rows < 1 || rows > 255) return false;
    const TextModeSize size{static_cast<uint8_t>(columns), static_cast<uint8_t>(rows)};
    // Started before the mode set, so the shape it keeps is the program's.
    Console(pc);
    if (size == kModeThreeSize) {
        pc.Video().SetVideoMode(kColorTextMode);
        if (pc.Video().Size() != size) return false;
    } else if (!pc.Video().SetTextMode(size)) {
        return false;
    }
    // The mode set shows the power-on cursor; the console's own visibility
    // holds across it.
    ApplyCursorVisibility(pc);
    ClearScreen(pc);
    SetBiosCursor(pc, 1, 1);
    return true;
}

int16_t ScreenWidth(Machine& pc) {
    return static_cast<int16_t>(ScreenColumnCount(pc));
}

int16_t ScreenHeight(Machine& pc) {
    return static_cast<int16_t>(ScreenRowCount(pc));
}

void DisplayTextSize(Machine& pc, int16_t& columns, int16_t& rows) {
    const TextModeSize size = pc.Video().ReadDisplaySize();
    columns = size.columns;
    rows = size.rows;
}

}  // namespace orvante
