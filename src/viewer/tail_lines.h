#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvante {

class Machine;
struct ViewerState;

// The last lines of a file, found backwards from its end before the index
// has reached them: End on a large file shows them at once, and the keys
// that move the window near them (Down, Up, PgUp, PgDn) are served from
// these starts, while the index goes on being built. Their line numbers are
// not known until the index comes this far.
//
// The starts follow the line rules of the indexer: a line starts after an
// LF, and after a CR that no LF follows; the file's end is a start too (the
// one after the last line, as the index records it), and no line starts
// before the first line's start (after a byte-order mark).
class TailLines {
public:
    // Whether the window shows lines of the tail.
    bool Shown() const { return !starts_.empty(); }
    void Clear();

    // Finds the starts of at least count lines before the file's end, reading
    // back from offset size, but not below offset floor (where the index
    // stands) nor further than reach bytes: false when there are not that
    // many, and nothing is kept. The window's top is the first of the last
    // count lines.
    bool FindLast(Machine& pc, ViewerState& v, int64_t size, int64_t floor, int64_t count);
    // Finds more starts before the first one, so that at least count lines
    // lie before the window's top; false when no more than reach bytes
    // before the first start hold them (nothing is lost).
    bool FindBefore(Machine& pc, ViewerState& v, int64_t floor, size_t count);

    // The lines held: the starts of lines 0 to Lines() - 1 of the tail, and
    // where the line after each starts.
    size_t Lines() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    int64_t Start(size_t line) const { return starts_[line]; }
    int64_t Next(size_t line) const { return starts_[line + 1]; }
    int64_t End() const { return starts_.back(); }
    // The index in the tail of the window's top line.
    size_t top = 0;

    // How far back from its first start the tail reads for a line start
    // before it gives up; tests make it small.
    void SetReach(int64_t bytes);
    static constexpr int64_t kReach = 1 << 20;

private:
    // Looks back from offset to for want more starts, nearest first.
    bool ReadBack(Machine& pc, ViewerState& v, int64_t floor, int64_t to, size_t want,
                  std::vector<int64_t>& found);

    std::vector<int64_t> starts_;  // ascending; the last is the file's end
    int64_t reach_ = kReach;
};

}  // namespace orvante
