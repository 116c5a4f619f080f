#include "viewer/line_index.h"

#include <algorithm>

namespace orvante {

int64_t LineIndex::Start(int64_t line) const {
    const int64_t i = line - 1;
    const Block& block = blocks_[static_cast<size_t>(i >> kBlockShift)];
    const uint32_t offset = block.offsets[static_cast<size_t>(i & (kBlockLines - 1))];
    if (offset != kFar) return block.base + offset;
    const auto at = std::lower_bound(far_.begin(), far_.end(), line,
                                     [](const auto& entry, int64_t l) { return entry.first < l; });
    return at->second;
}

void LineIndex::RecordSlowly(int64_t line, int64_t start) {
    if (line != count_ + 1 || start < 1) return;
    const int64_t i = count_;
    const auto slot = static_cast<size_t>(i & (kBlockLines - 1));
    if (slot == 0) {
        // Not zeroed: a slot is written before the count lets it be read.
        blocks_.push_back({start, static_cast<uint32_t*>(pages_.TakeBlock())});
        tail_ = blocks_.back().offsets;
        tailBase_ = start;
    }
    Block& block = blocks_.back();
    const int64_t offset = start - block.base;
    if (offset >= 0 && offset < int64_t{kFar}) {
        block.offsets[slot] = static_cast<uint32_t>(offset);
    } else {
        block.offsets[slot] = kFar;
        far_.emplace_back(line, start);
    }
    ++count_;
}

void LineIndex::RecordRun(int64_t firstLine, int64_t base, std::span<const uint32_t> offsets) {
    if (firstLine > count_ + 1) return;
    size_t k = static_cast<size_t>(std::min<int64_t>(count_ + 1 - firstLine,
                                                     static_cast<int64_t>(offsets.size())));
    while (k < offsets.size()) {
        const auto slot = static_cast<size_t>(count_ & (kBlockLines - 1));
        if (slot != 0) {
            // The rest of the last block, in one loop.
            const size_t room = std::min(offsets.size() - k, static_cast<size_t>(kBlockLines) - slot);
            const int64_t shift = base - tailBase_;
            uint32_t* out = tail_ + slot;
            size_t j = 0;
            for (; j < room; ++j) {
                const auto offset = static_cast<uint64_t>(shift + offsets[k + j]);
                if (offset >= kFar) break;
                out[j] = static_cast<uint32_t>(offset);
            }
            count_ += static_cast<int64_t>(j);
            k += j;
            if (k == offsets.size()) return;
        }
        // A new block, or a start far from the block's base.
        const int64_t before = count_;
        RecordSlowly(count_ + 1, base + offsets[k]);
        if (count_ == before) return;
        ++k;
    }
}

void LineIndex::Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    pages_.Clear();
    far_.clear();
    far_.shrink_to_fit();
    count_ = 0;
    tail_ = nullptr;
    tailBase_ = 0;
}

size_t LineIndex::BytesUsed() const {
    return blocks_.capacity() * sizeof(Block) + pages_.BytesHeld() +
           far_.capacity() * sizeof(far_[0]);
}

}  // namespace orvante
