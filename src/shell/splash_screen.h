#pragma once

namespace orvante {

class Machine;

// Sets the shell's colours up, resets the mouse (InitMouse into the shell's
// mouse flag), clears the screen and, without a mouse, says so on row 1.
void SetUpColorsAndMouse(Machine& pc);

// The splash screen: shade backdrop, stars, the title box and its texts and
// " Please Wait... "; then up to four seconds or until a key goes down, and
// the keyboard buffer emptied so that the key goes no further.
void ShowSplash(Machine& pc);

}  // namespace orvante
