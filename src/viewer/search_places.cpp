/*
 * Collects the offsets in one stretch of a file where the sieve finds a place or a Ctrl-Z stands.
 * Start resets the state, Look takes the pieces in file order, and Finish sorts what they gave.
 * Between pieces seam_ carries the last bytes over, so a run split by a boundary is still found.
 */
#include "viewer/search_places.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "dosfile/line_end.h"
#include "viewer/search_sieve.h"

namespace orvante {

SearchPlaces::SearchPlaces(const SearchSieve& sieve, bool sequences)
    : sieve_(&sieve), sequences_(sequences), overlap_(std::max<size_t>(sieve.RunLength(), 2) - 1) {}

void SearchPlaces::Start(int64_t from, int64_t to) {
    from_ = from;
    to_ = to;
    lookedTo_ = from;
    crowdedAt_ = to;
    places_.clear();
    seam_.clear();
}

void SearchPlaces::Keep(int64_t at) {
    if (at < from_ || at >= to_) return;
    // Look keeps a piece's runs before its Ctrl-Zs, so a place dropped here may lie before kept
    // ones; the lowest dropped offset counts.
    if (places_.size() >= kMostKept) {
        crowdedAt_ = std::min(crowdedAt_, at);
        return;
    }
    places_.push_back(static_cast<uint32_t>(at - from_));
}

void SearchPlaces::Find(const uint8_t* p, size_t n, int64_t at, int64_t before) {
    const auto* bytes = reinterpret_cast<const char*>(p);
    for (size_t i = 0;; ++i) {
        i = sequences_ ? sieve_->FindPartedPair(bytes, n, i) : sieve_->FindRun(bytes, n, i);
        if (i >= n || at + static_cast<int64_t>(i) >= before) return;
        Keep(at + static_cast<int64_t>(i));
    }
}

void SearchPlaces::Look(int64_t at, std::span<const uint8_t> bytes) {
    if (at != lookedTo_) seam_.clear();  // not the bytes that follow: nothing to join
    const size_t n = bytes.size();
    if (n == 0) return;
    // A place that starts in the bytes before and reaches into these.
    if (!seam_.empty()) {
        // With a run of 5 the overlap is 4: for a run from 98 to 102 and a piece starting at 100,
        // the seam holds 96 to 99, takes in 100 to 103 and gives 98.
        const auto tail = static_cast<int64_t>(seam_.size());
        seam_.append(reinterpret_cast<const char*>(bytes.data()), std::min(n, overlap_));
        Find(reinterpret_cast<const uint8_t*>(seam_.data()), seam_.size(), at - tail, at);
    }
    Find(bytes.data(), n, at, std::numeric_limits<int64_t>::max());
    for (const uint8_t* z = bytes.data();
         (z = static_cast<const uint8_t*>(
              std::memchr(z, kCtrlZ, static_cast<size_t>(bytes.data() + n - z)))) != nullptr;
         ++z)
        Keep(at + (z - bytes.data()));
    // The last bytes looked at, for the next piece.
    if (n >= overlap_ || seam_.empty()) {
        const size_t keep = std::min(n, overlap_);
        seam_.assign(reinterpret_cast<const char*>(bytes.data() + n - keep), keep);
    } else if (seam_.size() > overlap_) {
        // A piece shorter than the overlap was appended whole above, so only the front is cut.
        seam_.erase(0, seam_.size() - overlap_);
    }
    lookedTo_ = at + static_cast<int64_t>(n);
}

void SearchPlaces::Finish() {
    std::sort(places_.begin(), places_.end());
    places_.erase(std::unique(places_.begin(), places_.end()), places_.end());
    // Kept places beyond the first dropped one go too, leaving a list without gaps before
    // CrowdedAt().
    const auto crowded = static_cast<uint64_t>(crowdedAt_ - from_);
    while (!places_.empty() && places_.back() >= crowded)
        places_.pop_back();
}

}  // namespace orvante
