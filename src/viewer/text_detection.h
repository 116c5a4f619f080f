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

// UTF-8 text unless the bytes hold one that is not UTF-8 (a sequence that
// the end of the bytes cuts off counts for nothing): a beginning of plain
// ASCII says nothing about the rest, and UTF-8 is what today's text is in.
// A file with bytes above 127 that are not UTF-8 (Latin-1, the PC's own code
// page, binary, a word processor's bit-7 word ends) is shown byte by byte.
FileText TextOfSample(std::span<const uint8_t> sample);

// Decides, once, from the first kTextSampleBytes of the open file, how it is
// shown (v.Text), and leaves the read position at the start of line 1: past
// a byte-order mark that begins a UTF-8 file, which is not shown. Gives that
// start, counted from 1.
int64_t DecideFileText(Machine& pc, ViewerState& v);

}  // namespace orvante
