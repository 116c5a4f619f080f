#pragma once

#include "viewer/pager_keys.h"

namespace orvante {

// The pattern search's commands for the keys of a pager start
// (pattern_search.h): / and ? ask for a pattern and search forward from the
// window's top line or backward from the line above it; n and N search for
// the last pattern again in its own direction or the other one.
extern const PagerCommand kSearchForwardCommand;
extern const PagerCommand kSearchBackwardCommand;
extern const PagerCommand kSearchAgainCommand;
extern const PagerCommand kSearchBackAgainCommand;

}  // namespace orvante
