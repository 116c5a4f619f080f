#include "screen/mouse_cursor.h"

#include "platform/machine.h"
#include "screen/direct_video.h"

namespace orvante {

// Before InitMouse has found a driver, MousePresent is 0 and the driver is
// never called: a missing mouse costs nothing.
void ShowMouse(Machine& pc) {
    if (VideoState(pc).MousePresent != 0) pc.Mouse().ShowCursor();
}

void HideMouse(Machine& pc) {
    if (VideoState(pc).MousePresent != 0) pc.Mouse().HideCursor();
}

}  // namespace orvante
