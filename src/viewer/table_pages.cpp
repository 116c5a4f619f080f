#include "viewer/table_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace orvante {

namespace {
constexpr std::align_val_t kAlignment{64};
}  // namespace

void* TablePages::Take(size_t bytes) {
    bytes = (bytes + 63) / 64 * 64;
    if (pieces_.empty() || usedInLast_ + bytes > pieces_.back().size) {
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
#if defined(MADV_HUGEPAGE)
    if (size == kLargestPiece) {
        // Mapped with room to spare, then trimmed to a piece on a 2 MiB
        // boundary, where a huge page can back it.
        const size_t span = 2 * size;
        void* at =
            ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at != MAP_FAILED) {
            const auto start = reinterpret_cast<uintptr_t>(at);
            const uintptr_t aligned = (start + size - 1) & ~(uintptr_t{size} - 1);
            if (aligned > start) ::munmap(at, aligned - start);
            const uintptr_t end = aligned + size;
            if (start + span > end) ::munmap(reinterpret_cast<void*>(end), start + span - end);
            void* piece = reinterpret_cast<void*>(aligned);
            ::madvise(piece, size, MADV_HUGEPAGE);  // only a hint: without it, small pages
            return {piece, size, true};
        }
    }
#endif
    return {::operator new(size, kAlignment), size, false};
}

void TablePages::Release(const Piece& piece) {
    if (piece.mapped)
        ::munmap(piece.bytes, piece.size);
    else
        ::operator delete(piece.bytes, kAlignment);
}

}  // namespace orvante
