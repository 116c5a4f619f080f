// Keys on lines far longer than the viewer keeps of them: once the index
// knows where such a line ends, a key reads only the part that is kept and
// the piece the line ends in, and shows the line exactly as reading it
// whole would.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "bytes_read.h"
#include "dosfile/line_reader.h"
#include "viewer/line_preparation.h"
#include "viewer/paging.h"
#include "viewer/segment_indexer.h"
#include "viewer_fixture.h"

namespace orvante::testing {
namespace {

using namespace keys;

constexpr size_t kLong = 1'000'000;

// A line of kLong bytes of c, with the bytes given put at their places.
std::string LongLine(char c, std::initializer_list<std::pair<size_t, char>> at) {
    std::string line(kLong, c);
    for (const auto& [where, byte] : at)
        line[where] = byte;
    return line;
}

// Short lines between long ones of every kind that matters to what is kept:
// a tab past the kept part with a 0 in it (the 0 then ends the line), a 0
// without any tab, Ctrl-Zs at the ends of the reader's pieces, a tab and a
// 0 early on, an LF alone as its end, 0s with a tab next to the line's end,
// and a last line without an end whose length is a whole number of pieces.
std::string LongLinesFile() {
    std::string ctrlZ = LongLine('z', {});
    for (size_t k = 81; k < kLong; k += 82)
        ctrlZ[k] = '\x1a';
    const std::vector<std::string> lines{
        "first",
        LongLine('a', {}),
        "short",
        LongLine('b', {{5, '\0'}, {kLong - 10, '\t'}}),
        LongLine('c', {{7, '\0'}}),
        ctrlZ,
        LongLine('e', {{3, '\t'}, {20, '\0'}}),
        "short again",
    };
    // After a page of short lines, so that the indexer, not the first
    // page, finds where the long lines end.
    std::string text = NumberedLines(20);
    for (const std::string& line : lines)
        text += line + "\r\n";
    text += LongLine('f', {}) + "\n";
    // A 0 and no tab in the kept part, and a tab that is not the line's: the
    // first byte of the line after its CR. Then one that is, just before an LF.
    text += LongLine('h', {{5, '\0'}}) + "\r\tthe tab taken\r\n";
    text += LongLine('i', {{5, '\0'}}) + "\t\n";
    for (int k = 0; k < 20; ++k)
        text += "tail " + std::to_string(k) + "\r\n";
    // A 0 in the kept part and a tab half way, far from both the line's
    // start and its end: only the indexer's pass over the middle sees it.
    text += LongLine('j', {{5, '\0'}, {kLong / 2, '\t'}}) + "\r\n";
    return text + std::string(82 * 5000, 'g');
}

class LongLineTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        dir.Write("LONG.TXT", LongLinesFile());
    }
    // Runs the keys in the window left open, and the bytes they read.
    uint64_t Keys(const std::vector<Keystroke>& keys) {
        for (const Keystroke k : keys)
            pc.host.Key(k);
        pc.host.Key(Escape);
        const uint64_t before = BytesReadSoFar();
        Run("LONG.TXT", 3);
        return BytesReadSoFar() - before;
    }
    // The window's rows as the lines read whole, from the file's start on,
    // would give them.
    void ExpectRowsAsReadWhole(const std::string& after) {
        SCOPED_TRACE(after);
        const int64_t top = V().TopLine();
        for (int16_t row = 1; row <= height; ++row) {
            const int64_t line = top + row - 1;
            if (!V().Index.Known(line)) break;
            std::string whole;
            SeekFile(M(), V().Handle, V().Index.Offset(line));
            ReadWholeLine(M(), V(), whole, GuardFirstPiece::No);
            PrepareLine(whole, filter, V().Text);
            EXPECT_EQ(V().WindowLines[static_cast<size_t>(row)], whole) << "line " << line;
        }
    }
};

// End indexes the file itself, or on side processors in segments shorter
// than the long lines (which their scans then measure from their pieces).
class LongLineKeysTest : public LongLineTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        LongLineTest::SetUp();
        M().Processors().SetWorkers(GetParam() ? 3 : 0);
        SetSegmentSizes(M(), 100'003, 1'000);
    }
};
INSTANTIATE_TEST_SUITE_P(EndIndexing, LongLineKeysTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "SideBySide" : "ByItself"; });

