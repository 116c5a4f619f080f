#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/line_preparation.h"

namespace orvante {

class SearchSieve;

// A block of a file's bytes, many lines, as the window shows them when
// they hold terminal sequences or overstrike: the bytes of the characters
// that take cells (the line ends kept), so that the search's sieve finds
// its run in a word that a colour change splits and never in a sequence's
// own letters; and where each shown byte lies among the raw ones, so that
// what it finds is placed in the file.
class ShownBlock {
public:
    // Takes the n raw bytes at p; holds nothing when they hold no ESC and
    // no BS (the raw bytes are then what the window shows).
    void Take(const uint8_t* p, size_t n, FileText text);
    bool Holds() const { return holds_; }

    // The raw offset of the first place at or after the raw offset from
    // where the sieve's run shows; the raw length when there is none.
    size_t FindRun(const SearchSieve& sieve, size_t from) const;
    // The raw offset just past the run of length characters' bytes that
    // shows from the raw offset at.
    size_t RunEnd(size_t at, size_t length) const;

    // From a shown byte on, the shown bytes follow each other in the raw
    // ones from raw on, up to the next jump.
    struct Jump {
        size_t shown;
        size_t raw;
    };

private:
    size_t ShownOf(size_t raw) const;
    size_t RawOf(size_t shown) const;

    // A run's last word may be copied whole past the raw bytes' end.
    static constexpr size_t kSlack = 16;

    bool holds_ = false;
    size_t rawLength_ = 0;
    std::unique_ptr<char[]> buffer_;
    size_t room_ = 0;
    std::string_view shown_;
    std::vector<Jump> jumps_;
};

}  // namespace orvante
