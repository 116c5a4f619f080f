// The real program in tmux: the splash screen, the way to the exit screen,
// the blue screen at the end and the terminal given back.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

// A cell's text holds the UTF-8 bytes of one character, so these are strings and not single chars;
// each is three bytes long.
const std::string kShade = "\u2591";
const std::string kStar = "\u263C";
const std::string kDouble = "\u2550";

PaneColor Ix(uint32_t i) {
    return PaneColor::Index(i);
}

class StartAndExit : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    }
    // The text in afterExit is printed by the session's shell once the program has ended, which
    // marks where the program left the cursor and in which colours. An empty colorterm leaves
    // COLORTERM unset in the pane.
    static SessionOptions Options(std::string term, std::string colorterm = {}) {
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.term = std::move(term);
        options.colorterm = std::move(colorterm);
        options.afterExit = "PROMPT";
        return options;
    }
};

bool SplashShown(const PaneCapture& c) {
    return c.Text(22, 32, 16) == " Please Wait... ";
}
bool MenuShown(const PaneCapture& c) {
    return c.Contains("ORVANTE(c) MENU");
}

// The splash as it must look, whatever the terminal's mouse.
void ExpectSplash(const PaneCapture& c) {
    // The trace adds the whole screen to each failure below, since a single wrong cell says little
    // by itself.
    SCOPED_TRACE(c.Picture());
    // The backdrop: shade in black on blue on rows 1 to 23 outside the box
    // and the stars, row 24 blank blue, row 25 black.
    for (auto [row, column] : {std::pair{1, 1}, {1, 80}, {5, 40}, {23, 1}, {23, 80}, {17, 25}}) {
        EXPECT_EQ(c.At(row, column).text, kShade) << row << "," << column;
        EXPECT_EQ(c.At(row, column).foreground, Ix(ansi::Black));
        EXPECT_EQ(c.At(row, column).background, Ix(ansi::Blue));
    }
    EXPECT_EQ(c.Text(24), std::string(80, ' '));
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(c.At(24, column).background, Ix(ansi::Blue)) << "row 24, column " << column;
        EXPECT_EQ(c.At(25, column).background, Ix(ansi::Black)) << "row 25, column " << column;
    }

    // The seventeen stars, red on black, and no other.
    const std::array<std::pair<int, std::vector<int>>, 4> stars = {{{4, {7, 20, 33, 46, 59, 72}},
                                                                    {9, {13, 66}},
                                                                    {14, {7, 20, 59, 72}},
                                                                    {19, {13, 26, 39, 52, 65}}}};
    // The whole screen is counted first, 6 + 2 + 4 + 5 = 17, so a stray star fails here even
    // though the loop after it looks only at the expected places.
    int count = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column)
            count += c.At(row, column).text == kStar;
    }
    EXPECT_EQ(count, 17);
    for (const auto& [row, columns] : stars) {
        for (int column : columns) {
            EXPECT_EQ(c.At(row, column).text, kStar) << row << "," << column;
            EXPECT_EQ(c.At(row, column).foreground, Ix(ansi::Red));
            EXPECT_EQ(c.At(row, column).background, Ix(ansi::Black));
        }
    }

    // The box: rows 6 to 15, columns 25 to 54, black on cyan, its texts.
    EXPECT_EQ(
        c.Text(6, 25, 30), "\u2554" + [] {
            // Twenty-eight double lines between two corners make the 30 cells of columns 25 to 54.
            // Text counts cells, not bytes, so the 30 cells come back as 90 bytes.
            std::string s;
            for (int i = 0; i < 28; ++i)
                s += kDouble;
            return s;
        }() + "\u2557");
    EXPECT_EQ(c.Text(7, 25, 30), "\u2551   ORVANTE(c) FILE VIEWER   \u2551");
    EXPECT_EQ(c.Text(10, 27, 24), "  The Text File Viewing ");
    EXPECT_EQ(c.Text(11, 27, 25), " And Printing Utility v.4");
    std::string line;
    for (int i = 0; i < 28; ++i)
        line += kDouble;
    EXPECT_EQ(c.Text(13, 26, 28), line);
    // Only the leading blank and the closing "(c)" of this row are compared; the words between
    // them are left open.
    const std::string credit = c.Text(14, 27, 25);
    EXPECT_EQ(credit.front(), ' ');
    EXPECT_EQ(credit.substr(credit.size() - 3), "(c)");
    EXPECT_EQ(c.Text(15, 25, 1), "\u255A");
    EXPECT_EQ(c.Text(15, 54, 1), "\u255D");
    // The first pair is spelled out to give the list its element type; the braced ones after it
    // convert to that type.
    for (auto [row, column] : {std::pair{6, 25}, {7, 26}, {10, 30}, {14, 27}, {15, 54}}) {
        EXPECT_EQ(c.At(row, column).foreground, Ix(ansi::Black)) << row << "," << column;
        EXPECT_EQ(c.At(row, column).background, Ix(ansi::Cyan)) << row << "," << column;
    }
    // Its shadow: black on black in column 55 and row 16.
    for (auto [row, column] : {std::pair{7, 55}, {15, 55}, {16, 26}, {16, 55}}) {
        EXPECT_EQ(c.At(row, column).foreground, Ix(ansi::Black)) << row << "," << column;
        EXPECT_EQ(c.At(row, column).background, Ix(ansi::Black)) << row << "," << column;
    }
    // The shadow's bottom row starts at column 26, one to the right of the box's left edge, so
    // column 25 still has the backdrop's blue.
    EXPECT_EQ(c.At(16, 25).background, Ix(ansi::Blue)) << "the shadow is shifted one cell";

    // " Please Wait... " in light cyan on blue.
    for (int column = 32; column < 48; ++column) {
        EXPECT_EQ(c.At(22, column).foreground, Ix(ansi::BrightCyan));
        EXPECT_EQ(c.At(22, column).background, Ix(ansi::Blue));
    }
}

