// Whether a text fits the viewer's window of 76 x 18 characters, as -F
// asks: its lines counted and measured as the window shows them, a stream
// judged on what has arrived so far.
#include <gtest/gtest.h>

#include <string>

#include "command_line/one_screen.h"

namespace orvante::testing {
namespace {

// Repeats a piece of any length, so a multi-byte character or an overstrike group counts as one
// piece; zero times gives an empty text.
std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// count lines of the given text, each ended by end.
std::string Lines(int count, const std::string& line = "a line", const std::string& end = "\n") {
    // The last line is ended as well: Lines(18) holds 18 line ends and begins no 19th line, which
    // is why adding "x" to it makes one line too many.
    return Repeat(line + end, count);
}

struct Case {
    const char* what;
    std::string text;
    // False means that more text may still arrive, so the answer may have to be Undecided.
    bool complete;
    OneScreen judged;
};

TEST(OneScreen, TheWholeTextIsJudgedAsTheWindowShowsIt) {
    const std::string wide(76, 'w');
    // Most rows come in pairs, one at a limit and one just past it. Nine tabs reach column 72, so
    // four letters make 76 and five make 77. In LF CR the LF ends one line and the CR another, so
    // four of them add 8 lines to the 10. Colour sequences, overstrikes and the byte-order mark
    // add no width. A single invalid byte turns the whole text into bytes, so 40 two-byte
    // characters measure 80. The last row has 68000 bytes of sequences and is judged too large
    // although its 18 lines are narrow.
    const Case cases[] = {
        {"nothing at all", "", true, OneScreen::Fits},
        {"18 lines", Lines(18), true, OneScreen::Fits},
        {"19 lines", Lines(19), true, OneScreen::TooLarge},
        {"18 lines, the last without its end", Lines(17) + "last", true, OneScreen::Fits},
        {"18 lines and a 19th without its end", Lines(18) + "x", true, OneScreen::TooLarge},
        {"18 lines ended by CR LF", Lines(18, "x", "\r\n"), true, OneScreen::Fits},
        {"19 lines ended by CR LF", Lines(19, "x", "\r\n"), true, OneScreen::TooLarge},
        {"19 lines ended by a lone CR", Lines(19, "x", "\r"), true, OneScreen::TooLarge},
        {"10 lines ended by CR LF, then LF CR four times: 8 lines more",
         Lines(10, "x", "\r\n") + Lines(4, "x", "\n\r"), true, OneScreen::Fits},
        {"19 empty lines", Lines(19, ""), true, OneScreen::TooLarge},
        {"a line of 76 characters", wide + "\n", true, OneScreen::Fits},
        {"a line of 77 characters", wide + "w\n", true, OneScreen::TooLarge},
        {"a last line of 77 without its end", Lines(3) + wide + "w", true, OneScreen::TooLarge},
        {"tabs to 72 and four more", Repeat("\t", 9) + "abcd\n", true, OneScreen::Fits},
        {"tabs to 72 and five more", Repeat("\t", 9) + "abcde\n", true, OneScreen::TooLarge},
        {"76 UTF-8 characters of two bytes", Repeat("\xC3\xA9", 76) + "\n", true, OneScreen::Fits},
        {"77 UTF-8 characters", Repeat("\xC3\xA9", 77) + "\n", true, OneScreen::TooLarge},
        // Not UTF-8 (a Latin-1 byte further on): each byte is a character.
        {"40 two-byte characters in a file shown byte by byte", Repeat("\xC3\xA9", 40) + "\n\xE9\n",
         true, OneScreen::TooLarge},
        {"76 Latin-1 bytes", Repeat("\xE9", 76) + "\n", true, OneScreen::Fits},
        {"a byte-order mark and 76 characters", "\xEF\xBB\xBF" + wide + "\n", true,
         OneScreen::Fits},
        {"76 characters in colour sequences", "\x1b[1;31m" + wide + "\x1b[0m\n", true,
         OneScreen::Fits},
        {"76 characters in overstrike bold", Repeat("b\bb", 76) + "\n", true, OneScreen::Fits},
        {"77 characters in colour", "\x1b[32m" + wide + "\x1b[0mw\n", true, OneScreen::TooLarge},
        {"more bytes than are looked at, in 18 lines",
         Lines(17) + Repeat("\x1b[0m", 17000) + "end\n", true, OneScreen::TooLarge},
    };
    // The description is printed on failure, as the texts themselves are long or unprintable.
    for (const Case& c : cases)
        EXPECT_EQ(JudgeOneScreen(c.text, c.complete), c.judged) << c.what;
}

TEST(OneScreen, AStreamIsDecidedOnceItHasEndedOrNoLongerFits) {
    // TooLarge can be told early, because arriving text never removes a line, but Fits has to wait
    // for the end. The two limits differ: one byte of a 19th line decides at once, while an
    // overlong line decides only when its end has come. A CR at the very end may be half of a CR
    // LF, and it must not count as beginning a 19th line.
    const Case cases[] = {
        {"nothing yet", "", false, OneScreen::Undecided},
        {"18 lines so far", Lines(18), false, OneScreen::Undecided},
        {"a 19th line begun", Lines(18) + "x", false, OneScreen::TooLarge},
        {"a line of 77 characters so far", Lines(2) + std::string(77, 'w') + "\n", false,
         OneScreen::TooLarge},
        // A line still arriving may yet end: a sequence cut in two is no text.
        {"a line still arriving, a sequence cut in two", Lines(2) + std::string(70, 'w') + "\x1b[3",
         false, OneScreen::Undecided},
        {"a line of 200 characters still arriving", Lines(2) + std::string(200, 'w'), false,
         OneScreen::Undecided},
        {"a CR whose LF has not come yet", Lines(17) + "x\r", false, OneScreen::Undecided},
        {"the same once it has ended", Lines(17) + "x\r", true, OneScreen::Fits},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeOneScreen(c.text, c.complete), c.judged) << c.what;
}

}  // namespace
}  // namespace orvante::testing
