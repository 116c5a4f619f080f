/*
 * Fetches the plain search's state through the machine and ends pending continuations of both
 * searches.
 */
#include "viewer/search_state.h"

#include "platform/machine.h"
#include "viewer/pattern_search_state.h"

namespace orvante {

SearchState& SearchStateOf(Machine& pc) {
    return pc.State<SearchState>();
}

void CancelSearchContinuation(Machine& pc) {
    // The position fields may stay stale here, since a new search resets them.
    SearchStateOf(pc).LastFoundNextLine = 0;
    PatternSearchStateOf(pc).LastFoundNextLine = 0;
}

}  // namespace orvante
