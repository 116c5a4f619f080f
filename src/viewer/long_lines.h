#pragma once
#include <cstdint>
#include <string>

namespace orvante {

class Machine;
struct ViewerState;

// Where a line lies in the file when the index knows where the next one
// starts: its first byte and the next line's, as offsets from 0. When the
// next line's start is not known, stopAt may say how far a read of the line
// goes on once its kept part is complete: it then stops in the middle of
// the line (code 83, the line goes on).
struct LineSpan {
    int64_t start = 0;
    int64_t next = -1;    // -1: not known
    int64_t stopAt = -1;  // -1: the read goes on to the line's end
    bool Known() const { return next >= 0; }
};

// A line read whole whose kept part is complete (the read is at offset at)
// need not be read on through bytes that would only be passed over: the
// read goes on at the start of the reader's piece in which the line ends,
// so that it still ends as it would have. What the bytes passed over could
// still change, a tab past the kept part when that part has a 0 but no tab
// (a tab anywhere cuts the line at its first 0), is looked for once and
// remembered for the line in the index (the indexer, which reads every byte
// of a line, tells it too, so that no key looks for one).
void SkipToLineEnd(Machine& pc, ViewerState& v, LineSpan span, int64_t at, const std::string& kept,
                   bool& tabPastKept);

}  // namespace orvante
