#pragma once

namespace orvante {

class Machine;

// The file specification dialog over the menu screen: offers the current
// drive and directory and sets the current path to what is typed (upper
// case, with a backslash always appended) or, on an empty line, the offer.
void AskFileSpecification(Machine& pc);

}  // namespace orvante
