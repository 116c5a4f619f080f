#include "viewer/pattern_search_state.h"

#include "platform/machine.h"

namespace orvante {

PatternSearchState& PatternSearchStateOf(Machine& pc) {
    return pc.State<PatternSearchState>();
}

void SetPatternCase(Machine& pc, PatternCase rule) {
    PatternSearchStateOf(pc).CaseRule = rule;
}

}  // namespace orvante
