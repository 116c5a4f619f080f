/*
 * Keeps a growing table from line number to start position, in blocks of 4096 lines that store
 * offsets from the block's first start. RecordRun adds lines in bulk and hands each line that
 * opens a block or does not fit the last one to RecordSlowly, which begins or widens a block.
 * Start undoes the packing, and both searches by position halve over it. The tail fields mirror
 * the last block, so whatever changes that block must set them too.
 */
#include "viewer/line_index.h"

#include <algorithm>

namespace orvante {

int64_t LineIndex::Start(int64_t line) const {
    const int64_t i = line - 1;
    const Block& block = blocks_[static_cast<size_t>(i >> kBlockShift)];
    const auto slot = static_cast<size_t>(i & (kBlockLines - 1));
    if (block.wide == nullptr)
        return block.base + block.groups[slot >> kGroupShift] + block.narrow[slot];
    const uint32_t offset = block.wide[slot];
    if (offset != kFar) return block.base + offset;
    // PutWide writes the kFar mark and the side entry together, so a marked line is always found
    // here.
    const auto at = std::lower_bound(far_.begin(), far_.end(), line,
                                     [](const auto& entry, int64_t l) { return entry.first < l; });
    return at->second;
}

int64_t LineIndex::LastStartingBy(int64_t position, int64_t from) const {
    int64_t low = from, high = count_ + 1;  // Start(low) <= position < Start(high)
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        if (Start(middle) <= position) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

// Called only when the last block is full, so the distance between the two bases is the length of
// its 4096 lines; from 4,194,304 bytes on, the new block is wide.
void LineIndex::BeginBlock(int64_t start) {
    // Lines as long as the last block's go on in a wide block at once.
    const bool longLines =
        !blocks_.empty() && start - blocks_.back().base >= kLongLine * kBlockLines;
    // Not zeroed: a slot is written before the count lets it be read.
    Block block{start, nullptr, nullptr, nullptr};
    // Only a room of the same kind will do: a wide one has 16384 bytes, a narrow one 9216.
    const auto spare = std::find_if(spare_.begin(), spare_.end(), [&](const Block& b) {
        return (b.wide != nullptr) == longLines;
    });
    if (spare != spare_.end()) {
        block.wide = spare->wide;
        block.groups = spare->groups;
        block.narrow = spare->narrow;
        spare_.erase(spare);
    } else if (longLines) {
        block.wide = static_cast<uint32_t*>(pages_.Take(kBlockLines * sizeof(uint32_t)));
    } else {
        constexpr size_t kGroups = kBlockLines >> kGroupShift;
        auto* room = static_cast<uint8_t*>(
            pages_.Take(kGroups * sizeof(uint32_t) + kBlockLines * sizeof(uint16_t)));
        // The 256 group offsets come first, in 1024 bytes, which leaves the 16-bit offsets after
        // them aligned.
        block.groups = reinterpret_cast<uint32_t*>(room);
        block.narrow = reinterpret_cast<uint16_t*>(room + kGroups * sizeof(uint32_t));
    }
    blocks_.push_back(block);
    tailBase_ = start;
    tailWide_ = block.wide;
    tailNarrow_ = block.narrow;
    tailGroup_ = 0;
}

// An offset equal to kFar also goes to the side table, since in the slot it would read as the
// mark. Lines must come in rising order, or the search in far_ fails.
void LineIndex::PutWide(size_t slot, int64_t line, int64_t offset) {
    if (offset >= 0 && offset < int64_t{kFar}) {
        tailWide_[slot] = static_cast<uint32_t>(offset);
    } else {
        tailWide_[slot] = kFar;
        far_.emplace_back(line, tailBase_ + offset);
    }
}

void LineIndex::Widen() {
    Block& block = blocks_.back();
    auto* wide = static_cast<uint32_t*>(pages_.Take(kBlockLines * sizeof(uint32_t)));
    const auto filled = static_cast<size_t>(count_ & (kBlockLines - 1));
    // No sum reaches kFar: the largest is kGroupLimit + 65535, one below it. The line that forced
    // the widening is not yet counted, and the caller puts it in afterwards.
    for (size_t slot = 0; slot < filled; ++slot)
        wide[slot] = block.groups[slot >> kGroupShift] + block.narrow[slot];
    block.wide = wide;
    block.groups = nullptr;
    block.narrow = nullptr;
    tailWide_ = wide;
    tailNarrow_ = nullptr;
}

void LineIndex::RecordSlowly(int64_t line, int64_t start) {
    // A refused line leaves count_ as it was, which is how RecordRun notices.
    if (line != count_ + 1 || start < 1) return;
    const auto slot = static_cast<size_t>(count_ & (kBlockLines - 1));
    if (slot == 0) BeginBlock(start);
    const int64_t offset = start - tailBase_;
    if (tailWide_ == nullptr) {
        Block& block = blocks_.back();
        // A group's first line sets the group's offset and is itself 0 from it.
        if ((slot & (kGroupLines - 1)) == 0) {
            if (offset >= 0 && static_cast<uint64_t>(offset) <= kGroupLimit) {
                block.groups[slot >> kGroupShift] = static_cast<uint32_t>(offset);
                block.narrow[slot] = 0;
                tailGroup_ = static_cast<uint64_t>(offset);
                ++count_;
                return;
            }
        } else if (static_cast<uint64_t>(offset) - tailGroup_ < kNarrowLimit) {
            block.narrow[slot] = static_cast<uint16_t>(static_cast<uint64_t>(offset) - tailGroup_);
            ++count_;
            return;
        }
        // With a group at offset 1000, a line at 66535 still fits, as 65535; one at 66536 ends up
        // here. So does a line before its group's start, whose unsigned difference wraps to a huge
        // number.
        Widen();
    }
    PutWide(slot, line, offset);
    ++count_;
}

// Leaves count_ to the caller, which adds the number returned.
size_t LineIndex::AppendNarrow(size_t slot, const uint32_t* in, size_t room, int64_t shift) {
    // In locals, which the stores cannot be taken to change.
    uint32_t* const groups = blocks_.back().groups;
    uint16_t* const narrow = tailNarrow_;
    uint64_t group = tailGroup_;
    size_t j = 0;
    // The rest of the group begun before.
    for (; j < room && ((slot + j) & (kGroupLines - 1)) != 0; ++j) {
        const uint64_t offset = static_cast<uint64_t>(shift + in[j]) - group;
        if (offset >= kNarrowLimit) return j;
        narrow[slot + j] = static_cast<uint16_t>(offset);
    }
    // Whole groups at once, while all their lines fit.
    for (; room - j >= kGroupLines; j += kGroupLines) {
        const auto offset = static_cast<uint64_t>(shift + in[j]);
        uint64_t spread = 0;
        // The limit is a power of two, so the combined bits reach it exactly when one of the
        // differences does; a start that goes backwards wraps and sets high bits. One test thus
        // serves sixteen lines.
        for (size_t t = 0; t < kGroupLines; ++t)
            spread |= uint64_t{in[j + t]} - in[j];
        if (offset > kGroupLimit || spread >= kNarrowLimit) break;
        groups[(slot + j) >> kGroupShift] = static_cast<uint32_t>(offset);
        for (size_t t = 0; t < kGroupLines; ++t)
            narrow[slot + j + t] = static_cast<uint16_t>(in[j + t] - in[j]);
        group = offset;
    }
    // The last group begun, or one that does not fit, line by line.
    for (; j < room; ++j) {
        const size_t at = slot + j;
        const auto offset = static_cast<uint64_t>(shift + in[j]);
        if ((at & (kGroupLines - 1)) == 0) {
            if (offset > kGroupLimit) break;
            groups[at >> kGroupShift] = static_cast<uint32_t>(offset);
            group = offset;
        }
        if (offset - group >= kNarrowLimit) break;
        narrow[at] = static_cast<uint16_t>(offset - group);
    }
    // This is the group of the last line appended, even after a break: a group's first line is 0
    // from it and cannot fail the second test.
    tailGroup_ = group;
    return j;
}

void LineIndex::RecordRun(int64_t firstLine, int64_t base, std::span<const uint32_t> offsets) {
    if (firstLine > count_ + 1) return;
    // Skips the lines already known: with 100 known and firstLine 99, k starts at 2.
    size_t k = static_cast<size_t>(
        std::min<int64_t>(count_ + 1 - firstLine, static_cast<int64_t>(offsets.size())));
    while (k < offsets.size()) {
        const auto slot = static_cast<size_t>(count_ & (kBlockLines - 1));
        if (slot != 0) {
            // The rest of the last block, in one loop, up to a line that
            // does not fit it as the lines before.
            const size_t room =
                std::min(offsets.size() - k, static_cast<size_t>(kBlockLines) - slot);
            // Turns offsets from the run's base into offsets from the block's base.
            const int64_t shift = base - tailBase_;
            size_t j = 0;
            if (tailWide_ != nullptr) {
                uint32_t* out = tailWide_ + slot;
                for (; j < room; ++j) {
                    // A start before the block's base wraps to a huge value and stops the loop
                    // too.
                    const auto offset = static_cast<uint64_t>(shift + offsets[k + j]);
                    if (offset >= kFar) break;
                    out[j] = static_cast<uint32_t>(offset);
                }
            } else {
                j = AppendNarrow(slot, offsets.data() + k, room, shift);
            }
            count_ += static_cast<int64_t>(j);
            k += j;
            if (k == offsets.size()) return;
        }
        // A new block, or a line that does not fit the last one.
        const int64_t before = count_;
        RecordSlowly(count_ + 1, base + offsets[k]);
        // The start was below 1; going on would leave a gap.
        if (count_ == before) return;
        ++k;
    }
}

int64_t LineIndex::CountStartingBefore(int64_t end) const {
    // The first line that starts at end or later, by halving.
    int64_t below = 0, from = count_ + 1;
    while (from - below > 1) {
        const int64_t middle = below + (from - below) / 2;
        // Starts count from 1 and end from 0, hence the - 1. Starts 1, 11, 21 with end 20 give 2.
        // A result of 0 means that no line starts before end.
        if (Start(middle) - 1 < end) {
            below = middle;
        } else {
            from = middle;
        }
    }
    return below;
}

void LineIndex::Truncate(int64_t count) {
    if (count >= count_) return;
    if (count <= 0) {
        Clear();
        return;
    }
    // The block of the last line kept: 4096 lines need one block, 4097 need two.
    const auto blocks = static_cast<size_t>(((count - 1) >> kBlockShift) + 1);
    for (size_t b = blocks; b < blocks_.size(); ++b) {
        Block room = blocks_[b];
        // A widened block's narrow room was given up when it widened.
        if (room.wide != nullptr) {
            room.groups = nullptr;
            room.narrow = nullptr;
        }
        spare_.push_back(room);
    }
    blocks_.resize(blocks);
    // An entry left behind would be found in place of the one recorded anew for the same line.
    const auto far = std::lower_bound(far_.begin(), far_.end(), count + 1,
                                      [](const auto& entry, int64_t l) { return entry.first < l; });
    far_.erase(far, far_.end());
    count_ = count;
    const Block& tail = blocks_.back();
    tailBase_ = tail.base;
    tailWide_ = tail.wide;
    tailNarrow_ = tail.narrow;
    // The next line goes into the group of the last one, unless it begins
    // a group or a block, which sets the group anew.
    const auto slot = static_cast<size_t>(count_ & (kBlockLines - 1));
    tailGroup_ = tail.wide == nullptr && slot != 0 ? tail.groups[(slot - 1) >> kGroupShift] : 0;
}

void LineIndex::Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    // Spare blocks point into rooms taken from pages_, so they must go along with it.
    spare_.clear();
    spare_.shrink_to_fit();
    pages_.Clear();
    far_.clear();
    far_.shrink_to_fit();
    count_ = 0;
    tailBase_ = 0;
    tailWide_ = nullptr;
    tailNarrow_ = nullptr;
    tailGroup_ = 0;
}

size_t LineIndex::BytesUsed() const {
    return blocks_.capacity() * sizeof(Block) + pages_.BytesHeld() +
           far_.capacity() * sizeof(far_[0]);
}

}  // namespace orvante
