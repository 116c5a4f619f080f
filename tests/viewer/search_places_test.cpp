#include "viewer/search_places.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/line_preparation.h"
#include "viewer/search_sieve.h"

namespace orvante {
namespace {

constexpr int16_t kFilter = 1;

// The bytes of a stretch handed over in pieces cut at the given offsets,
// and the places found, as offsets in the bytes.
std::vector<int64_t> PlacesIn(const SearchPlaces& prototype, const std::string& bytes, int64_t from,
                              int64_t to, const std::vector<size_t>& cuts) {
    SearchPlaces places = prototype;
    places.Start(from, to);
    size_t at = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (const size_t end : ends) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        places.Look(static_cast<int64_t>(at), std::span<const uint8_t>(p + at, end - at));
        at = end;
    }
    places.Finish();
    std::vector<int64_t> found;
    for (const uint32_t place : places.Places())
        found.push_back(from + place);
    return found;
}

struct PlacesCase {
    const char* name;
    std::string bytes;
    int64_t from, to;  // the stretch whose places are kept
    std::vector<int64_t> want;
};

// Each case with the bytes whole and cut at every offset, and one byte at a
// time: where the pieces end never changes what is found.
TEST(SearchPlaces, FindTheRunsAndCtrlZsOfTheStretchWhereverThePiecesEnd) {
    const SearchSieve sieve("NEEDLE", kFilter, FileText::Bytes);
    const SearchPlaces prototype(sieve, false);
    const std::vector<PlacesCase> cases = {
        {"a run in either case", "hay needle hay NeEdLe", 0, 21, {4, 15}},
        {"a run before the stretch is not its", "needle hay needle", 4, 17, {11}},
        {"a run that starts before the end reaches past it", "hay needle", 0, 6, {4}},
        {"a run that starts at the end is the next stretch's", "hay needle", 0, 4, {}},
        {"a Ctrl-Z, which may join two pieces of a line",
         "nee\x1A"
         "dle",
         0,
         7,
         {3}},
        {"no run, no place", "need le needl eedle", 0, 19, {}},
        {"a run with bit 7 set in the filter's view", "\xEE\x65\x65\x64le", 0, 6, {0}},
    };
    for (const PlacesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlacesIn(prototype, c.bytes, c.from, c.to, {}), c.want);
        for (size_t cut = 1; cut < c.bytes.size(); ++cut)
            EXPECT_EQ(PlacesIn(prototype, c.bytes, c.from, c.to, {cut}), c.want)
                << "cut at " << cut;
        std::vector<size_t> everyByte;
        for (size_t cut = 1; cut < c.bytes.size(); ++cut)
            everyByte.push_back(cut);
        EXPECT_EQ(PlacesIn(prototype, c.bytes, c.from, c.to, everyByte), c.want);
    }
}

// In text with sequences the run's characters may stand apart: the anchor
// pair together, or parted by an escape or a backspace, is a place, also
// when the pieces part it.
TEST(SearchPlaces, InTextWithSequencesFindThePairPartedToo) {
    const SearchSieve sieve("XQ", kFilter, FileText::Bytes);
    const SearchPlaces prototype(sieve, true);
    const std::string bytes = "a xq b x\x1b[1mq c x\bxq d";
    const std::vector<int64_t> want = {2, 7, 16, 18};
    EXPECT_EQ(PlacesIn(prototype, bytes, 0, static_cast<int64_t>(bytes.size()), {}), want);
    for (size_t cut = 1; cut < bytes.size(); ++cut)
        EXPECT_EQ(PlacesIn(prototype, bytes, 0, static_cast<int64_t>(bytes.size()), {cut}), want)
            << "cut at " << cut;
}

// A stretch with more places than are kept says from where it is crowded:
// every place before that is kept, none after it.
TEST(SearchPlaces, ACrowdedStretchKeepsEveryPlaceBeforeWhereItIsCrowded) {
    const SearchSieve sieve("E", kFilter, FileText::Bytes);
    const SearchPlaces prototype(sieve, false);
    std::string bytes;
    while (bytes.size() < 3 * SearchPlaces::kMostKept)
        bytes += "e.\x1A";
    SearchPlaces places = prototype;
    places.Start(0, static_cast<int64_t>(bytes.size()));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    places.Look(0, std::span<const uint8_t>(p, bytes.size()));
    places.Finish();
    ASSERT_LT(places.CrowdedAt(), static_cast<int64_t>(bytes.size()));
    ASSERT_FALSE(places.Places().empty());
    EXPECT_LT(static_cast<int64_t>(places.Places().back()), places.CrowdedAt());
    // Every e and Ctrl-Z before the crowded place, in order.
    size_t k = 0;
    for (int64_t at = 0; at < places.CrowdedAt(); ++at) {
        if (bytes[static_cast<size_t>(at)] == '.') continue;
        ASSERT_LT(k, places.Places().size());
        EXPECT_EQ(places.Places()[k++], static_cast<uint32_t>(at));
    }
    EXPECT_EQ(k, places.Places().size());
}

}  // namespace
}  // namespace orvante
