// A block of lines as the search's sieve sees it when they hold sequences:
// runs found in what the lines show, placed among the raw bytes.
#include "viewer/shown_block.h"

#include <gtest/gtest.h>

#include <string>

#include "viewer/search_sieve.h"

namespace orvante {
namespace {

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(ShownBlock, FindsRunsInWhatTheLinesShowAndPlacesThemInTheRawBytes) {
    //                        0 1      6  9     13 15 16   21
    const std::string block = "x\x1b[31mHEL\x1b[0mLO\nHELLO\n\x1b]8;;HELLO\x07.";
    ShownBlock shown;
    shown.Take(Bytes(block), block.size(), FileText::Bytes);
    ASSERT_TRUE(shown.Holds());
    const SearchSieve hello("HELLO", 1, FileText::Bytes);
    EXPECT_EQ(shown.FindRun(hello, 0), 6u);
    EXPECT_EQ(shown.RunEnd(6, 5), 15u);  // past the O, over the reset
    EXPECT_EQ(shown.FindRun(hello, 7), 16u);
    EXPECT_EQ(shown.RunEnd(16, 5), 21u);
    // A hyperlink's address shows nothing.
    EXPECT_EQ(shown.FindRun(hello, 17), block.size());
    // From inside a sequence on, the first shown byte after it.
    EXPECT_EQ(shown.FindRun(SearchSieve("L", 1, FileText::Bytes), 10), 13u);
    EXPECT_EQ(shown.FindRun(SearchSieve("31M", 1, FileText::Bytes), 0), block.size());
}

TEST(ShownBlock, HoldsNothingForBytesWithoutSequences) {
    const std::string block = "plain\nlines\n";
    ShownBlock shown;
    shown.Take(Bytes(block), block.size(), FileText::Bytes);
    EXPECT_FALSE(shown.Holds());
}

}  // namespace
}  // namespace orvante
