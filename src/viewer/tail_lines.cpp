#include "viewer/tail_lines.h"

#include <algorithm>
#include <span>

#include "dosfile/block_reader.h"
#include "dosfile/line_end.h"
#include "dosfile/line_reader.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// The tail reads back a DOS read at a time: the last page of most files
// lies in the first.
constexpr int64_t kReadBackBytes = 0xFFFF;

}  // namespace

void TailLines::Clear() {
    starts_.clear();
    starts_.shrink_to_fit();
    top = 0;
}

void TailLines::SetReach(int64_t bytes) {
    reach_ = bytes > 0 ? bytes : kReach;
}

// Looks back from offset to (a start already known) for want more starts, at
// most reach bytes back and not below floor, which is a start itself; they
// go into found, nearest first. A byte is a line's first when the byte
// before it is an LF, or a CR that it does not follow as an LF.
bool TailLines::ReadBack(Machine& pc, ViewerState& v, int64_t floor, int64_t to, size_t want,
                         std::vector<int64_t>& found) {
    const int64_t lowest = std::max(floor, to - reach_);
    std::vector<uint8_t> bytes;
    int64_t hi = to;
    uint8_t after = 0;  // the byte at hi, once hi is below to
    size_t got = 0;
    while (got < want && hi > lowest) {
        const int64_t lo = std::max(lowest, hi - kReadBackBytes);
        bytes.resize(static_cast<size_t>(hi - lo));
        SeekFile(pc, v.Handle, lo);
        if (ReadBlock(pc, v.Handle, bytes) != hi - lo) return false;  // cut, or a read fault
        // Offsets p from hi down to lo + 1, each told by the byte before it
        // (p = hi only below the first read: to itself is known).
        for (int64_t p = hi < to ? hi : hi - 1; p > lo && got < want; --p) {
            const uint8_t before = bytes[static_cast<size_t>(p - 1 - lo)];
            if (before == kLineFeed) {
                found.push_back(p);
                ++got;
            } else if (before == kCarriageReturn) {
                const uint8_t at = p < hi ? bytes[static_cast<size_t>(p - lo)] : after;
                if (at != kLineFeed) {
                    found.push_back(p);
                    ++got;
                }
            }
        }
        after = bytes.front();
        hi = lo;
    }
    if (got < want && hi == floor && floor < to) {
        found.push_back(floor);
        ++got;
    }
    SeekFile(pc, v.Handle, to);
    return got >= want;
}

bool TailLines::FindLast(Machine& pc, ViewerState& v, int64_t size, int64_t floor, int64_t count) {
    Clear();
    if (count < 1 || size <= floor) return false;
    std::vector<int64_t> found;
    if (!ReadBack(pc, v, floor, size, static_cast<size_t>(count), found)) return false;
    starts_.assign(found.rbegin(), found.rend());
    starts_.push_back(size);
    top = Lines() - static_cast<size_t>(count);
    return true;
}

bool TailLines::FindBefore(Machine& pc, ViewerState& v, int64_t floor, size_t count) {
    if (!Shown() || top >= count) return Shown();
    std::vector<int64_t> found;
    const size_t want = count - top;
    if (!ReadBack(pc, v, floor, starts_.front(), want, found)) return false;
    starts_.insert(starts_.begin(), found.rbegin(), found.rend());
    top += found.size();
    return true;
}

}  // namespace orvante
