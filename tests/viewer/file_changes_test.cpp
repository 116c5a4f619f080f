// A file that grows or shrinks while it is viewed: at the next key the window,
// End, paging, the vertical thumb and the search follow the file as it is now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "search_test_support.h"

namespace orvante::testing {
namespace {

using namespace keys;
namespace fs = std::filesystem;

// "Line k" for lines from to to, each with CR LF, the given lines replaced.
std::string Numbered(int from, int to, const std::map<int, std::string>& special = {}) {
    std::string s;
    for (int k = from; k <= to; ++k) {
        const auto it = special.find(k);
        s += it != special.end() ? it->second : "Line " + std::to_string(k);
        s += "\r\n";
    }
    return s;
}

// The lines of a file's bytes: a last line without its line end counts.
std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(at));
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Changes the file where it lies, as a writer does: bytes appended when the
// new content goes on from the old, the file cut when it is a part of it.
void ChangeInPlace(const std::string& path, const std::string& from, const std::string& to) {
    if (to.size() >= from.size()) {
        ASSERT_EQ(to.compare(0, from.size(), from), 0) << "not a growth";
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << to.substr(from.size());
        ASSERT_TRUE(out.good());
    } else {
        ASSERT_EQ(from.compare(0, to.size(), to), 0) << "not a cut";
        fs::resize_file(path, to.size());
    }
}

// What the window shows after a key: its top line and the vertical thumb's
// track cell.
struct Placed {
    int64_t top;
    int thumb;
};

// A search for a word: the line it is found in and the window's top line
// then, or line 0 for "Match not found!" with the window left at top.
struct Found {
    std::string word;
    int line;
    int64_t top;
};

struct ChangeCase {
    const char* name;
    std::string before;
    std::vector<Keystroke> viewed;  // the keys pressed before the file changes
    int16_t indexCompleteBefore;
    // What the file becomes, step by step, and the keys pressed after each
    // step but the last; the last step is followed by the key probed.
    std::vector<std::pair<std::string, std::vector<Keystroke>>> changes;
    Placed end, home, pgDn, down;
    Found search;
};

enum class Probe { End, Home, PgDn, Down, Search };

const std::vector<ChangeCase>& Cases() {
    static const std::vector<ChangeCase> cases = {
        {"GrowAfterTheIndexIsComplete",
         Numbered(1, 40),
         {End},
         -1,
         {{Numbered(1, 140, {{100, "Line 100 fresh"}}), {}}},
         // 123 x 16 \ 141; the thumb follows PgDn and Down once the idle
         // indexer has reached the new end.
         {123, 13},
         {1, 0},
         {41, 4},
         {24, 2},
         {"fresh", 100, 99}},
        {"GrowWhileTheIdleIndexerRuns",
         Numbered(1, 100000),
         {},
         0,
         {{Numbered(1, 100100, {{100050, "Line 100050 fresh"}}), {}}},
         {100083, 15},
         {1, 0},
         {19, 0},  // not indexed to the end yet: the thumb waits
         {2, 0},
         {"fresh", 100050, 100049}},
        {"GrowAShortFile",
         Numbered(1, 5),
         {},
         -1,
         {{Numbered(1, 15, {{12, "Line 12 fresh"}}), {}}},
         {1, 0},
         {1, 0},
         {1, 0},
         {1, 0},
         {"fresh", 12, 1}},
        {"GrowInsideTheLastLine",
         Numbered(1, 39) + "Line 40",
         {End},
         -1,
         {{Numbered(1, 39) + "Line 40 and more", {}}},
         {23, 8},
         {1, 0},
         {23, 8},
         {23, 8},
         {"more", 40, 23}},
        {"GrowInsideTheLastLineThenItsLineEnd",
         Numbered(1, 39) + "Line 40",
         {End},
         -1,
         {{Numbered(1, 39) + "Line 40 and more", {End}},
          {Numbered(1, 39) + "Line 40 and more\r\nLine 41 fresh\r\n", {}}},
         {24, 9},
         {1, 0},
         {24, 9},
         {24, 9},
         {"fresh", 41, 24}},
        {"ShrinkBelowTheWindow",
         Numbered(1, 100, {{80, "Line 80 gone"}}),
         {End},
         -1,
         {{Numbered(1, 50), {}}},
         // The window moves up as End places it: 33 x 16 \ 51.
         {33, 10},
         {1, 0},
         {33, 10},
         {33, 10},
         {"gone", 0, 33}},
        {"ShrinkToInsideTheLastLine",
         Numbered(1, 40, {{40, "Line 40 gone"}}),
         {End},
         -1,
         {{Numbered(1, 39) + "Line 40 g", {}}},
         {23, 8},
         {1, 0},
         {23, 8},
         {23, 8},
         {"gone", 0, 23}},
        {"ShrinkToNothing",
         Numbered(1, 40),
         {End},
         -1,
         {{"", {}}},
         {1, 0},
         {1, 0},
         {1, 0},
         {1, 0},
         {"line", 0, 1}},
        {"GrowAgainAfterAShrink",
         Numbered(1, 40),
         {End},
         -1,
         {{Numbered(1, 20), {End}}, {Numbered(1, 60, {{50, "Line 50 fresh"}}), {}}},
         {43, 11},
         {1, 0},
         {21, 5},
         {4, 1},
         {"fresh", 50, 43}},
    };
    return cases;
}

// The program's window on GROWING.TXT, gone into again for each pass of keys.
class ChangingFileTest : public SearchTest {
protected:
    // Keys typed ahead, then Escape, which leaves the window on the screen:
    // the first pass opens the file, later ones go back into the window.
    void Pass(const std::vector<Keystroke>& keys) {
        for (const Keystroke k : keys)
            pc.host.KeyAt(0, k);
        pc.host.KeyAt(0, Escape);
        if (mode == 3) {
            ViewFile(M(), name, width, height, attr, filter, mode);
        } else {
            Start("GROWING.TXT");
        }
    }
    // F3 with the word typed ahead, then the key that takes down a
    // "Match not found!" box and Escape, both given when the program waits.
    void SearchPass(const std::string& word) {
        for (const Keystroke k : {F3, AltC})
            pc.host.KeyAt(0, k);
        for (const char c : word)
            pc.host.KeyAt(0, {static_cast<uint8_t>(c), 0});
        pc.host.KeyAt(0, Enter);
        pc.host.Key(LetterA);
        pc.host.Key(Escape);
        ViewFile(M(), name, width, height, attr, filter, mode);
    }

