// The real program in tmux on terminals of other sizes: centred on a larger
// one, cell for cell, with the mouse finding the menu's items where they are
// shown; a resize centres it again; keys typed while the terminal is too
// small to show the screen do nothing once it shows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "headless/host_temp_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kYellow = 11;  // the bright form of brown
const std::string kTitle = "\u2551       ORVANTE(c) MENU       \u2551";
const std::string kLastItem = "     ORVANTE User Manual     ";

// The menu shown with the screen's first cell at terminal row top + 1 and
// column left + 1, its bar on the item.
bool MenuAt(const PaneCapture& c, int top, int left, int bar) {
    if (c.Text(5 + top, 22 + left, 31) != kTitle || c.Text(11 + top, 23 + left, 29) != kLastItem)
        return false;
    for (int i = 1; i <= 5; ++i) {
        const PaneCell& cell = c.At(6 + i + top, 50 + left);
        const bool onBar = cell.foreground == PaneColor::Index(kYellow) &&
                           cell.background == PaneColor::Index(ansi::Black);
        if (onBar != (i == bar)) return false;
    }
    return true;
}

bool SameCell(const PaneCell& a, const PaneCell& b) {
    return a.text == b.text && a.foreground == b.foreground && a.background == b.background &&
           a.blink == b.blink && a.reverse == b.reverse;
}

// Every terminal cell off the screen at rows 8 to 32, columns 21 to 100 is
// blank in the terminal's own colours.
int CellsAroundNotBlank(const PaneCapture& c) {
    int count = 0;
    for (int row = 1; row <= c.Rows(); ++row) {
        for (int column = 1; column <= c.Columns(); ++column) {
            if (row >= 8 && row <= 32 && column >= 21 && column <= 100) continue;
            const PaneCell& cell = c.At(row, column);
            count += cell.text != " " || cell.foreground != PaneColor{} ||
                     cell.background != PaneColor{};
        }
    }
    return count;
}

class TerminalSizes : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    }
    SessionOptions Options(int columns, int rows) const {
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.workingDirectory = folder_.Root();
        options.columns = columns;
        options.rows = rows;
        return options;
    }
    // Past the splash to the menu shown at (top, left).
    static PaneCapture ToTheMenu(TmuxSession& session, int top, int left) {
        std::optional<PaneCapture> seen;
        EXPECT_TRUE(session.WaitForText("Please Wait", 5s));
        session.SendKeys({"x"});
        EXPECT_TRUE(session.WaitFor([&](const PaneCapture& c) { return MenuAt(c, top, left, 1); },
                                    5s, &seen))
            << (seen ? seen->Picture() : "");
        return *seen;
    }

    HostTempFolder folder_;
};

TEST_F(TerminalSizes, OnALargerTerminalTheMenuIsCentredAndTheMouseFindsItsItems) {
    TmuxSession normal(Options(80, 25));
    const PaneCapture plain = ToTheMenu(normal, 0, 0);
    TmuxSession large(Options(120, 40));
    const PaneCapture centred = ToTheMenu(large, 7, 20);

    // Rows 8 to 32, columns 21 to 100 hold the screen, cell for cell.
    int differences = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (!SameCell(centred.At(row + 7, column + 20), plain.At(row, column)) &&
                ++differences <= 10) {
                ADD_FAILURE() << "row " << row << ", column " << column << ": '"
                              << centred.At(row + 7, column + 20).text << "', not '"
                              << plain.At(row, column).text << "'";
            }
        }
    }
    EXPECT_EQ(differences, 0) << centred.Picture();
    EXPECT_EQ(CellsAroundNotBlank(centred), 0) << centred.Picture();

    // A click on "Send File To Printer" where it is shown moves the bar
    // there (well past the double-click time from the menu's start).
    std::this_thread::sleep_for(700ms);
    large.MouseDown(16, 50);
    large.MouseUp(16, 50);
    std::optional<PaneCapture> seen;
    ASSERT_TRUE(large.WaitFor([](const PaneCapture& c) { return MenuAt(c, 7, 20, 3); }, 3s, &seen))
        << seen->Picture();

    // Resized to 80 x 25 the screen fills the terminal; back at 120 x 40 it
    // is centred again.
    large.Resize(80, 25);
    ASSERT_TRUE(large.WaitFor([](const PaneCapture& c) { return MenuAt(c, 0, 0, 3); }, 3s, &seen))
        << seen->Picture();
    large.Resize(120, 40);
    ASSERT_TRUE(large.WaitFor(
        [](const PaneCapture& c) { return MenuAt(c, 7, 20, 3) && CellsAroundNotBlank(c) == 0; }, 3s,
        &seen))
        << seen->Picture();
}

TEST_F(TerminalSizes, KeysTypedWhileTheTerminalIsTooSmallDoNothingOnceItGrows) {
    TmuxSession session(Options(80, 25));
    ToTheMenu(session, 0, 0);
    session.Resize(70, 20);
    ASSERT_TRUE(session.WaitForText("at least 80 x 25", 3s)) << session.Capture().Picture();
    // Typed blind: the bar down and the entry run, were they kept.
    session.SendKeys({"Down", "Enter"});
    std::this_thread::sleep_for(300ms);

    session.Resize(80, 25);
    std::optional<PaneCapture> seen;
    ASSERT_TRUE(session.WaitFor([](const PaneCapture& c) { return MenuAt(c, 0, 0, 1); }, 3s, &seen))
        << seen->Picture();
    std::this_thread::sleep_for(500ms);
    const PaneCapture after = session.Capture();
    EXPECT_TRUE(MenuAt(after, 0, 0, 1)) << after.Picture();

    // Keys typed now act.
    session.SendKeys({"Down"});
    ASSERT_TRUE(session.WaitFor([](const PaneCapture& c) { return MenuAt(c, 0, 0, 2); }, 3s, &seen))
        << seen->Picture();
}

}  // namespace
}  // namespace orvante::e2e
