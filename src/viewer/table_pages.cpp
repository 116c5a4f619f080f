/*
 * Hands out room by moving an offset through the newest piece; whatever a request does not fit is
 * left unused, and room is freed only all at once.
 */
#include "viewer/table_pages.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace orvante {

namespace {
constexpr std::align_val_t kAlignment{64};
}  // namespace

void* TablePages::Take(size_t bytes) {
    // Whole multiples of 64 keep the next room aligned too: 65 takes 128.
    bytes = (bytes + 63) / 64 * 64;
    if (pieces_.empty() || usedInLast_ + bytes > pieces_.back().size) {
        // Halved because the next line doubles it: the first piece is 16 KiB, the second 32 KiB.
        const size_t last = pieces_.empty() ? kSmallestPiece / 2 : pieces_.back().size;
        const size_t size = std::max(bytes, std::min(2 * last, kLargestPiece));
        // Room first, so that a piece once allocated is always held.
        if (pieces_.size() == pieces_.capacity())
            pieces_.reserve(std::max<size_t>(16, 2 * pieces_.size()));
        pieces_.push_back(Allocate(size));
        held_ += size;
        usedInLast_ = 0;
    }
    void* room = static_cast<char*>(pieces_.back().bytes) + usedInLast_;
    usedInLast_ += bytes;
    return room;
}

void TablePages::Clear() {
    for (const Piece& piece : pieces_)
        Release(piece);
    pieces_.clear();
    pieces_.shrink_to_fit();
    usedInLast_ = 0;
    held_ = 0;
}

TablePages::Piece TablePages::Allocate(size_t size) {
    return {::operator new(size, kAlignment), size};
}

// Memory from the aligned new must go back through the aligned delete.
void TablePages::Release(const Piece& piece) {
    ::operator delete(piece.bytes, kAlignment);
}

}  // namespace orvante
