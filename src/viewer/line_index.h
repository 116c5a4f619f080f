#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "viewer/table_pages.h"

namespace orvante {

// Where each line of the file starts: positions counted from 1 (the file is
// sought to start - 1), lines counted from 1, for files of any size. Lines are
// only ever added at the end, as the viewer finds them.
//
// The table is kept compact: lines are grouped in blocks of 4096, each block
// holding one 64-bit base (the start of its first line) and a 32-bit offset
// from that base per line, so a line costs 4 bytes. A start that does not fit
// (a block spanning 4 GiB or more, or a start before the block's base in a
// file that changed under the viewer) is kept in a short side table.
class LineIndex {
public:
    // Lines 1 to Count() have known starts.
    int64_t Count() const { return count_; }
    bool Known(int64_t line) const { return line >= 1 && line <= count_; }
    // The start of a known line.
    int64_t Start(int64_t line) const;
    // Records the start of the line after the last known one. A line already
    // known keeps its first start; a line further on, which would leave a
    // gap, and a start below 1 are not recorded.
    void Record(int64_t line, int64_t start) {
        // Inline for the common case, a line in the last block near its
        // base: the indexer records millions of them.
        if (line == count_ + 1 && (count_ & (kBlockLines - 1)) != 0 && start >= 1) [[likely]] {
            const auto offset = static_cast<uint64_t>(start - tailBase_);
            if (offset < kFar) [[likely]] {
                tail_[count_ & (kBlockLines - 1)] = static_cast<uint32_t>(offset);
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
    void Clear();
    // Heap bytes the table holds, for the benchmarks' memory figures.
    size_t BytesUsed() const;

    static constexpr int kBlockShift = 12;
    static constexpr int64_t kBlockLines = int64_t{1} << kBlockShift;

private:
    static constexpr uint32_t kFar = 0xFFFFFFFFu;
    struct Block {
        int64_t base;
        uint32_t* offsets;  // kBlockLines of them, in pages_
    };
    void RecordSlowly(int64_t line, int64_t start);

    TablePages pages_{kBlockLines * sizeof(uint32_t)};
    std::vector<Block> blocks_;
    std::vector<std::pair<int64_t, int64_t>> far_;  // (line, start), in line order
    int64_t count_ = 0;
    // The last block's offsets and base, where new lines go.
    uint32_t* tail_ = nullptr;
    int64_t tailBase_ = 0;
};

}  // namespace orvante