    std::vector<std::string> Window() {
        std::vector<std::string> rows;
        for (int r = 1; r <= height; ++r)
            rows.push_back(Row(r));
        return rows;
    }
    // The rows that show lines top on of a file of these bytes.
    std::vector<std::string> WindowOf(const std::string& bytes, int64_t top) {
        const std::vector<std::string> lines = LinesOf(bytes);
        std::vector<std::string> rows;
        for (int64_t k = top; k < top + height; ++k)
            rows.push_back(k <= static_cast<int64_t>(lines.size()) ? lines[k - 1] : "");
        return rows;
    }
    int VerticalThumb() {
        int found = -1, count = 0;
        for (int c = 0; c < height - 2; ++c) {
            if (CharAt(M(), frameRow + 2 + c, frameColumn + width + 1) == 4) found = c, ++count;
        }
        return count == 1 ? found : -1;
    }
};

class FileChangeTest : public ChangingFileTest,
                       public ::testing::WithParamInterface<std::tuple<size_t, Probe>> {};

TEST_P(FileChangeTest, TheViewerFollowsTheFileAtTheNextKey) {
    const ChangeCase& c = Cases()[std::get<0>(GetParam())];
    const Probe probe = std::get<1>(GetParam());
    const std::string path = dir.Path("GROWING.TXT");
    dir.Write("GROWING.TXT", c.before);
    Pass(c.viewed);
    ASSERT_EQ(V().Index.IndexComplete(), c.indexCompleteBefore);
    std::string now = c.before;
    for (size_t step = 0; step < c.changes.size(); ++step) {
        ChangeInPlace(path, now, c.changes[step].first);
        now = c.changes[step].first;
        if (step + 1 < c.changes.size()) Pass(c.changes[step].second);
    }

    if (probe == Probe::Search) {
        SearchPass(c.search.word);
        EXPECT_EQ(TopLine(), c.search.top);
        EXPECT_EQ(Window(), WindowOf(now, c.search.top));
        if (c.search.line == 0) {
            EXPECT_NE(ShotShowing("Match not found!"), nullptr);
            EXPECT_EQ(PaintedRuns(), std::vector<Painted>{});
        } else {
            const std::string line = LinesOf(now)[static_cast<size_t>(c.search.line - 1)];
            const auto column = static_cast<int>(line.find(c.search.word)) + 1;
            EXPECT_EQ(PaintedRuns(), Highlight(static_cast<int>(c.search.line - c.search.top + 1),
                                               column, static_cast<int>(c.search.word.size())));
        }
        return;
    }
    const std::map<Probe, std::pair<Keystroke, Placed>> keys = {
        {Probe::End, {End, c.end}},
        {Probe::Home, {Home, c.home}},
        {Probe::PgDn, {PgDn, c.pgDn}},
        {Probe::Down, {Down, c.down}},
    };
    const auto& [key, placed] = keys.at(probe);
    Pass({key});
    EXPECT_EQ(TopLine(), placed.top);
    EXPECT_EQ(Window(), WindowOf(now, placed.top));
    EXPECT_EQ(VerticalThumb(), placed.thumb);
}

std::string ProbeName(Probe probe) {
    switch (probe) {
        case Probe::End:
            return "End";
        case Probe::Home:
            return "Home";
        case Probe::PgDn:
            return "PgDn";
        case Probe::Down:
            return "Down";
        case Probe::Search:
            return "Search";
    }
    return "";
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, Probe>>& param) {
    return std::string(Cases()[std::get<0>(param.param)].name) + "_" +
           ProbeName(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(Changes, FileChangeTest,
                         ::testing::Combine(::testing::Range(size_t{0}, Cases().size()),
                                            ::testing::Values(Probe::End, Probe::Home, Probe::PgDn,
                                                              Probe::Down, Probe::Search)),
                         CaseName);

TEST_F(ChangingFileTest, EndAfterALargeGrowthShowsTheProgressBoxThenTheNewLastLine) {
    const std::string path = dir.Path("GROWING.TXT");
    dir.Write("GROWING.TXT", Numbered(1, 20));
    Pass({End});
    ChangeInPlace(path, Numbered(1, 20), Numbered(1, 20) + Numbered(21, 200020));
    std::vector<std::string> boxRows;
    pc.host.watch = [&](Machine& m) {
        const std::string row = RowText(m, 5, 31, 18);
        if (row.find("Reading...") != std::string::npos) boxRows.push_back(row);
    };
    pc.host.microsPerLook = 100'000;
    // Escape once End is done: one typed ahead would stop it.
    pc.host.KeyAt(0, End);
    pc.host.Key(Escape);
    ViewFile(M(), name, width, height, attr, filter, mode);
    EXPECT_FALSE(boxRows.empty());
    EXPECT_EQ(TopLine(), 200003);
    EXPECT_EQ(Row(18), "Line 200020");
    EXPECT_EQ(VerticalThumb(), 15);
}

TEST_F(ChangingFileTest, TheHorizontalLimitFollowsALongerNewLine) {
    const std::string path = dir.Path("GROWING.TXT");
    const std::string before = Numbered(1, 20);
    dir.Write("GROWING.TXT", before);
    Pass({End});
    const std::string wide = std::string(150, 'x') + "END";
    ChangeInPlace(path, before, before + wide + "\r\n");
    std::vector<Keystroke> keys{End};
    keys.insert(keys.end(), 100, Right);
    Pass(keys);
    EXPECT_EQ(V().LeftColumn, 101);
    EXPECT_EQ(Row(18), std::string(50, 'x') + "END");
    EXPECT_EQ(Row(17), "");
}

// Log rotation: a new file under the name. The window keeps showing the file
// it opened, which the open handle still reads.
TEST_F(ChangingFileTest, AFileReplacedUnderItsNameIsNotFollowed) {
    const std::string before = Numbered(1, 40);
    dir.Write("GROWING.TXT", before);
    Pass({End});
    dir.Write("ROTATED.TXT", Numbered(1, 60, {{50, "Line 50 other"}}));
    fs::rename(dir.Path("ROTATED.TXT"), dir.Path("GROWING.TXT"));
    Pass({Home, End});
    EXPECT_EQ(TopLine(), 23);
    EXPECT_EQ(Window(), WindowOf(before, 23));
    EXPECT_EQ(VerticalThumb(), 8);
    SearchPass("other");
    EXPECT_NE(ShotShowing("Match not found!"), nullptr);
}

}  // namespace
}  // namespace orvante::testing
