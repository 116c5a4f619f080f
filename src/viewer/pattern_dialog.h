#pragma once
#include <string>

#include "viewer/pattern_search_state.h"

namespace orvante {

class Machine;
struct PatternError;

// The pattern search's two boxes, in the look of F3's, over the top of the
// screen, the cells under them put back when they go.

// The pattern's dialog: F3's box with " Search Forward " or " Search
// Backward " in its top border, " Regular Expression:" and a 37-character
// field, empty; Up puts the last pattern into it. The line editor's keys
// edit it until Enter or Escape. True when Enter ended it on a field that is
// not blank; text is then the field up to its last non-blank character.
bool AskPattern(Machine& pc, SearchDirection direction, const std::string& lastPattern,
                std::string& text);

// A pattern that does not compile: the library's words and where in the
// pattern it stopped, until a key is pressed; the key is discarded.
void ShowPatternError(Machine& pc, const PatternError& error);

}  // namespace orvante
