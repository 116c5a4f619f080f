#pragma once
#include <string>
#include <vector>

namespace orvante {

class Machine;

// A box over the middle of the screen in the look of the viewer's search
// boxes (black on white, a double line, a shadow) that lists lines of help,
// in two columns when one does not fit the screen's height, and "Press any
// key". Any key closes it (the key is taken) and the screen under it comes
// back.
void ShowHelpBox(Machine& pc, const std::vector<std::string>& lines);

}  // namespace orvante
