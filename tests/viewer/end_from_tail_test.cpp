// End on a large file not yet indexed shows the last page found from the
// file's end, and the keys near it are served from there; whatever the
// window then does, it looks as after End indexing every line, and once the
// index is complete it is the same index.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "screen/console.h"
#include "search_test_support.h"
#include "viewer/segment_indexer.h"
#include "viewer/tail_paging.h"
#include "viewer/view_file.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer/window_resize.h"
#include "viewer_fixture.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

constexpr int16_t kFrameRow = 3, kFrameColumn = 2, kWidth = 76, kHeight = 18;
// The thumb's cell at the bottom of the vertical track.
constexpr int kBottomThumb = kHeight - 3;
// Long after the keys: the index has been completed by then.
constexpr uint64_t kLater = 60'000'000;

// "Line k" lines, about 9 bytes each: enough that the file is well past
// what the first page and a unit of background indexing read.
std::string Filler(const char* end = "\r\n", int lines = 20000) {
    return NumberedLines(lines, end);
}

// Enough lines that a few keys, each after a unit of background indexing,
// leave the index far from the end.
constexpr int kManyLines = 300000;

// What a viewer run left: the screen, whether the window was still on the
// tail, and the index.
struct Outcome {
    Cells screen;
    bool onTail = false;
    int64_t top = 0;
    int64_t indexed = 0;
    int16_t complete = 0;
    int32_t longest = 0;
    std::vector<int64_t> starts;
};

// Text rows of the window, all their cells.
std::string TextAreaDifference(const Cells& got, const Cells& want) {
    for (int r = kFrameRow + 1; r <= kFrameRow + kHeight; ++r) {
        for (int c = kFrameColumn + 1; c <= kFrameColumn + kWidth; ++c) {
            if (got.At(r, c) != want.At(r, c))
                return "text row " + std::to_string(r - kFrameRow) + " column " +
                       std::to_string(c - kFrameColumn) + ": got \"" + RowFrom(got, r) +
                       "\", want \"" + RowFrom(want, r) + "\"";
        }
    }
    return {};
}

int VerticalThumbOf(const Cells& screen) {
    int found = -1, count = 0;
    for (int c = 0; c < kHeight - 2; ++c) {
        if ((screen.At(kFrameRow + 2 + c, kFrameColumn + kWidth + 1) & 0xFF) == 4)
            found = c, ++count;
    }
    return count == 1 ? found : -1;
}

// One viewer on the file, on a machine of its own: End taken from the tail
// or by indexing every line first (as on a file whose last page the tail
// cannot reach).
class Viewing {
public:
    Viewing(const TempFolder& dir, bool fromTail, int workers, int64_t reach = 0) {
        EXPECT_TRUE(pc_.machine.Files().SetCurrentHostDirectory(dir.Path()));
        pc_.machine.Processors().SetWorkers(workers);
        SetSegmentSizes(pc_.machine, 16 * 1024, 0);
        // Files here are small: the tail is taken from a few KiB left to
        // index on; without it, never.
        SetTailSizes(pc_.machine, fromTail ? 4096 : int64_t{1} << 50, reach);
    }

    // The keys typed ahead, then Escape at once (the index as the keys left
    // it) or long after (the index completed while no key waited); mode 1
    // opens the file, mode 3 goes back into the window.
    Outcome Run(const std::string& file, const std::vector<Keystroke>& keys, bool thenIdle,
                int16_t viewMode = 1) {
        for (const Keystroke k : keys)
            pc_.host.KeyAt(0, k);
        pc_.host.KeyAt(thenIdle ? kLater : 0, keys::Escape);
        std::string name = file;
        int16_t attr = 0x1E, mode = viewMode;
        if (viewMode == 1) Locate(pc_.machine, kFrameRow, kFrameColumn);
        ViewFile(pc_.machine, name, kWidth, kHeight, attr, 1, mode);
        const ViewerState& v = Viewer(pc_.machine);
        Outcome out{
            Cells::Of(pc_.machine),  v.Tail.Shown(),        v.TopLine(), v.Index.IndexedCount(),
            v.Index.IndexComplete(), v.Index.LongestLine(), {}};
        for (int64_t line = 1; line <= v.Index.KnownLines(); ++line)
            out.starts.push_back(v.Index.Offset(line));
        return out;
    }

    Machine& M() { return pc_.machine; }

private:
    HeadlessPc pc_;
};

