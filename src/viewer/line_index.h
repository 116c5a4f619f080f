#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "viewer/table_pages.h"

namespace orvante {

// Where each line of the file starts: positions counted from 1 (the file is
// sought to start - 1), lines counted from 1, for files of any size. Lines are
// added at the end, as the viewer finds them, and the starts grow from line
// to line; only a file that changed under the viewer takes lines off the end
// again, to measure them anew.
//
// The table is kept compact: lines are grouped in blocks of 4096, each block
// holding one 64-bit base (the start of its first line). A block of short
// lines is narrow: a 32-bit offset from the base for each group of 16 lines
// and a 16-bit offset from its group's start for each line, about 2.25 bytes
// a line. A block whose lines do not fit so is wide: a 32-bit offset from the
// base for each line. A narrow block turns wide when a line does not fit it,
// and a block is begun wide after one of long lines. A start that does not
// fit even a wide block (a block spanning 4 GiB or more, or a start before
// the block's base in a file that changed under the viewer) is kept in a
// short side table.
class LineIndex {
public:
    // Lines 1 to Count() have known starts.
    int64_t Count() const { return count_; }
    bool Known(int64_t line) const { return line >= 1 && line <= count_; }
    // The start of a known line.
    int64_t Start(int64_t line) const;
    // The last known line from line from on whose start is at or before
    // position, found by halving, as starts lie in file order; from's own
    // start must be at or before position. (In a file that changed under
    // the viewer the order may not hold: a caller checks what it gets.)
    int64_t LastStartingBy(int64_t position, int64_t from) const;
    // Records the start of the line after the last known one. A line already
    // known keeps its first start; a line further on, which would leave a
    // gap, and a start below 1 are not recorded.
    void Record(int64_t line, int64_t start) {
        // Inline for the common case, a line in the last block that fits it
        // as the lines before: the indexer records millions of them.
        const auto slot = static_cast<size_t>(count_ & (kBlockLines - 1));
        if (line == count_ + 1 && slot != 0 && start >= 1) [[likely]] {
            const auto offset = static_cast<uint64_t>(start - tailBase_);
            if (tailWide_ != nullptr) {
                if (offset < kFar) [[likely]] {
                    tailWide_[slot] = static_cast<uint32_t>(offset);
                    ++count_;
                    return;
                }
            } else if ((slot & (kGroupLines - 1)) != 0 && offset - tailGroup_ < kNarrowLimit) {
                tailNarrow_[slot] = static_cast<uint16_t>(offset - tailGroup_);
                ++count_;
                return;
            }
        }
        RecordSlowly(line, start);
    }
    // Records lines firstLine, firstLine + 1, ... as starting at base +
    // offsets[k], by the rule of Record: the lines already known keep
    // their starts, and nothing is recorded past a gap.
    void RecordRun(int64_t firstLine, int64_t base, std::span<const uint32_t> offsets);
    // How many lines, from line 1 on, start before the byte at offset end
    // (from 0): those whose start a file cut or grown at end still bears out.
    int64_t CountStartingBefore(int64_t end) const;
    // Forgets the lines after the first count; their room is used again for
    // the lines recorded next.
    void Truncate(int64_t count);
    void Clear();
    // Heap bytes the table holds, for the benchmarks' memory figures.
    size_t BytesUsed() const;

    static constexpr int kBlockShift = 12;
    static constexpr int64_t kBlockLines = int64_t{1} << kBlockShift;
    static constexpr int kGroupShift = 4;
    static constexpr size_t kGroupLines = size_t{1} << kGroupShift;

private:
    static constexpr uint32_t kFar = 0xFFFFFFFFu;
    // A narrow line's offset from its group's start is below the first; a
    // group's offset from the base is at most the second, so that the two
    // together stay below kFar.
    static constexpr uint64_t kNarrowLimit = 0x10000;
    static constexpr uint64_t kGroupLimit = uint64_t{kFar} - kNarrowLimit;
    // A block whose lines average this many bytes or more is followed by a
    // wide one: sixteen of them would come near a narrow group's limit.
    static constexpr int64_t kLongLine = 1024;

    struct Block {
        int64_t base;
        uint32_t* wide;    // kBlockLines offsets from base, or none while narrow
        uint32_t* groups;  // narrow: each group's offset from base
        uint16_t* narrow;  // narrow: each line's offset from its group's start
    };
    void RecordSlowly(int64_t line, int64_t start);
    // Appends up to room lines, starting at shift + in[k] from the base, to
    // the narrow last block from slot on, up to one that does not fit: how
    // many were appended.
    size_t AppendNarrow(size_t slot, const uint32_t* in, size_t room, int64_t shift);
    void BeginBlock(int64_t start);
    void Widen();
    // Puts the wide block's slot for line, with the start given as an
    // offset from the block's base.
    void PutWide(size_t slot, int64_t line, int64_t offset);

    TablePages pages_;
    std::vector<Block> blocks_;
    std::vector<Block> spare_;                      // rooms of blocks a truncation dropped
    std::vector<std::pair<int64_t, int64_t>> far_;  // (line, start), in line order
    int64_t count_ = 0;
    // The last block, where new lines go: its base, and its wide offsets or
    // its narrow ones with the offset of its last group.
    int64_t tailBase_ = 0;
    uint32_t* tailWide_ = nullptr;
    uint16_t* tailNarrow_ = nullptr;
    uint64_t tailGroup_ = 0;
};

}  // namespace orvante
