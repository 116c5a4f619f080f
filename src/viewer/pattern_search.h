#pragma once
#include <cstdint>
#include <string>

#include "viewer/pattern_search_state.h"

namespace orvante {

class Machine;
struct ViewerState;

// The search for a regular expression (/ and ?, n and N), line by line in
// the text each line shows (after tabs, the UTF-8 mapping and the colour
// sequences are taken out), around the file once as F3 goes. A match is
// shown as F3 shows one (match_view.h), a search that finds none says
// "Match not found!" in F3's box, and Escape stops a search whose progress
// box shows, the window left where it was.

enum class PatternOutcome : uint8_t { Found, NotFound, BadPattern, Stopped };

// / and ?: asks for the pattern in its dialog and searches for it from the
// window, forward from its top line or backward from the line above it.
void SearchPatternFromDialog(Machine& pc, ViewerState& v, int16_t& attr, SearchDirection direction);

// Searches for the pattern (as typed) from the window, as / or ? does once
// the dialog has handed it over; a pattern that does not compile is shown in
// a box with the library's words, and nothing is searched.
PatternOutcome SearchPattern(Machine& pc, ViewerState& v, int16_t& attr, const std::string& text,
                             SearchDirection direction);

// n (reverse false) and N (reverse true): the last pattern again, in its own
// direction or the other one, from the last match while the window stays
// where that match put it, else from the window as a new search goes. Does
// nothing before the first pattern search.
PatternOutcome RepeatPatternSearch(Machine& pc, ViewerState& v, int16_t& attr, bool reverse);

// +/PATTERN: the next window opened searches for the pattern (UTF-8, as
// the command line gives it) from its first line, as / does.
void SearchWhenOpened(Machine& pc, const std::string& pattern);
// The window just opened, as asked before it opened: the search, once;
// true when it searched.
bool SearchIfAsked(Machine& pc, ViewerState& v, int16_t& attr);

}  // namespace orvante
