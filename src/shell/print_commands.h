#pragma once

namespace orvante {

class Machine;

// The printing screen: the printer-error box first when the printer is not
// ready, then the copy of the current file to the printer through the
// command interpreter, whose report shows below the box, then a key. A
// print command too long for the interpreter is refused with a message box.
void PrintSelectedFile(Machine& pc);

// The printer-error box over the printing screen; waits for a key.
void ShowPrinterError(Machine& pc);

}  // namespace orvante
