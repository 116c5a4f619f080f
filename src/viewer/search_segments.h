#pragma once
#include <cstdint>

namespace orvante {

class Machine;
class ProgressBox;
class SearchSieve;
struct ViewerState;

// What the search does with a line the side processors point it at, on the
// PC's processor.
class SearchedLines {
public:
    // Reads line and looks for the text in it from its start: true when it
    // is there (the search then ends on it).
    virtual bool Holds(int64_t line) = 0;
    // The search has come to line: false when Escape stopped it.
    virtual bool GoOn(int64_t line) = 0;
    // The progress box the search shows.
    virtual ProgressBox& Progress() = 0;

protected:
    ~SearchedLines() = default;
};

enum class SideSearchEnd : uint8_t { Found, Stopped, Searched };

// The search on the host's side processors. The lines ahead are cut into
// segments by their bytes, and each segment is scanned on a side processor
// for the places where the search's sieve says a line may hold the text
// (SearchPlaces); where the file is not yet indexed, the same scan finds its
// line starts, so that each byte is still read once. The PC's processor
// takes the segments in the file's order and reads only the lines their
// places point at: the first that holds the text ends the search, and the
// segments after it are stopped.
class SideBySideSearch {
public:
    SideBySideSearch(Machine& pc, ViewerState& v, const SearchSieve& sieve, SearchedLines& lines);

    // From line on: over the indexed lines before last, or, when line is
    // the first line not yet indexed, over the rest of the file, which it
    // indexes on its way. Found: line holds the text. Searched: the lines
    // before line cannot hold it, and the search goes on from line line by
    // line (line is unchanged when the side processors have nothing to gain
    // there: too few bytes ahead, no processor to spare, a file they cannot
    // read). Stopped: Escape.
    SideSearchEnd Search(int64_t& line, int64_t last);
    // Backward, from line back to first, over indexed lines: the segments
    // taken from line's end towards first's start, each segment's places
    // from its last on, so that the last line in the file's order that
    // holds the text wins. Searched: the lines after line (up to where it
    // began) cannot hold it, and the search goes on back from line, line by
    // line (first - 1 when every line was looked at).
    SideSearchEnd SearchBackward(int64_t& line, int64_t first);

private:
    SideSearchEnd SearchIndexed(int64_t& line, int64_t last);
    SideSearchEnd IndexAndSearch(int64_t& line);

    Machine& pc_;
    ViewerState& v_;
    const SearchSieve& sieve_;
    SearchedLines& lines_;
    // Where a segment was crowded with places, or could not be read: the
    // lines up to a segment past it are searched line by line.
    int64_t lineByLineTo_ = -1;
    // The same going backward: the lines down to a segment before it.
    int64_t lineByLineFrom_ = -1;
};

}  // namespace orvante
