/*
 * Checks that the viewer's scroll bar thumbs stand where the window stands in the file, and that
 * sideways scrolling stops one column past the longest line. Each test writes a small file, queues
 * keystrokes, lets the viewer consume them, and then compares the viewer state and the screen
 * cells with worked-out positions. Keys must be queued before the run that reads them, and the
 * window height set before that too.
 */
#include <gtest/gtest.h>

#include "viewer_fixture.h"

namespace orvante::testing {
namespace {

using namespace keys;

std::vector<Keystroke> Times(int n, Keystroke key) {
    return std::vector<Keystroke>(static_cast<size_t>(n), key);
}
// Takes the first list by value, so appending leaves the caller's list as it was.
std::vector<Keystroke> Then(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The letters repeat every 26 columns, so a row shifted by one column differs from the expected
// text.
std::string LineOf(int length) {
    std::string s;
    for (int i = 0; i < length; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

struct ThumbCase {
    const char* what;
    std::string content;
    int16_t height;
    std::vector<Keystroke> keys;
    int32_t leftColumn;
    // Thumb cells count from 0 at the start of the track. The horizontal track has 74 cells, the
    // vertical one height - 2: 16 cells at height 18, one at height 3.
    int hThumb, vThumb;
};

class ScrollBars : public ViewerTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(ScrollBars, ThumbsStandWhereTheWindowIs) {
    const ThumbCase& c = GetParam();
    height = c.height;
    dir.Write("BARS.TXT", c.content);
    for (const Keystroke k : c.keys)
        pc.host.Key(k);
    // Escape goes in last, so that the run ends once the case's keys are used up.
    pc.host.Key(Escape);
    Run("BARS.TXT", 1);
    EXPECT_EQ(V().LeftColumn, c.leftColumn);
    EXPECT_EQ(HorizontalThumb(), c.hThumb);
    EXPECT_EQ(VerticalThumb(), c.vThumb);
}

const std::string kFifty = LineOf(50) + "\r\nshort\r\n";
const std::string kThousandLines = NumberedLines(1000);
const std::string kTiny = "a\r\n\r\nb\r\nc\r\n";
const std::string kLongLine = LineOf(1000) + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBars,
    ::testing::Values(
        ThumbCase{"first key: (74 x 1) \\ 50 at the left edge", kFifty, 18, {Down}, 1, 1, 0},
        ThumbCase{"48 Right: (74 x 49) \\ 50", kFifty, 18, Times(48, Right), 49, 72, 0},
        ThumbCase{"50 Right: past the end, thumb stays", kFifty, 18, Times(50, Right), 51, 72, 0},
        ThumbCase{"51 Right: no further", kFifty, 18, Times(51, Right), 51, 72, 0},
        ThumbCase{"Ctrl-Left back to cell 1", kFifty, 18, Then(Times(30, Right), {CtrlLeft}), 1, 1,
                  0},
        ThumbCase{"Left at the edge does nothing", kFifty, 18, {Left, Left}, 1, 1, 0},
        ThumbCase{"Left after Right", kFifty, 18, {Right, Right, Right, Left}, 3, 4, 0},
        ThumbCase{"Home goes to the left edge", kFifty, 18, Then(Times(10, Right), {Home}), 1, 1,
                  0},
        ThumbCase{"a short file after Home: the top of the file", kFifty, 18, {End, Home}, 1, 1, 0},
        ThumbCase{"lines of one character: never moves", kTiny, 18, {Right, Right, Down}, 2, 0, 0},
        ThumbCase{"End in 1,000 lines: (983 x 16) \\ 1,001", kThousandLines, 18, {End}, 1, 8, 15},
        ThumbCase{"Home after End", kThousandLines, 18, {End, Home}, 1, 8, 0},
        ThumbCase{"half way", kThousandLines, 18, Times(28, PgDn), 1, 8, (505 * 16) / 1001},
        // The boundary between the first two cells: (62 x 16) \ 1,001 is 0,
        // (63 x 16) \ 1,001 is 1.
        ThumbCase{"top line 62: the last of cell 0", kThousandLines, 18,
                  Then({End, Home}, Times(61, Down)), 1, 8, 0},
        ThumbCase{"top line 63: the first of cell 1", kThousandLines, 18,
                  Then({End, Home}, Times(62, Down)), 1, 8, 1},
        ThumbCase{"height 3: one track cell", kThousandLines, 3, {End, PgUp}, 1, 8, 0},
        ThumbCase{"1,000 characters at column 900: (74 x 900) \\ 1,000", kLongLine, 18,
                  Times(899, Right), 900, 66, 0}));

// Two rows leave height - 2 = 0 track cells, so column 79 must show the plain frame in both.
TEST_F(ViewerTest, WindowOfTwoRowsHasNoVerticalBar) {
    height = 2;
    dir.Write("TWO.TXT", NumberedLines(10));
    View("TWO.TXT", {End, Home, Down});
    EXPECT_EQ(CharAt(M(), 4, 79), 186);
    EXPECT_EQ(CharAt(M(), 5, 79), 186);
    EXPECT_EQ(AttrAt(M(), 4, 79), 0x1E);
    EXPECT_EQ(Rows(2), LinesFromTo(2, 3));
}

TEST_F(ViewerTest, LongLinesScrollSidewaysAndPastTheirEnd) {
    const std::string hundred = LineOf(100);
    dir.Write("WIDE.TXT", hundred + "\r\nshort\r\n");
    View("WIDE.TXT", Times(25, Right));
    // 25 Rights put column 26 first, leaving 75 characters and one blank to fill the 76 columns.
    EXPECT_EQ(Row(1), Padded(hundred.substr(25), 76));
    EXPECT_EQ(Row(2), std::string(76, ' '));
    EXPECT_EQ(HorizontalThumb(), (74 * 26) / 100);
    // Right up to one past the longest line shows blanks only.
    for (int i = 0; i < 80; ++i)
        pc.host.Key(Right);
    pc.host.Key(Escape);
    Run("WIDE.TXT", 3);
    // This run goes on from column 26: 80 more Rights would reach 106, but the limit is 100 + 1.
    // Starting afresh they would reach only 81.
    EXPECT_EQ(V().LeftColumn, 101);
    EXPECT_EQ(Row(1), std::string(76, ' '));
}

TEST_F(ViewerTest, AThumbMoveRewritesOnlyItsTwoCells) {
    dir.Write("MOVE.TXT", LineOf(200) + "\r\n");
    View("MOVE.TXT", {Right});
    // Mark every bar cell but the thumb's; a move may touch only the old and
    // the new thumb cell.
    const int bottom = 22;
    const int before = HorizontalThumb();
    for (int c = 4; c <= 77; ++c) {
        // The attribute stays in the high byte; only the character in the low byte becomes the
        // mark.
        if (c != 4 + before)
            PokeCell(M(), bottom, c, static_cast<uint16_t>(AttrAt(M(), bottom, c) << 8 | 'M'));
    }
    pc.host.Key(Right), pc.host.Key(Escape);
    Run("MOVE.TXT", 3);
    const int after = HorizontalThumb();
    ASSERT_NE(after, before);
    for (int c = 4; c <= 77; ++c) {
        const int cell = c - 4;
        // The new cell holds the thumb, the old one is track again, and a mark lost anywhere else
        // means the bar was redrawn.
        const uint8_t want = cell == after ? 4 : cell == before ? 177 : 'M';
        EXPECT_EQ(CharAt(M(), bottom, c), want) << "column " << c;
    }
}

}  // namespace
}  // namespace orvante::testing