TEST_F(StartAndExit, SplashKeyMenuExitScreenBlueScreenAndTheTerminalBack) {
    TmuxSession session(Options("xterm-256color"));
    std::optional<PaneCapture> seen;
    // WaitFor captures at least once and stores each capture before it can give up, so seen has a
    // value here even when the wait fails.
    ASSERT_TRUE(session.WaitFor(SplashShown, 3s, &seen)) << seen->Picture();
    ExpectSplash(*seen);
    EXPECT_EQ(session.Format("#{mouse_any_flag} #{mouse_sgr_flag} #{alternate_on}"), "1 1 0")
        << "any-motion SGR mouse tracking, on the normal screen";

    // A key ends the pause at once and is thrown away: the menu comes, well
    // before the four seconds are up, and the key does not run its entry.
    session.SendKeys({"x"});
    ASSERT_TRUE(session.WaitFor(MenuShown, 2s, &seen)) << seen->Picture();
    // A key that had leaked through to the menu needs a moment to show its effect. Without this
    // pause the check below could pass merely by being too early.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(session.WaitFor(MenuShown, 1s, &seen));
    EXPECT_FALSE(seen->Contains("SPECIFICATION")) << seen->Picture();

    // "Exit To DOS" is the fourth entry.
    session.SendKeys({"Down", "Down", "Down", "Enter"});
    // The blue band on row 9 alone would also match the all-blue last screen; the black top left
    // corner tells the two apart.
    auto exitScreen = [](const PaneCapture& c) {
        for (int column = 2; column <= 76; ++column) {
            if (c.At(9, column).background != Ix(ansi::Blue)) return false;
        }
        return c.At(1, 1).background == Ix(ansi::Black);
    };
    ASSERT_TRUE(session.WaitFor(exitScreen, 3s, &seen)) << seen->Picture();
    {
        const PaneCapture& c = *seen;
        SCOPED_TRACE(c.Picture());
        // The band is 75 cells wide: two blanks, 71 cells of text from column 4 to 74, and two
        // blanks up to column 76.
        EXPECT_EQ(c.Text(9, 2, 2), "  ");
        EXPECT_EQ(c.Text(9, 75, 2), "  ");
        EXPECT_NE(c.Text(9, 4, 71).find("555"), std::string::npos) << "the maker's telephone";
        for (int column = 2; column <= 76; ++column) {
            EXPECT_EQ(c.At(9, column).foreground, Ix(ansi::BrightWhite)) << column;
        }
        EXPECT_EQ(c.At(9, 1).background, Ix(ansi::Black));
        EXPECT_EQ(c.At(9, 77).background, Ix(ansi::Black));
        EXPECT_EQ(c.Text(8), std::string(80, ' '));
        EXPECT_EQ(c.At(20, 40).background, Ix(ansi::Black));
    }

    // After its four seconds the whole screen turns blue and the program
    // ends with 0.
    ASSERT_EQ(session.WaitForExit(8s), 0);
    const PaneCapture end = session.Capture();
    SCOPED_TRACE(end.Picture());
    // The shell's prompt comes where the BIOS cursor was, row 1, column 1,
    // in the terminal's own colours.
    EXPECT_EQ(end.Text(1, 1, 6), "PROMPT");
    // A default PaneColor means that no colour is in force, which differs from index 0, black.
    EXPECT_EQ(end.At(1, 1).background, PaneColor{});
    EXPECT_EQ(end.At(1, 1).foreground, PaneColor{});
    EXPECT_FALSE(end.At(1, 1).blink);
    int notBlue = 0;
    for (int row = 1; row <= 25; ++row) {
        // Row 1 starts at column 7 because the six letters of PROMPT take the first six cells.
        for (int column = row == 1 ? 7 : 1; column <= 80; ++column) {
            notBlue +=
                end.At(row, column).background != Ix(ansi::Blue) || end.At(row, column).text != " ";
        }
    }
    EXPECT_EQ(notBlue, 0) << "the last screen stays: all blue";
    // Mouse modes and the alternate screen must be off, and the cursor and line wrap on. The
    // cursor position counts from 0, so "6 0" is the cell just after PROMPT on the first row.
    EXPECT_EQ(session.Format(
                  "#{mouse_any_flag} #{mouse_sgr_flag} #{mouse_button_flag} #{mouse_standard_flag} "
                  "#{alternate_on} #{cursor_flag} #{wrap_flag} #{cursor_x} #{cursor_y}"),
              "0 0 0 0 0 1 1 6 0");
}

