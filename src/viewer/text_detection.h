#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "viewer/line_preparation.h"

namespace orvante {

class Machine;
struct ViewerState;

// How much of a file's beginning decides how it is shown.
constexpr size_t kTextSampleBytes = 64 * 1024;

// UTF-8 text when the bytes hold at least one multi-byte UTF-8 sequence and
// no invalid one (a sequence that the end of the bytes cuts off counts for
// nothing); anything else (ASCII, Latin-1, the PC's own code page, binary)
// is shown byte by byte.
FileText TextOfSample(std::span<const uint8_t> sample);

// Decides, once, from the first kTextSampleBytes of the open file, how it is
// shown (v.Text), and leaves the read position at the start of line 1: past
// a byte-order mark that begins a UTF-8 file, which is not shown. Gives that
// start, counted from 1.
int64_t DecideFileText(Machine& pc, ViewerState& v);

}  // namespace orvante
