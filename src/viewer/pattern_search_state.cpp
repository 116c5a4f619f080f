/*
 * Reaches the pattern search state through the machine, so callers with the same machine share it.
 */
#include "viewer/pattern_search_state.h"

#include "platform/machine.h"

namespace orvante {

PatternSearchState& PatternSearchStateOf(Machine& pc) {
    return pc.State<PatternSearchState>();
}

void SetLetterCase(Machine& pc, LetterCase rule) {
    PatternSearchStateOf(pc).CaseRule = rule;
}

}  // namespace orvante
