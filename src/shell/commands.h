#pragma once

namespace orvante {

class Machine;

// The commands behind the main menu's items. Each draws over the whole
// screen and returns; the menu loop then puts its saved screen back.
void SelectFile(Machine& pc);        // "Select File Name"
void ViewSelectedFile(Machine& pc);  // "View File On Screen"
void PreparePrint(Machine& pc);      // "Send File To Printer"
void ShowManual(Machine& pc);        // "ORVANTE User Manual"

}  // namespace orvante
