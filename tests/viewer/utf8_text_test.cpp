// UTF-8 files in the viewer: what the window shows of their lines, cell by
// cell, how the viewer decides a file is UTF-8, and how far its lines reach
// sideways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/text_detection.h"
#include "viewer_fixture.h"

namespace orvante::testing {
namespace {

using namespace keys;

// Bytes with zeros or other bytes a string literal cannot end on.
std::string Bytes(const char* s, size_t n) {
    return std::string(s, n);
}

std::string Repeat(const std::string& s, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

// Lines of ASCII that fill a file past the first 64 KiB, which decide it.
const std::string kPastTheSample = Repeat(std::string(68, 'x') + "\r\n", 1000);

class Utf8Text : public ViewerTest {
protected:
    // The characters of text row r (trailing blanks cut), after every cell
    // of the text area was checked to be in the window's colours.
    std::string Shown(int r) {
        for (int c = 1; c <= width; ++c)
            EXPECT_EQ(AttrAt(M(), frameRow + r, frameColumn + c), attr) << "row " << r;
        std::string s = Row(r);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

struct LineCase {
    const char* what;
    std::string line;
    std::string cells;  // the code page's characters the window shows
};

// A line of a UTF-8 file and the cells it becomes.
const std::vector<LineCase> kValidLines = {
    {"accented Latin letters", "caf\xC3\xA9, na\xC3\xAFve, \xC3\x84rger, \xC3\x85se",
     "caf\x82, na\x8Bve, \x8Erger, \x8F"
     "se"},
    {"a letter the code page lacks", "\xC3\x98re", "\xFEre"},
    {"box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x90\xE2\x95\x91\xE2\x95\x94",
     "\xDA\xC4\xC2\xBF\xBA\xC9"},
    {"block elements", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88\xE2\x96\x84\xE2\x96\x80",
     "\xB0\xB1\xB2\xDB\xDC\xDF"},
    {"Greek letters the code page has, and one it lacks",
     "\xCE\xB1\xC3\x9F\xCE\x93\xCF\x80\xCE\xA3\xCF\x83\xCE\xA9\xCE\xB4 \xCE\xB2",
     "\xE0\xE1\xE2\xE3\xE4\xE5\xEA\xEB \xFE"},
    {"signs", "\xC2\xBD \xC2\xBC \xC2\xB1 \xC2\xB0 \xC2\xB5", "\xAB \xAC \xF1 \xF8 \xE6"},
    {"CJK, one placeholder a character", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E!", "\xFE\xFE\xFE!"},
    {"4-byte sequences",
     "a\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"
     "b",
     "a\xFE \xFE"
     "b"},
    {"tabs after characters of several bytes", "\xC3\xA9\tx\xE6\x97\xA5\xE6\x9C\xAC\ty",
     "\x82       x\xFE\xFE     y"},
    {"a tab first", "\t\xC2\xBD", "        \xAB"},
    {"C1 controls show as blanks",
     "a\xC2\x85"
     "b\xC2\x9F"
     "c",
     "a b c"},
    {"control characters blank, 127 stays", Bytes("x\x01y\x7Fz\0!", 7), "x y\x7Fz !"},
    {"the glyph of 1 and a no-break space", "\xE2\x98\xBA\xC2\xA0|", "\x01\xFF|"},
    {"a byte-order mark inside the file", "\xEF\xBB\xBFmid", "\xFEmid"},
};

TEST_F(Utf8Text, EachCharacterIsOneCellOfTheCodePage) {
    std::string file =
        "\xEF\xBB\xBF"
        "first\r\n";  // the mark that begins it is not shown
    for (const LineCase& c : kValidLines)
        file += c.line + "\r\n";
    dir.Write("UTF8.TXT", file);
    View("UTF8.TXT", {});
    EXPECT_EQ(V().Text, FileText::Utf8);
    EXPECT_EQ(Shown(1), "first");
    for (size_t i = 0; i < kValidLines.size(); ++i)
        EXPECT_EQ(Shown(static_cast<int>(i) + 2), kValidLines[i].cells) << kValidLines[i].what;
}

// Bytes that are not UTF-8 past the first 64 KiB leave the file UTF-8: each
// shows as the placeholder.
TEST_F(Utf8Text, InvalidBytesAfterTheSampleArePlaceholders) {
    const std::vector<LineCase> cases = {
        {"a byte that begins nothing",
         "a\xFF"
         "b",
         "a\xFE"
         "b"},
        {"a lead byte without its continuation", "\xC3(", "\xFE("},
        {"a stray continuation byte", "\x80x", "\xFEx"},
        {"an overlong form", "\xC0\xAFx", "\xFE\xFEx"},
        {"a surrogate", "\xED\xA0\x80", "\xFE\xFE\xFE"},
        {"a sequence the line end cuts off", "ab\xE6\x97", "ab\xFE\xFE"},
    };
    std::string file = "\xC3\xA9\r\n" + kPastTheSample;
    for (const LineCase& c : cases)
        file += c.line + "\r\n";
    dir.Write("LATER.TXT", file);
    View("LATER.TXT", {End});
    EXPECT_EQ(V().Text, FileText::Utf8);
    const int first = height - static_cast<int>(cases.size()) + 1;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Shown(first + static_cast<int>(i)), cases[i].cells) << cases[i].what;
}

TEST_F(Utf8Text, TheSameFileInLatin1ShowsTheFilteredBytes) {
    dir.Write("LATIN1.TXT", "caf\xE9, na\xEFve, \xC4rger\r\n\xBD \xB0\r\n");
    View("LATIN1.TXT", {});
    EXPECT_EQ(V().Text, FileText::Bytes);
    EXPECT_EQ(Shown(1), "cafi, naove, Drger");  // bit 7 cleared
    EXPECT_EQ(Shown(2), "= 0");
}

// A character whose bytes the reader's 82-byte pieces split, or the end of
// the first 64 KiB, is still one character.
TEST_F(Utf8Text, ACharacterSplitBetweenReadsIsOneCell) {
    const std::string line = std::string(81, 'a') + "\xC3\xA9z";
    std::string file = "na\xC3\xAFve\r\n" + line + "\r\n";
    const size_t padding = kTextSampleBytes - 1 - file.size() - 2;
    file += std::string(padding, 'p') + "\r\n";
    file +=
        "\xC3\xA9"
        "nd\r\n";  // its first byte is the sample's last
    ASSERT_EQ(file.substr(kTextSampleBytes - 1, 2), "\xC3\xA9");
    dir.Write("SPLIT.TXT", file);
    View("SPLIT.TXT", std::vector<Keystroke>(10, Right));
    EXPECT_EQ(V().Text, FileText::Utf8);
    EXPECT_EQ(Shown(2), std::string(71, 'a') + "\x82z");
    EXPECT_EQ(Shown(4), "");  // three characters, all left of column 11
    pc.host.Key(CtrlLeft);
    pc.host.Key(Escape);
    Run("SPLIT.TXT", 3);
    EXPECT_EQ(Shown(4), "\x82nd");
}

struct SampleCase {
    const char* what;
    std::string bytes;
    FileText text;
};

TEST(TextOfSample, UTF8UnlessItHoldsAByteThatIsNotUTF8) {
    const std::vector<SampleCase> cases = {
        {"empty", "", FileText::Utf8},
        {"ASCII only", "plain text\r\n", FileText::Utf8},
        {"one accented letter", "caf\xC3\xA9", FileText::Utf8},
        {"a byte-order mark", "\xEF\xBB\xBFplain", FileText::Utf8},
        {"Latin-1", "caf\xE9 cr\xE8me", FileText::Bytes},
        {"the PC's own box drawing", "\xC9\xCD\xBB", FileText::Bytes},
        {"valid, then invalid", "\xC3\xA9 \xFF", FileText::Bytes},
        {"an overlong form", "\xC3\xA9 \xC0\xAF", FileText::Bytes},
        {"a sequence cut off at the end counts for nothing", "\xC3\xA9 \xE6\x97", FileText::Utf8},
        {"nothing else but the cut one", "abc \xE6\x97", FileText::Utf8},
        {"binary",
         Bytes("\x7F"
               "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0\x01\0\0\0\x10\xE1\x40\0",
               28),
         FileText::Bytes},
    };
    for (const SampleCase& c : cases) {
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(TextOfSample({data, c.bytes.size()}), c.text) << c.what;
    }
}

// The sample is the first 64 KiB exactly: a byte that is not UTF-8 in its
// last byte makes the file plain bytes, one right after it does not.
TEST_F(Utf8Text, TheSampleIsTheFirst64KiB) {
    for (const size_t at : {kTextSampleBytes - 1, kTextSampleBytes}) {
        SCOPED_TRACE(at);
        std::string file = "caf\xC3\xA9\r\n";
        while (file.size() + 70 < at)
            file += std::string(68, 'x') + "\r\n";
        file += std::string(at - file.size(), 'y') + "\xFF\r\n";
        ASSERT_EQ(file[at], '\xFF');
        dir.Write("EDGE.TXT", file);
        View("EDGE.TXT", {});
        EXPECT_EQ(V().Text, at < kTextSampleBytes ? FileText::Bytes : FileText::Utf8);
    }
}

// What the first 64 KiB decide, seen in the first line and, after End, in
// the last one, 83 KB on: plain ASCII says nothing against UTF-8, so a
// character that comes late is shown as itself; a byte there that is not
// UTF-8 is one placeholder; a sample with bytes above 127 that are not
// UTF-8 leaves the whole file to the 7-bit filter.
TEST_F(Utf8Text, TheFirst64KiBDecideHowTheWholeFileIsShown) {
    struct Case {
        const char* what;
        std::string first, last;  // the file's first and last lines
        FileText text;
        std::string firstShown, lastShown;
    };
    const std::vector<Case> cases = {
        {"an ASCII sample, then UTF-8", "plain", "FTS5 \xE2\x86\x92 requires", FileText::Utf8,
         "plain", "FTS5 \x1A requires"},
        {"an ASCII sample, then a Latin-1 byte beside UTF-8", "plain", "caf\xE9 \xE2\x86\x92",
         FileText::Utf8, "plain", "caf\xFE \x1A"},
        {"a Latin-1 sample", "caf\xE9", "na\xEFve \xC3\xA9", FileText::Bytes, "cafi", "naove C)"},
        {"word ends marked with bit 7", "end\xF3 of word\xF3", "the\xEE", FileText::Bytes,
         "ends of words", "then"},
        {"a UTF-8 sample", "na\xC3\xAFve", "caf\xC3\xA9 \xFF", FileText::Utf8, "na\x8Bve",
         "caf\x82 \xFE"},
        {"a byte-order mark", "\xEF\xBB\xBFplain", "\xE2\x94\x8C\xE2\x94\x80", FileText::Utf8,
         "plain", "\xDA\xC4"},
    };
    std::string padding;
    while (padding.size() < 83000)
        padding += std::string(68, 'x') + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("DECIDED.TXT", c.first + "\r\n" + padding + c.last + "\r\n");
        View("DECIDED.TXT", {});
        EXPECT_EQ(V().Text, c.text);
        EXPECT_EQ(Shown(1), c.firstShown);
        View("DECIDED.TXT", {End});
        EXPECT_EQ(Shown(height), c.lastShown);
    }
}

// A line is kept to its first 32,767 characters, read as far as they reach:
// the last of them whole though the reader's piece ends in its bytes, and
// the rest of the line (characters, or bytes that are not UTF-8 past the
// first 64 KiB) not kept.
TEST_F(Utf8Text, ALongLineIsKeptToItsFirst32767Characters) {
    const std::string e = "\xC3\xA9", dash = "\xE2\x94\x80";
    // 33 two-byte characters make the 32,767th begin at byte 32,799: the
    // reader's 82-byte pieces end at 32,800, in its bytes.
    const std::string kept = Repeat(e, 33) + std::string(32733, 'a') + dash;
    ASSERT_EQ(kept.size(), 32799u + dash.size());
    for (const auto& [what, rest] : std::vector<std::pair<std::string, std::string>>{
             {"characters", Repeat(dash, 2000)},
             {"stray continuation bytes", std::string(50, '\x80')}}) {
        SCOPED_TRACE(what);
        dir.Write("LONG.TXT", "caf" + e + "\r\n" + kPastTheSample + kept + rest + "\r\nnext\r\n");
        View("LONG.TXT", {End});
        ASSERT_EQ(V().Text, FileText::Utf8);
        const std::string& line = V().WindowLines[static_cast<size_t>(height - 1)];
        ASSERT_EQ(line.size(), 32767u);
        EXPECT_EQ(line.substr(0, 34), std::string(33, '\x82') + "a");
        EXPECT_EQ(line.substr(32765), "a\xC4");
        EXPECT_EQ(Shown(height), "next");
    }
}

// Columns count characters: lines long in bytes and short in characters set
// the horizontal limit by their characters, whichever way they were read.
TEST_F(Utf8Text, TheLongestLineCountsCharacters) {
    const std::string e = "\xC3\xA9", sun = "\xE6\x97\xA5";
    std::string file;
    for (int k = 1; k <= 30; ++k) {
        if (k == 5)
            file += Repeat(sun, 40);  // 120 bytes, 40 characters
        else if (k == 25)
            file += Repeat(e, 50) + "\t";  // 100 bytes, 56 characters
        else if (k == 26)
            file += Repeat(sun, 45);  // 135 bytes
        else
            file += "Line " + std::to_string(k);
        file += "\r\n";
    }
    dir.Write("WIDE.TXT", file);
    struct Case {
        const char* what;
        std::vector<Keystroke> keys;
        int32_t leftColumn;
        int hThumb;
    };
    const std::vector<Case> cases = {
        {"45 Right", std::vector<Keystroke>(45, Right), 46, (74 * 46) / 56},
        {"End", {End}, 1, 74 / 56},
        {"Right up to one past the characters",
         [] {
             std::vector<Keystroke> k{End};
             k.insert(k.end(), 60, Right);
             return k;
         }(),
         57, (74 * 55) / 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View("WIDE.TXT", c.keys);
        EXPECT_EQ(V().LeftColumn, c.leftColumn);
        EXPECT_EQ(HorizontalThumb(), c.hThumb);
    }
}

}  // namespace
}  // namespace orvante::testing
