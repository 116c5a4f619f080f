// The real program started on a file in tmux fills the terminal: 116
// columns and 33 rows of text on 120 x 40, laid out again when the terminal
// is resized (asking for more room below 80 x 24), and the 80 x 25 menu,
// centred, after Escape. --classic keeps the 80 x 25 screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "headless/host_temp_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kMenuTitle = "\u2551       ORVANTE(c) MENU       \u2551";

// Line n of the file: its number, then digits up to 300 characters.
std::string LongLine(int n) {
    std::string line = "Line " + std::to_string(n) + " ";
    while (line.size() < 300)
        line += static_cast<char>('0' + line.size() % 10);
    return line;
}

// The window's text on a W x H terminal: rows 4 to H - 4, columns 3 to W - 2,
// from line top on.
bool TextFrom(const PaneCapture& c, int top) {
    const int width = c.Columns() - 4, height = c.Rows() - 7;
    for (int row = 1; row <= height; ++row) {
        if (c.Text(3 + row, 3, width) != LongLine(top + row - 1).substr(0, width)) return false;
    }
    // The frame's corners and the arrows of the scroll bars round it.
    return c.Text(3, 2, 1) == "\u2554" && c.Text(3, c.Columns() - 1, 1) == "\u2557" &&
           c.Text(c.Rows() - 3, 2, 1) == "\u255A" &&
           c.Text(c.Rows() - 3, c.Columns() - 1, 1) == "\u255D" &&
           c.Text(4, c.Columns() - 1, 1) == "\u2191" &&
           c.Text(c.Rows() - 4, c.Columns() - 1, 1) == "\u2193";
}

class WholeTerminalE2e : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        std::string text;
        for (int n = 1; n <= 200; ++n)
            text += LongLine(n) + "\n";
        folder_.Write("long.txt", text);
    }
    SessionOptions Options(std::vector<std::string> arguments) const {
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.arguments = std::move(arguments);
        options.workingDirectory = folder_.Root();
        options.columns = 120;
        options.rows = 40;
        return options;
    }
    HostTempFolder folder_;
};

TEST_F(WholeTerminalE2e, AStartOnAFileFillsTheTerminalFollowsItAndEscapeShowsTheMenu) {
    TmuxSession session(Options({"long.txt"}));
    std::optional<PaneCapture> seen;
    auto waitFor = [&](int top) {
        return session.WaitFor([&](const PaneCapture& c) { return TextFrom(c, top); }, 5s, &seen);
    };
    ASSERT_TRUE(waitFor(1)) << (seen ? seen->Picture() : "");
    EXPECT_EQ(seen->Text(1, 4, 12), "{Esc = Exit}");
    session.SendKeys({"PgDn"});
    ASSERT_TRUE(waitFor(34)) << seen->Picture();

    session.Resize(100, 30);
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) { return c.Columns() == 100 && TextFrom(c, 34); }, 5s, &seen))
        << seen->Picture();
    // Smaller than 80 x 24: the request to enlarge it, as without FILE.
    session.Resize(70, 20);
    EXPECT_TRUE(session.WaitForText("Please make the terminal", 5s));
    session.Resize(120, 40);
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) { return c.Columns() == 120 && TextFrom(c, 34); }, 5s, &seen))
        << seen->Picture();

    // Escape: the 80 x 25 menu, centred on the terminal (rows 8 to 32,
    // columns 21 to 100).
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) { return c.Text(5 + 7, 22 + 20, 31) == kMenuTitle; }, 5s, &seen))
        << seen->Picture();
    EXPECT_EQ(seen->Text(4, 1, 120), std::string(120, ' ')) << "nothing above the screen";

    session.SendKeys({"Down", "Down", "Down", "Enter"});
    session.SendKeys({"x"});  // past the exit screen's pause
    EXPECT_EQ(session.WaitForExit(10s), 0);
}

TEST_F(WholeTerminalE2e, ClassicKeepsTheEightyByTwentyFiveScreen) {
    TmuxSession session(Options({"--classic", "long.txt"}));
    std::optional<PaneCapture> seen;
    // The 76 x 18 window of the 80 x 25 screen, centred: its first text row
    // on terminal row 4 + 7, from column 3 + 20.
    // The first page may reach the pane in more than one write: wait for its
    // last row and the bottom border too.
    const auto wholeWindow = [&](const PaneCapture& c) {
        return c.Text(11, 23, 76) == LongLine(1).substr(0, 76) &&
               c.Text(28, 23, 76) == LongLine(18).substr(0, 76) && c.Text(29, 22, 1) == "\u255A";
    };
    ASSERT_TRUE(session.WaitFor(wholeWindow, 5s, &seen)) << (seen ? seen->Picture() : "");
    EXPECT_EQ(seen->Text(11, 99, 1), "\u2191");
}

}  // namespace
}  // namespace orvante::e2e