TEST_F(StartAndExit, WithoutAMouseTheSplashIsTheSameAndNoMouseIsTracked) {
    // The terminal type is what makes the difference here: under this TERM the program must leave
    // mouse tracking off, while the picture has to pass the same checks as with a mouse.
    TmuxSession session(Options("linux"));
    std::optional<PaneCapture> seen;
    ASSERT_TRUE(session.WaitFor(SplashShown, 3s, &seen)) << seen->Picture();
    ExpectSplash(*seen);
    EXPECT_FALSE(seen->Contains("Mouse not present")) << "scrolled away by the backdrop";
    EXPECT_EQ(session.Format("#{mouse_any_flag} #{mouse_sgr_flag} #{mouse_button_flag}"), "0 0 0");
}

TEST_F(StartAndExit, TrueColourTerminalsGetTheVgaPalette) {
    TmuxSession session(Options("xterm-256color", "truecolor"));
    std::optional<PaneCapture> seen;
    ASSERT_TRUE(session.WaitFor(SplashShown, 3s, &seen)) << seen->Picture();
    // These cells are also checked by palette index in ExpectSplash: the waiting text, a star and
    // the box. Here the same colours must arrive as 24-bit values.
    EXPECT_EQ(seen->At(22, 33).foreground, PaneColor::Rgb(0x55FFFF));
    EXPECT_EQ(seen->At(22, 33).background, PaneColor::Rgb(0x0000AA));
    EXPECT_EQ(seen->At(4, 7).foreground, PaneColor::Rgb(0xAA0000));
    EXPECT_EQ(seen->At(7, 30).background, PaneColor::Rgb(0x00AAAA));
}

TEST_F(StartAndExit, ASmallTerminalAsksForRoomAndAResizeRedraws) {
    SessionOptions options = Options("xterm-256color");
    // Both sizes are below the needed 80 x 25. The session remembers them for parsing captures
    // until Resize replaces them.
    options.columns = 70;
    options.rows = 20;
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitForText("at least 80 x 25", 3s)) << session.Capture().Picture();
    session.Resize(80, 25);
    std::optional<PaneCapture> seen;
    // Either screen is accepted, so the test depends on the redraw and not on whether the splash's
    // pause is already over.
    ASSERT_TRUE(session.WaitFor([](const PaneCapture& c) { return SplashShown(c) || MenuShown(c); },
                                5s, &seen))
        << seen->Picture();
    EXPECT_FALSE(seen->Contains("at least 80 x 25"));
}

}  // namespace
}  // namespace orvante::e2e
