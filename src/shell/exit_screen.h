#pragma once

namespace orvante {

class Machine;

// The exit screen, entered with the screen cleared: the exit credit line
// centred on row 9 in bright white on blue, then up to four seconds or until
// a key goes down (the key is left for DOS). The colours stay 15 on 1, so the
// caller's ClearScreen turns the whole screen blue.
void ShowExitScreen(Machine& pc);

}  // namespace orvante
