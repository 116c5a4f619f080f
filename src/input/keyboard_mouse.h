#pragma once
#include <cstdint>

#include "screen/mouse_cursor.h"

namespace orvante {

class Machine;

// Empties the BIOS keyboard buffer: 001Eh into head and tail, interrupts held
// off between the two stores.
void FlushKeyboard(Machine& pc);
// Resets the mouse driver when INT 33h has one; present becomes -1 or 0 and
// MousePresent follows. ShowMouse and HideMouse: screen/mouse_cursor.h.
void InitMouse(Machine& pc, int16_t& present);

}  // namespace orvante
