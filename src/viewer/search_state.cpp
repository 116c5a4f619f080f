/*
 * Fetches the search's state from the machine and zeroes LastFoundNextLine to stop a continuation.
 */
#include "viewer/search_state.h"

#include "platform/machine.h"

namespace orvante {

SearchState& SearchStateOf(Machine& pc) {
    return pc.State<SearchState>();
}

void CancelSearchContinuation(Machine& pc) {
    SearchStateOf(pc).LastFoundNextLine = 0;
}

}  // namespace orvante
