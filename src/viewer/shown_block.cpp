#include "viewer/shown_block.h"

#include <algorithm>
#include <cstring>

#include "viewer/search_sieve.h"
#include "viewer/sequence_walk.h"

namespace orvante {

namespace {

// Copies the shown runs into room for all the raw bytes and 16 more, a
// 16-byte word at a time (the runs are short: a word written past a run's
// end is written over by the next), and notes where they lie.
struct JumpSink {
    const uint8_t* first;
    const uint8_t* end;
    char* out;
    size_t length = 0;
    std::vector<ShownBlock::Jump>& jumps;
    size_t expected = ~size_t{0};
    void Shown(const uint8_t* bytes, size_t count, CellStyle) {
        const auto raw = static_cast<size_t>(bytes - first);
        if (raw != expected) jumps.push_back({length, raw});
        char* to = out + length;
        size_t k = 0;
        for (; k < count && bytes + k + 16 <= end; k += 16)
            std::memcpy(to + k, bytes + k, 16);
        if (k < count) std::memcpy(to + k, bytes + k, count - k);  // the raw bytes' last
        length += count;
        expected = raw + count;
    }
};

}  // namespace

void ShownBlock::Take(const uint8_t* p, size_t n, FileText text) {
    holds_ = HoldsSequences(std::string_view(reinterpret_cast<const char*>(p), n));
    rawLength_ = n;
    shown_ = {};
    jumps_.clear();
    if (!holds_) return;
    if (room_ < n + kSlack) {
        room_ = n + kSlack;
        buffer_ = std::make_unique_for_overwrite<char[]>(room_);
    }
    jumps_.reserve(n / 16);
    JumpSink sink{p, p + n, buffer_.get(), 0, jumps_};
    WalkSequences<false>(p, n, text == FileText::Utf8, sink);
    shown_ = std::string_view(buffer_.get(), sink.length);
}

size_t ShownBlock::ShownOf(size_t raw) const {
    // The last jump at or before raw: raw is shown there, or hidden before
    // the next jump's first shown byte.
    const auto after = std::upper_bound(jumps_.begin(), jumps_.end(), raw,
                                        [](size_t r, const Jump& j) { return r < j.raw; });
    if (after == jumps_.begin()) return after == jumps_.end() ? shown_.size() : after->shown;
    const Jump& j = *(after - 1);
    const size_t spanEnd = after == jumps_.end() ? shown_.size() : after->shown;
    return std::min(j.shown + (raw - j.raw), spanEnd);
}

size_t ShownBlock::RawOf(size_t shown) const {
    if (shown >= shown_.size()) return rawLength_;
    const auto after = std::upper_bound(jumps_.begin(), jumps_.end(), shown,
                                        [](size_t s, const Jump& j) { return s < j.shown; });
    const Jump& j = *(after - 1);  // the first jump is at shown byte 0
    return j.raw + (shown - j.shown);
}

size_t ShownBlock::FindRun(const SearchSieve& sieve, size_t from) const {
    const size_t at = sieve.FindRun(shown_.data(), shown_.size(), ShownOf(from));
    return at >= shown_.size() ? rawLength_ : RawOf(at);
}

size_t ShownBlock::RunEnd(size_t at, size_t length) const {
    if (length == 0) return at;
    const size_t last = ShownOf(at) + length - 1;
    return last >= shown_.size() ? rawLength_ + 1 : RawOf(last) + 1;
}

}  // namespace orvante
