#pragma once

namespace orvante {

class Machine;

// One step of the mouse driver's cursor counter, only when InitMouse found a
// driver (MousePresent). They sit beside the video state because every
// screen writer on the active page calls them around its writes.
void ShowMouse(Machine& pc);
void HideMouse(Machine& pc);

}  // namespace orvante