TEST_P(LongLineKeysTest, KeysShowTheLinesAsReadingThemWholeWouldAndReadOnlyWhatIsKept) {
    // Typed ahead, so that End, not the background, indexes the file.
    pc.host.KeyAt(0, End);
    View("LONG.TXT", {});
    if (GetParam()) {
        const SegmentCount count = LastSegmentCount(M());
        EXPECT_GT(count.cut, 4);
        EXPECT_EQ(count.joined, count.cut);
    }
    ASSERT_EQ(V().Index.IndexComplete(), -1);
    // A page of long lines, each read as far as it is kept and again where
    // it ends, a buffer of the handle at a time.
    const uint64_t bound = 11 * 2 * 65536 + 65536;
    EXPECT_LE(Keys({Home}), bound);
    ExpectRowsAsReadWhole("Home");
    EXPECT_LE(Keys({PgDn}), bound);
    ExpectRowsAsReadWhole("PgDn");
    ASSERT_EQ(V().TopLine(), 19);
    EXPECT_EQ(Row(6).substr(0, 6), "bbbbb ");  // the 0 shown as a blank ...
    EXPECT_EQ(V().WindowLines[6], "bbbbb");    // ... or cutting the line
    EXPECT_EQ(Row(7).substr(0, 9), "ccccccc c");
    EXPECT_EQ(V().WindowLines[12].size(), 32767u);  // the tab is the next line's
    EXPECT_EQ(V().WindowLines[13], "        the tab taken");
    EXPECT_EQ(V().WindowLines[14], "iiiii");
    for (const auto& [keyName, key] : std::vector<std::pair<std::string, Keystroke>>{
             {"Up", Up}, {"PgUp", PgUp}, {"Down", Down}, {"PgDn", PgDn}, {"End", End}}) {
        EXPECT_LE(Keys({key}), bound) << keyName;
        ExpectRowsAsReadWhole(keyName);
    }
    // The last page: the line with a tab half way is cut at its 0.
    EXPECT_EQ(V().WindowLines[static_cast<size_t>(height - 1)], "jjjjj");
}

// A file that opens on a line of several megabytes: the first page shows
// what is kept of it at once, the rows below it blank, and the rest of the
// page follows when the indexer has found where the line ends, or before the
// first key. A 0 early in the line and a tab near its end: the line is cut
// at the 0 once its end, and so the tab, is known.
class FirstLineLongTest : public LongLineTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        std::string first(3'000'000, 'L');
        first[10] = '\0';
        first[first.size() - 5] = '\t';
        dir.Write("LONG.TXT", first + "\r\n" + NumberedLines(40));
    }
    std::vector<std::string> Completed() {
        std::vector<std::string> rows{"LLLLLLLLLL"};
        for (const std::string& line : LinesFromTo(1, 17))
            rows.push_back(line);
        return rows;
    }
};

TEST_F(FirstLineLongTest, TheFirstPageShowsTheLongLineAtOnceAndTheRestWhenItsEndIsFound) {
    // Escape typed ahead: read after the first page and one idle unit.
    pc.host.KeyAt(0, Escape);
    const uint64_t before = BytesReadSoFar();
    Run("LONG.TXT", 1);
    EXPECT_LT(BytesReadSoFar() - before, 1'300'000u);
    EXPECT_EQ(V().UnfinishedLine, 1);
    EXPECT_EQ(Row(1).substr(0, 12), "LLLLLLLLLL L");
    EXPECT_EQ(Rows(18), WithBlankRows({Rows(1)[0]}, 18));

    // Left alone, the viewer finds the line's end and shows the whole page.
    Keys({});
    EXPECT_EQ(V().UnfinishedLine, 0);
    EXPECT_EQ(Rows(18), Completed());
    ExpectRowsAsReadWhole("the page completed");
    EXPECT_EQ(V().NextLine, 19);
}

TEST_F(FirstLineLongTest, AKeyBeforeTheLongLinesEndIsFoundFindsTheWholePage) {
    for (const auto& [keyName, key, top] : std::vector<std::tuple<std::string, Keystroke, int>>{
             {"Down", Down, 2}, {"PgDn", PgDn, 19}, {"Home", Home, 1}, {"Up", Up, 1}}) {
        SCOPED_TRACE(keyName);
        pc.host.KeyAt(0, key);
        pc.host.KeyAt(0, Escape);
        Run("LONG.TXT", 1);
        EXPECT_EQ(V().UnfinishedLine, 0);
        EXPECT_EQ(V().TopLine(), top);
        ExpectRowsAsReadWhole(keyName);
        if (top == 1) {
            EXPECT_EQ(Rows(18), Completed());
        } else if (top == 2) {
            EXPECT_EQ(Rows(18), LinesFromTo(1, 18));
        }
    }
}

}  // namespace
}  // namespace orvante::testing
