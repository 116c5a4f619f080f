#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvante {

// Memory for the line table's blocks, handed out from pieces that double in
// size up to 2 MiB, so that a table of millions of lines is a few dozen
// allocations. (Offering the pieces to the kernel for huge pages saved page
// faults in a second End in a process, but the first paid far more, about
// 90 ms a GiB of file, while the kernel made huge pages free; and End's
// recording now runs beside the scans, which take longer.)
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
    };
    static Piece Allocate(size_t size);
    static void Release(const Piece& piece);

    std::vector<Piece> pieces_;
    size_t usedInLast_ = 0;
    size_t held_ = 0;
};

}  // namespace orvante
