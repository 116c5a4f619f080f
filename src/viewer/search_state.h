#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvante {

class Machine;

// What the search (F3) keeps between presses and between viewer calls. A
// continued search picks up here; a new one resets the position fields.
struct SearchState {
    // The text last searched for, in upper case, without trailing blanks.
    // Never cleared: every F3 offers it again, also in another file.
    std::string SearchText;
    // The line the search is at, and the position (from 1) in its text of the
    // last match there; 0 when no match is pending in that line.
    int64_t SearchLine = 0;
    int32_t MatchColumn = 0;
    // SearchLine's prepared text with a to z in upper case.
    std::string SearchLineText;
    // SearchLine when the current F3 began searching.
    int64_t SearchStartLine = 0;
    // 1 once the search has passed the last line and gone on from line 1.
    int16_t SearchWrapped = 0;
    // -1 once the search has found a match (a continued search keeps it).
    int16_t SearchFoundBefore = 0;
    // NextLine right after the last successful search placed the window; 0
    // (a value NextLine never has) when there is nothing to continue.
    int64_t LastFoundNextLine = 0;
    // The cells under the dialog or the not-found box, from element 1.
    std::vector<int16_t> DialogSave;
    // The line being read, before upper-casing (kept to reuse its storage).
    std::string ReadText;
};

SearchState& SearchStateOf(Machine& pc);

// A newly opened file never continues the old search (F3's, nor n and
// N's); its text stays.
void CancelSearchContinuation(Machine& pc);

}  // namespace orvante
