#pragma once

namespace orvante {

class Machine;

// The file-not-found screen: the message box titled "Opening File Error #30"
// over a screen cleared in the colours left in effect by the screen before,
// then a wait for any key. Leaves the colours at black on cyan.
void ShowFileNotFound(Machine& pc);

}  // namespace orvante
