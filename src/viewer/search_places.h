#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvante {

class SearchSieve;

// The places in a stretch of the file where the search's sieve says a line
// may hold the text: where its run starts (in text with sequences, where its
// anchor pair stands together or parted) and every Ctrl-Z, which the line
// reader may drop to bring two characters together. A line with none of
// these in its bytes cannot hold the text; a line with one is read and
// looked at. A side processor finds them in the bytes it reads anyway; the
// PC's processor then reads only the lines they point at.
//
// The bytes come in pieces, in the file's order; a run that begins in one
// piece and ends in the next is found too, when the pieces go on Overlap()
// bytes past the stretch's end.
class SearchPlaces {
public:
    // At most this many places are kept for one stretch: past them the
    // stretch is crowded, and the search looks at its lines one by one.
    static constexpr size_t kMostKept = 1 << 14;

    SearchPlaces(const SearchSieve& sieve, bool sequences);

    // A new stretch, from offset from to offset to; nothing looked at yet.
    void Start(int64_t from, int64_t to);
    // The next piece of bytes, at offset at (where the last one ended).
    void Look(int64_t at, std::span<const uint8_t> bytes);
    // The places are all found: in order, and none from CrowdedAt() on.
    void Finish();

    // How far past a stretch's end a place starting in it may reach.
    size_t Overlap() const { return overlap_; }
    // Where the bytes looked at end.
    int64_t LookedTo() const { return lookedTo_; }
    // The places, as offsets from the stretch's start, ascending.
    const std::vector<uint32_t>& Places() const { return places_; }
    // The first place not kept, the stretch's end when every place was.
    int64_t CrowdedAt() const { return crowdedAt_; }

private:
    void Keep(int64_t at);
    // The places in the n bytes at p, at offset at, that start before
    // offset before.
    void Find(const uint8_t* p, size_t n, int64_t at, int64_t before);

    const SearchSieve* sieve_;
    bool sequences_;
    size_t overlap_;
    int64_t from_ = 0, to_ = 0;
    int64_t lookedTo_ = 0;
    int64_t crowdedAt_ = 0;
    std::vector<uint32_t> places_;
    // The last bytes looked at, before lookedTo_, with room for the first
    // bytes of the next piece: a run across two pieces is found in them.
    std::string seam_;
};

}  // namespace orvante
