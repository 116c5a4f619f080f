#pragma once
#include <cstdint>
#include <string>

#include "viewer/pattern.h"

namespace orvante {

class Machine;

enum class SearchDirection : uint8_t { Forward, Backward };

// What the pattern search (/ and ?, n and N) keeps between keys and between
// viewer calls.
struct PatternSearchState {
    // The pattern last searched for, as typed, and its direction: n and N
    // search for it again, and Up in the pattern's field recalls it. Never
    // cleared, so it serves a later viewer call on another file too.
    std::string LastPattern;
    SearchDirection LastDirection = SearchDirection::Forward;
    // How letters match: -I makes it Ignore for the whole run.
    LetterCase CaseRule = LetterCase::Smart;
    // The last match shown: its line, and where it lies in that line's
    // shown text (offset from 0, length).
    int64_t MatchLine = 0;
    size_t MatchStart = 0;
    size_t MatchLength = 0;
    // NextLine right after the last match was shown; 0 (a value NextLine
    // never has) when there is none to go on from: n and N go on from the
    // match only while the window stays where it put it.
    int64_t LastFoundNextLine = 0;
    // A pattern to search for once the next window has opened (+/PATTERN).
    std::string AtOpening;
};

PatternSearchState& PatternSearchStateOf(Machine& pc);

// -i (the default) or -I, for the rest of the run.
void SetLetterCase(Machine& pc, LetterCase rule);

}  // namespace orvante
