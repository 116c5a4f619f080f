#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvante {

// Memory for the line table's blocks, handed out from pieces that double in
// size up to 2 MiB. A 2 MiB piece is mapped on its own
// and offered to the kernel for huge pages: a table of millions of lines then
// costs a few dozen page faults instead of tens of thousands, which on a
// large file took about a tenth of the time to index it.
class TablePages {
public:
    TablePages() = default;
    ~TablePages() { Clear(); }
    TablePages(const TablePages&) = delete;
    TablePages& operator=(const TablePages&) = delete;

    // Room for bytes (at most kLargestPiece), on a 64-byte boundary and not
    // zeroed; it stays until Clear.
    void* Take(size_t bytes);
    void Clear();
    // The bytes of all pieces held.
    size_t BytesHeld() const { return held_; }

    static constexpr size_t kLargestPiece = size_t{2} << 20;
    static constexpr size_t kSmallestPiece = size_t{16} << 10;

private:
    struct Piece {
        void* bytes;
        size_t size;
        bool mapped;
    };
    static Piece Allocate(size_t size);
    static void Release(const Piece& piece);

    std::vector<Piece> pieces_;
    size_t usedInLast_ = 0;
    size_t held_ = 0;
};

}  // namespace orvante
