// Lines with terminal colour sequences, other escape sequences and a man
// page's overstrike, as the viewer's window shows them: each cell's
// character and attribute, read from video memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace orvante::testing {
namespace {

using namespace keys;

// A run of cells: the characters and the attribute they show in.
struct CellRun {
    std::string text;
    uint8_t attr;
};

// The window's own attribute, yellow on blue, and the others by name.
constexpr uint8_t kWindow = 0x1E;
constexpr uint8_t kRed = 0x14, kBrightRed = 0x1C, kGreen = 0x12, kBrightWhite = 0x1F;
constexpr uint8_t kLightCyan = 0x1B;

struct LineCase {
    const char* what;
    std::string line;
    std::vector<CellRun> cells;  // the rest of the row is blank in kWindow
};

const std::vector<LineCase> kLines = {
    // Colours
    {"foreground and reset", "\x1b[31mRED\x1b[0m plain", {{"RED", kRed}, {" plain", kWindow}}},
    {"the empty reset", "\x1b[32mg\x1b[mw", {{"g", kGreen}, {"w", kWindow}}},
    {"39 and 49, the window's own halves",
     "\x1b[31;42ma\x1b[39mb\x1b[49mc",
     {{"a", 0x24}, {"b", 0x2E}, {"c", kWindow}}},
    {"30-37 in the PC's order",
     "\x1b[30m0\x1b[31m1\x1b[32m2\x1b[33m3\x1b[34m4\x1b[35m5\x1b[36m6\x1b[37m7",
     {{"0", 0x10},
      {"1", 0x14},
      {"2", 0x12},
      {"3", 0x16},
      {"4", 0x11},
      {"5", 0x15},
      {"6", 0x13},
      {"7", 0x17}}},
    {"90-97 the bright forms",
     "\x1b[90m0\x1b[91m1\x1b[92m2\x1b[93m3\x1b[94m4\x1b[95m5\x1b[96m6\x1b[97m7",
     {{"0", 0x18},
      {"1", 0x1C},
      {"2", 0x1A},
      {"3", 0x1E},
      {"4", 0x19},
      {"5", 0x1D},
      {"6", 0x1B},
      {"7", 0x1F}}},
    {"40-47 backgrounds",
     "\x1b[40m0\x1b[41m1\x1b[42m2\x1b[43m3\x1b[44m4\x1b[45m5\x1b[46m6\x1b[47m7",
     {{"0", 0x0E},
      {"1", 0x4E},
      {"2", 0x2E},
      {"3", 0x6E},
      {"4", 0x1E},
      {"5", 0x5E},
      {"6", 0x3E},
      {"7", 0x7E}}},
    {"100-107 without a bright half", "\x1b[101mr\x1b[107mw", {{"r", 0x4E}, {"w", 0x7E}}},
    // Emphasis
    {"bold: bright white, a bright colour, undone by 22",
     "\x1b[1mB\x1b[31mR\x1b[22mr\x1b[1;91mX",
     {{"B", kBrightWhite}, {"R", kBrightRed}, {"r", kRed}, {"X", kBrightRed}}},
    {"underline on the window's colour, not on a colour set",
     "\x1b[4mU\x1b[24mu\x1b[4;32mG",
     {{"U", kLightCyan}, {"u", kWindow}, {"G", kGreen}}},
    {"underline with the colon form", "\x1b[4:3mU\x1b[4:0mu", {{"U", kLightCyan}, {"u", kWindow}}},
    {"reverse, undone by 27",
     "\x1b[7mR\x1b[27mr\x1b[31;7mX",
     {{"R", 0x61}, {"r", kWindow}, {"X", 0x41}}},
    {"the rest taken and ignored", "\x1b[2;3;5;8;9;53mI\x1b[0;21mJ", {{"IJ", kWindow}}},
    // 256 and 24-bit colours
    {"256: the sixteen low indices as 30-37 and 90-97",
     "\x1b[38;5;1ma\x1b[38;5;9mb\x1b[38;5;15mc",
     {{"a", kRed}, {"b", kBrightRed}, {"c", 0x1F}}},
    {"256: the cube and the greys to the nearest",
     "\x1b[38;5;196ma\x1b[38;5;232mb\x1b[38;5;250mc\x1b[38;5;21md",
     {{"a", kBrightRed}, {"b", 0x10}, {"c", 0x17}, {"d", 0x11}}},
    {"256 backgrounds among the first eight",
     "\x1b[48;5;196ma\x1b[48;5;9mb\x1b[48;5;231mc",
     {{"ab", 0x4E}, {"c", 0x7E}}},
    {"24-bit",
     "\x1b[38;2;255;0;0ma\x1b[38;2;0;0;238mb\x1b[48;2;0;205;205mc",
     {{"a", kBrightRed}, {"b", 0x11}, {"c", 0x31}}},
    {"24-bit and 256 in the colon forms",
     "\x1b[38:2::255:0:0ma\x1b[38:2:0:205:0mb\x1b[38:5:196mc",
     {{"a", kBrightRed}, {"b", kGreen}, {"c", kBrightRed}}},
    {"an underline colour is passed over with its numbers",
     "\x1b[58;2;31;32;33mx\x1b[58;5;31my",
     {{"xy", kWindow}}},
    {"a colour number out of range is no colour",
     "\x1b[38;5;300ma\x1b[38;2;1;2;999mb",
     {{"ab", kWindow}}},
    // Where sequences stand
    {"at the line's start and end", "\x1b[32mgo\x1b[0m", {{"go", kGreen}}},
    {"an unterminated control sequence at the end", "ab\x1b[31;4", {{"ab", kWindow}}},
    {"an unterminated string at the end", "ab\x1b]8;;http://x.example/", {{"ab", kWindow}}},
    {"OSC ended by BEL", "\x1b]0;title\x07X", {{"X", kWindow}}},
    {"a hyperlink with ST shows its text",
     "see \x1b]8;;http://x.example/\x1b\\\x1b[34mlink\x1b[0m\x1b]8;;\x1b\\ end",
     {{"see ", kWindow}, {"link", 0x11}, {" end", kWindow}}},
    {"other control sequences hidden", "a\x1b[Kb\x1b[2Jc\x1b[?25ld\x1b[1;5H", {{"abcd", kWindow}}},
    {"a private sequence ending in m sets no colour", "\x1b[>4;2mx\x1b[?1mx", {{"xx", kWindow}}},
    {"two-byte and character-set escapes",
     "a\x1bMb\x1b\\c\x1b(Bd\x1b"
     "De",
     {{"abcde", kWindow}}},
    {"ESC and a byte outside 64-95 starts no two-byte escape",
     "\x1b"
     "7x\x1b"
     "cy",
     {{" 7x cy", kWindow}}},
    {"a lone ESC is a blank", "a\x1b\x01z\x1b\tq", {{"a  z    q", kWindow}}},
    {"a control character breaks a sequence", "a\x1b[3\x01x", {{"a x", kWindow}}},
    // Overstrike
    {"c BS c bold", "B\bBold", {{"B", kBrightWhite}, {"old", kWindow}}},
    {"_ BS c and c BS _ underlined",
     "_\bx-y\b_",
     {{"x", kLightCyan}, {"-", kWindow}, {"y", kLightCyan}}},
    {"_ BS c BS c both, over a colour", "\x1b[31m_\bx\bx", {{"x", kBrightRed}}},
    {"of two other characters the later shows", "a\bb", {{"b", kWindow}}},
    {"a BS at the start, at the end and after a BS", "\bx\b\by\b\t|", {{" x  y   |", kWindow}}},
    {"a man page's heading", "N\bNA\bAM\bME\bE", {{"NAME", kBrightWhite}}},
    // Tabs count the characters shown
    {"a tab after sequences", "\x1b[31mab\x1b[0m\tc", {{"ab", kRed}, {"      c", kWindow}}},
    {"a tab in a colour", "\x1b[41m\tX", {{"        X", 0x4E}}},
    {"a tab after overstrike", "B\bBi\bi\tc", {{"Bi", kBrightWhite}, {"      c", kWindow}}},
    // UTF-8 text (the line decides it) with sequences
    {"UTF-8 in colour",
     "\x1b[1m\xC3\xA9\x1b[0m \xC3\xBC",
     {{"\x82", kBrightWhite}, {" \x81", kWindow}}},
    {"UTF-8 overstrike",
     "\xC3\xA9\b\xC3\xA9_\b\xC3\xBC",
     {{"\x82", kBrightWhite}, {"\x81", kLightCyan}}},
    {"a tab after a UTF-8 character in colour",
     "\x1b[31m\xC3\xA9\x1b[0m\tc",
     {{"\x82", kRed}, {"       c", kWindow}}},
};

class ColourSequences : public ViewerTest {
protected:
    // Row r of the window as runs of cells of one attribute, with the
    // blanks at its end in the window's attribute dropped.
    std::vector<CellRun> Runs(int r) {
        std::vector<CellRun> runs;
        for (int c = 1; c <= width; ++c) {
            const auto character = static_cast<char>(CharAt(M(), frameRow + r, frameColumn + c));
            const auto a = static_cast<uint8_t>(AttrAt(M(), frameRow + r, frameColumn + c));
            if (runs.empty() || runs.back().attr != a) runs.push_back({"", a});
            runs.back().text += character;
        }
        if (!runs.empty() && runs.back().attr == kWindow) {
            std::string& last = runs.back().text;
            last.erase(last.find_last_not_of(' ') + 1);
            if (last.empty()) runs.pop_back();
        }
        return runs;
    }

