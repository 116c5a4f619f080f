/*
 * Wraps the pattern search as pager commands that pass on the call's machine, viewer state and
 * attribute and drop the search's outcome.
 */
#include "viewer/pattern_commands.h"

#include "viewer/pattern_search.h"

namespace orvante {

namespace {

void SearchForward(PagerCall& call) {
    SearchPatternFromDialog(call.pc, call.v, call.attr, SearchDirection::Forward);
}

void SearchBackward(PagerCall& call) {
    SearchPatternFromDialog(call.pc, call.v, call.attr, SearchDirection::Backward);
}

// Without an earlier pattern this returns at once, showing no message.
void SearchAgain(PagerCall& call) {
    RepeatPatternSearch(call.pc, call.v, call.attr, false);
}

// Reverses this one search, leaving the stored direction alone: after ?, repeated N keeps going
// forward.
void SearchBackAgain(PagerCall& call) {
    RepeatPatternSearch(call.pc, call.v, call.attr, true);
}

}  // namespace

const PagerCommand kSearchForwardCommand{"search for a pattern", 0, SearchForward};
const PagerCommand kSearchBackwardCommand{"search backward", 0, SearchBackward};
const PagerCommand kSearchAgainCommand{"search again", 0, SearchAgain};
const PagerCommand kSearchBackAgainCommand{"again the other way", 0, SearchBackAgain};

}  // namespace orvante