struct TailCase {
    const char* name;
    std::string text;
    bool fromTail;      // the tail holds the last page
    int64_t reach = 0;  // how far back the tail reads (0: as the program)
};

void PrintTo(const TailCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Repeat(const std::string& piece, int times) {
    std::string s;
    for (int k = 0; k < times; ++k)
        s += piece;
    return s;
}

std::vector<TailCase> TailCases() {
    std::string mixed;
    const char* ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    for (int k = 1; k <= 20000; ++k)
        mixed += "Mixed " + std::to_string(k) + ends[k % 5];
    std::string utf8;
    for (int k = 1; k <= 8000; ++k)
        utf8 += "Grüße " + std::to_string(k) + " – ½ café ✓\n";
    std::string colours;
    for (int k = 1; k <= 8000; ++k)
        colours += "\x1b[3" + std::to_string(k % 8) + "mcolour " + std::to_string(k) +
                   "\x1b[0m and b\bbo\bol\bld\bd, _\bu_\bn\r\n";
    return {
        {"CrLf", Filler("\r\n"), true},
        {"Lf", Filler("\n"), true},
        {"LoneCr", Filler("\r"), true},
        {"MixedEnds", mixed, true},
        {"LastLineWithoutAnEnd", Filler() + "the last words", true},
        {"CrEndsTheFile", Filler("\n") + "one more\r", true},
        {"CrLfSplitLooksLikeTwoEnds", Filler("\n") + "a\r\nb\r\r\n\n\rc\r\n", true},
        {"BlankLinesAtTheEnd", Filler() + "\r\n\r\n\n\n\r\r", true},
        {"CtrlZAtTheEnd", Filler() + "\x1a", true},
        {"CtrlZsInTheLastLines", Filler() + "a\x1a\r\n\x1a\x1a\r\n\x1a b\x1a", true},
        {"ALineLongerThanTheCut",
         Filler() + std::string(40000, 'x') + "\t" + std::string(100, 'y') + "\r\n" +
             NumberedLines(10),
         true},
        {"ALineLongerThanTheTailReads",
         Filler() + std::string(20000, 'z') + "\r\n" + NumberedLines(5), false, 8192},
        {"ALongLastLineWithoutAnEnd", Filler() + std::string(30000, 'w'), false, 8192},
        {"Utf8", utf8, true},
        {"Utf8WithAByteOrderMark", "\xEF\xBB\xBF" + utf8, true},
        {"ColourSequencesAndOverstrike", colours, true},
        {"Empty", "", false},
        {"OneLine", "only this", false},
        {"OneLineOfManyBytes", Repeat("0123456789", 20000), false},
    };
}

class EndFromTail : public ::testing::TestWithParam<TailCase> {
protected:
    TempFolder dir;
};

// End on the tail gives End's last page, the thumb at the bottom, and, once
// the index has been built behind it, End's screen and End's index.
TEST_P(EndFromTail, ShowsEndsLastPageThenEndsIndex) {
    const TailCase& c = GetParam();
    dir.Write("TEXT.TXT", c.text);
    const Outcome indexed = Viewing(dir, false, 0).Run("TEXT.TXT", {keys::End}, true);
    ASSERT_FALSE(indexed.onTail);
    ASSERT_EQ(indexed.complete, -1);
    for (const int workers : {0, 3}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const Outcome atOnce =
            Viewing(dir, true, workers, c.reach).Run("TEXT.TXT", {keys::End}, false);
        EXPECT_EQ(atOnce.onTail, c.fromTail);
        EXPECT_EQ(TextAreaDifference(atOnce.screen, indexed.screen), "");
        if (c.fromTail) {
            EXPECT_EQ(atOnce.complete, 0);
            EXPECT_EQ(VerticalThumbOf(atOnce.screen), kBottomThumb);
        }

        const Outcome later =
            Viewing(dir, true, workers, c.reach).Run("TEXT.TXT", {keys::End}, true);
        EXPECT_FALSE(later.onTail);
        EXPECT_EQ(FirstDifference(later.screen, indexed.screen), "");
        EXPECT_EQ(later.top, indexed.top);
        EXPECT_EQ(later.complete, -1);
        EXPECT_EQ(later.indexed, indexed.indexed);
        EXPECT_EQ(later.longest, indexed.longest);
        EXPECT_EQ(later.starts, indexed.starts);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EndFromTail, ::testing::ValuesIn(TailCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Keys after End: those that move the window near the end are served from
// the tail (the window stays on it), and the screen is what End indexing
// every line, then the same keys, show; a key that needs a line number (the
// search), or a line further back than the tail reads, waits for the index
// and then is right.
struct KeysCase {
    const char* name;
    std::vector<Keystroke> keys;
    bool staysOnTail;
    // Whether the keys waited for the index, which is then complete (Home
    // needs no wait: line 1 is known).
    bool waitsForTheIndex = false;
};

void PrintTo(const KeysCase& c, std::ostream* out) {
    *out << c.name;
}

class KeysFromTheTail : public ::testing::TestWithParam<KeysCase> {
protected:
    TempFolder dir;
};

// A file whose 50th line from the end is longer than the tail reads back
// from the line after it: the window's top can go 31 lines up from the
// last page, not 32.
std::string FileWithALongLineNearTheEnd() {
    return Filler("\r\n", kManyLines) + std::string(12000, 'L') + "\r\n" + NumberedLines(49);
}
constexpr int64_t kShortReach = 8192;

std::vector<Keystroke> EndThen(Keystroke key, int times) {
    std::vector<Keystroke> keys{keys::End};
    keys.insert(keys.end(), static_cast<size_t>(times), key);
    return keys;
}

std::vector<Keystroke> Typed(std::vector<Keystroke> before, const std::string& text,
                             std::vector<Keystroke> after) {
    before.push_back({0, scan::kAltC});
    for (const char ch : text)
        before.push_back({static_cast<uint8_t>(ch), 0});
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

TEST_P(KeysFromTheTail, AreServedAsAfterEndIndexedEveryLine) {
    const KeysCase& c = GetParam();
    dir.Write("TEXT.TXT", FileWithALongLineNearTheEnd());
    const Outcome indexed = Viewing(dir, false, 0).Run("TEXT.TXT", c.keys, false);
    for (const int workers : {0, 3}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const Outcome tail =
            Viewing(dir, true, workers, kShortReach).Run("TEXT.TXT", c.keys, false);
        EXPECT_EQ(tail.onTail, c.staysOnTail);
        EXPECT_EQ(TextAreaDifference(tail.screen, indexed.screen), "");
        if (c.staysOnTail) {
            EXPECT_EQ(tail.complete, 0);
            EXPECT_EQ(VerticalThumbOf(tail.screen), kBottomThumb);
        } else {
            EXPECT_EQ(tail.top, indexed.top);
            EXPECT_EQ(VerticalThumbOf(tail.screen), VerticalThumbOf(indexed.screen));
        }
        if (c.waitsForTheIndex) {
            EXPECT_EQ(tail.complete, -1);
            EXPECT_EQ(FirstDifference(tail.screen, indexed.screen), "");
        }
    }
}

const KeysCase kKeysCases[] = {
    {"UpDownAndPaging",
     {keys::End, keys::Up, keys::Up, keys::Down, keys::PgUp, keys::Down, keys::PgDn, keys::Up},
     true},
    {"PgDnAtTheEndAndEndAgain", {keys::End, keys::PgDn, keys::Down, keys::Up, keys::End}, true},
    {"Sideways", {keys::End, keys::Right, keys::Right, keys::Left, keys::Up}, true},
    {"UpToTheTailsReach", EndThen(keys::Up, 31), true},
    {"UpPastTheTailsReach", EndThen(keys::Up, 32), false, true},
    {"PgUpPastTheTailsReach", {keys::End, keys::PgUp, keys::PgUp, keys::Up}, false, true},
    {"Home", {keys::End, keys::Up, keys::Home, keys::Down}, false},
    {"ASearchWaitsForTheIndex", Typed({keys::End, keys::Up, keys::F3}, "line 28", {keys::Enter}),
     false, true},
    {"ASearchThatFindsNothing",
     Typed({keys::End, keys::F3}, "no such text", {keys::Enter, keys::Enter, keys::Up}), false,
     true},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeysFromTheTail, ::testing::ValuesIn(kKeysCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A file that grows or is cut while the window is on its tail: the window
// keeps its top line where it still can, as it does on a file End indexed,
// and End goes to the new end.
TEST(EndFromTailOnAChangingFile, FollowsTheFileAsAfterEndIndexedEveryLine) {
    TempFolder dir;
    const std::string text = Filler("\r\n", kManyLines);
    const auto grow = [&] {
        std::ofstream(dir.Path("LOG.TXT"), std::ios::binary | std::ios::app)
            << "the last line grew\r\n"
            << NumberedLines(40, "\n");
    };
    // In the middle of a line some way before the end.
    const auto cut = [&] {
        std::filesystem::resize_file(dir.Path("LOG.TXT"), text.size() - 1000 - 3);
    };
    for (const bool grows : {true, false}) {
        for (const std::vector<Keystroke>& after : {std::vector<Keystroke>{keys::Down},
                                                    {keys::Up, keys::Down},
                                                    {keys::End},
                                                    {keys::PgUp, keys::Up}}) {
            SCOPED_TRACE(grows ? "grown" : "cut");
            dir.Write("LOG.TXT", text);
            Viewing indexed(dir, false, 0), tail(dir, true, 0);
            indexed.Run("LOG.TXT", {keys::End}, false);
            ASSERT_TRUE(tail.Run("LOG.TXT", {keys::End}, false).onTail);
            grows ? grow() : cut();
            const Outcome want = indexed.Run("LOG.TXT", after, false, 3);
            const Outcome got = tail.Run("LOG.TXT", after, false, 3);
            EXPECT_TRUE(got.onTail);
            EXPECT_EQ(TextAreaDifference(got.screen, want.screen), "");
        }
    }
}

// The window laid out again at another height while on the tail: it keeps
// its top line, and a taller one still ends with the last line, found
// further back from the end; then it goes on from there.
TEST(EndFromTailLaidOutAgain, KeepsTheTopLineAndEndsWithTheLastLine) {
    TempFolder dir;
    constexpr int kLines = kManyLines;
    dir.Write("TEXT.TXT", Filler("\r\n", kLines));
    Viewing tail(dir, true, 0);
    ASSERT_TRUE(tail.Run("TEXT.TXT", {keys::End, keys::Up}, false).onTail);
    const auto rows = [&](int16_t height) {
        std::vector<std::string> shown;
        for (int r = 1; r <= height; ++r) {
            std::string row = RowText(tail.M(), kFrameRow + r, kFrameColumn + 1, kWidth);
            shown.push_back(row.erase(row.find_last_not_of(' ') + 1));
        }
        return shown;
    };
    const auto layOut = [&](int16_t height) {
        Locate(tail.M(), kFrameRow, kFrameColumn);
        ResizeWindow(tail.M(), "TEXT.TXT", kWidth, height, 0x1E);
        int16_t attr = 0x1E;  // the key loop draws the rows next
        RedrawText(tail.M(), Viewer(tail.M()), attr);
        EXPECT_TRUE(Viewer(tail.M()).Tail.Shown());
    };
    layOut(10);  // fewer rows: the top line kept
    EXPECT_EQ(rows(10), LinesFromTo(kLines - 18, kLines - 9));
    layOut(21);  // more: the last line on the bottom row, the top line higher
    EXPECT_EQ(rows(21), LinesFromTo(kLines - 20, kLines));
    const Outcome up = tail.Run("TEXT.TXT", {keys::Up}, false, 3);
    EXPECT_TRUE(up.onTail);
    EXPECT_EQ(rows(21), LinesFromTo(kLines - 21, kLines - 1));
}

// The display the window follows changes its size while the index is built
// behind the last page End found from the end: the building stops there, as
// for a key, and the window is laid out again at once, still on that page.
class TailWhileTheDisplayChanges : public SearchTest {};

TEST_F(TailWhileTheDisplayChanges, TheIndexWaitsForTheNewLayout) {
    dir.Write("BIG.TXT", NumberedLines(1000000));
    M().Processors().SetWorkers(3);
    SetSegmentSizes(M(), 16 * 1024, 0);
    pc.host.SetDisplaySize(80, 25);
    SetWindowFollowsDisplay(M(), true);
    int looks = 0;
    pc.host.watch = [&](Machine&) {
        if (V().Tail.Shown() && ++looks == 20) pc.host.SetDisplaySize(100, 30);
    };
    pc.host.KeyAt(0, keys::End);
    Start("BIG.TXT");
    EXPECT_TRUE(WindowAwaitsNewSize(M()));
    EXPECT_TRUE(V().Tail.Shown());
    // Stopped some 20 segments of 16 KiB in, far from the end.
    EXPECT_LT(V().Index.IndexedCount(), 500000);
    EXPECT_EQ(Row(height), "Line 1000000");
    SetWindowFollowsDisplay(M(), false);
}

}  // namespace
}  // namespace orvante::testing