    static std::string Describe(const std::vector<CellRun>& runs) {
        std::string s;
        for (const CellRun& run : runs) {
            char attr[8];
            std::snprintf(attr, sizeof attr, "%02X", run.attr);
            s += "[" + run.text + "]" + attr + " ";
        }
        return s;
    }
};

TEST_F(ColourSequences, EachLineGivesItsCells) {
    for (const LineCase& c : kLines) {
        dir.Write("COLOURS.TXT", c.line + "\r\nnext\r\n");
        View("COLOURS.TXT", {});
        EXPECT_EQ(Describe(Runs(1)), Describe(c.cells)) << c.what;
        // Nothing of the line reaches the next one.
        EXPECT_EQ(Describe(Runs(2)), Describe({{"next", kWindow}})) << c.what;
    }
}

TEST_F(ColourSequences, ASequenceCutByTheReadersPiecesIsOneSequence) {
    // The reader's pieces are 82 bytes: the sequence runs from byte 78 to 85.
    dir.Write("CUT.TXT", std::string(78, 'x') + "\x1b[31;42mRED\x1b[0m!\r\n");
    std::vector<Keystroke> keys(10, Right);
    View("CUT.TXT", keys);
    EXPECT_EQ(Describe(Runs(1)),
              Describe({{std::string(68, 'x'), kWindow}, {"RED", 0x24}, {"!", kWindow}}));
    EXPECT_EQ(V().Index.LongestLine(), 82);
}

// A line of 50 characters that its sequences make 300 bytes long, among
// short lines: its length in characters is the limit of Right, and the
// horizontal thumb counts in it, whether the window or the indexer read it.
std::string LongerInBytes() {
    std::string line;
    for (int k = 0; k < 25; ++k)
        line += "\x1b[38;5;" + std::to_string(100 + k) + "m" + "ab" + "\x1b[0;1m\x1b[K";
    return line;
}

TEST_F(ColourSequences, RightStopsPastTheLongestLineInCharacters) {
    ASSERT_GT(LongerInBytes().size(), 250u);
    dir.Write("LONG.TXT", "short\r\n" + LongerInBytes() + "\r\nshort\r\n");
    View("LONG.TXT", std::vector<Keystroke>(60, Right));
    EXPECT_EQ(V().Index.LongestLine(), 50);
    EXPECT_EQ(V().LeftColumn, 51);
}

TEST_F(ColourSequences, TheThumbCountsCharacters) {
    dir.Write("THUMB.TXT", LongerInBytes() + "\r\n");
    View("THUMB.TXT", {Down});
    EXPECT_EQ(HorizontalThumb(), 1);  // (74 x 1) / 50
    View("THUMB.TXT", std::vector<Keystroke>(48, Right));
    EXPECT_EQ(HorizontalThumb(), 72);  // (74 x 49) / 50
}

TEST_F(ColourSequences, TheIndexerMeasuresLinesInCharacters) {
    // The long line lies far below the first page: only the indexer reads it.
    std::string file;
    for (int k = 0; k < 300; ++k)
        file += "line " + std::to_string(k) + "\r\n";
    file += LongerInBytes() + "\r\n";
    dir.Write("INDEXED.TXT", file);
    View("INDEXED.TXT", {End, Home});
    EXPECT_EQ(V().Index.LongestLine(), 50);
}

// Characters in colour: each pair of them followed by a sequence of four
// bytes, so the line has three bytes for each character it shows.
std::string PairsInColour(int characters) {
    std::string line;
    for (int k = 0; k < characters / 2; ++k)
        line += std::string(1, static_cast<char>('a' + k % 26)) + "z\x1b[1m";
    return line;
}

TEST_F(ColourSequences, TheCutCountsShownCharacters) {
    // 40,000 characters in 120,000 bytes: the first 32,767 shown are kept.
    dir.Write("CUT.TXT", PairsInColour(40000) + "\r\nnext\r\n");
    View("CUT.TXT", {});
    ASSERT_EQ(V().WindowLines[1].size(), 32767u);
    EXPECT_EQ(V().WindowLines[1].substr(0, 4), "azbz");
    EXPECT_EQ(V().WindowStyles[1].size(), 32767u);
    EXPECT_EQ(V().Index.LongestLine(), 32767);
    EXPECT_EQ(Row(2).substr(0, 4), "next");
}

TEST_F(ColourSequences, ALongLineInColourIsAsLongAsItShows) {
    // 20,000 characters in 60,000 bytes, read by the window and by the
    // indexer far below it.
    std::string file = PairsInColour(20000) + "\r\n";
    for (int k = 0; k < 300; ++k)
        file += "line\r\n";
    file += PairsInColour(20000) + "\r\n";
    dir.Write("LONG.TXT", file);
    View("LONG.TXT", {End});
    EXPECT_EQ(V().Index.LongestLine(), 20000);
}

TEST_F(ColourSequences, ColoursMoveWithTheirLines) {
    std::string file;
    for (int k = 1; k <= 40; ++k) {
        file += k % 2 == 0 ? "\x1b[32mline " + std::to_string(k) + "\x1b[0m\r\n"
                           : "line " + std::to_string(k) + "\r\n";
    }
    dir.Write("ROWS.TXT", file);
    View("ROWS.TXT", {Down, Down, Down, Up, PgDn, Up});
    // Line 20 on top: the odd lines plain, the even ones green, row by row.
    for (int r = 1; r <= height; ++r) {
        const int line = 19 + r;
        const uint8_t want = line % 2 == 0 ? kGreen : kWindow;
        EXPECT_EQ(Describe(Runs(r)), Describe({{"line " + std::to_string(line), want}})) << r;
    }
}

}  // namespace
}  // namespace orvante::testing
