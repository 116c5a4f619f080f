// The real program in tmux: the main menu after the splash, driven with the
// keyboard and the mouse, a command and back, and "Exit To DOS".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kYellow = 11;  // the bright form of brown

const char* const kItems[] = {"     Select File Name        ", "     View File On Screen     ",
                              "     Send File To Printer    ", "     Exit To DOS             ",
                              "     ORVANTE User Manual     "};

class MainMenuFlow : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        // A folder of its own, without a manual or any file to view.
        folder_ =
            std::filesystem::temp_directory_path() /
            ("orvante-menu-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    SessionOptions Options() const {
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.workingDirectory = folder_;
        return options;
    }

    // Past the splash (a key ends it at once) to the menu with its items.
    static PaneCapture ToTheMenu(TmuxSession& session) {
        std::optional<PaneCapture> seen;
        EXPECT_TRUE(session.WaitForText("Please Wait", 3s));
        session.SendKeys({"x"});
        EXPECT_TRUE(session.WaitFor(
            [](const PaneCapture& c) { return c.Text(11, 23, 29) == kItems[4]; }, 3s, &seen))
            << (seen ? seen->Picture() : "");
        return *seen;
    }

    static bool BarOn(const PaneCapture& c, int item) {
        for (int i = 1; i <= 5; ++i) {
            // Away from where the tests click: the mouse cursor shows as an
            // inverted cell.
            const PaneCell& cell = c.At(6 + i, 50);
            const bool bar = cell.foreground == PaneColor::Index(kYellow) &&
                             cell.background == PaneColor::Index(ansi::Black);
            if (bar != (i == item)) return false;
        }
        return true;
    }

    std::filesystem::path folder_;
};

void ExpectMenu(const PaneCapture& c, int bar) {
    SCOPED_TRACE(c.Picture());
    EXPECT_EQ(c.Text(5, 22, 31), "\u2551       ORVANTE(c) MENU       \u2551");
    for (int i = 0; i < 5; ++i) {
        const int row = 7 + i;
        EXPECT_EQ(c.Text(row, 22, 31), "\u2551" + std::string(kItems[i]) + "\u2551");
        const bool onBar = i + 1 == bar;
        for (int column = 23; column <= 51; ++column) {
            EXPECT_EQ(c.At(row, column).foreground,
                      PaneColor::Index(onBar ? kYellow : ansi::BrightWhite))
                << row << "," << column;
            EXPECT_EQ(c.At(row, column).background,
                      PaneColor::Index(onBar ? ansi::Black : ansi::Cyan))
                << row << "," << column;
        }
    }
    EXPECT_EQ(c.Text(20, 44, 29), "ORVANTE (c) Text File Utility");
    EXPECT_EQ(c.At(20, 44).foreground, PaneColor::Index(ansi::Blue));
    EXPECT_EQ(c.At(20, 44).background, PaneColor::Index(ansi::Cyan));
    EXPECT_EQ(c.At(2, 2).text, "\u2591");
    EXPECT_EQ(c.At(2, 2).background, PaneColor::Index(ansi::Blue));
}

TEST_F(MainMenuFlow, KeysAndTheMouseMoveTheBarAndExitToDosEndsWithZero) {
    TmuxSession session(Options());
    const PaneCapture menu = ToTheMenu(session);
    ExpectMenu(menu, 1);

    std::optional<PaneCapture> seen;
    session.SendKeys({"Down"});
    ASSERT_TRUE(session.WaitFor([](const PaneCapture& c) { return BarOn(c, 2); }, 2s, &seen))
        << seen->Picture();
    ExpectMenu(*seen, 2);
    session.SendKeys({"End"});
    ASSERT_TRUE(session.WaitFor([](const PaneCapture& c) { return BarOn(c, 5); }, 2s, &seen))
        << seen->Picture();

    // One click on "Exit To DOS" moves the bar there and runs nothing. The
    // menu takes the moment it was entered as a first click, so the click
    // comes well past the double-click time from then.
    std::this_thread::sleep_for(700ms);
    session.MouseDown(10, 30);
    session.MouseUp(10, 30);
    ASSERT_TRUE(session.WaitFor([](const PaneCapture& c) { return BarOn(c, 4); }, 2s, &seen))
        << seen->Picture();
    std::this_thread::sleep_for(700ms);  // past the double-click time
    ASSERT_TRUE(session.WaitFor([](const PaneCapture& c) { return BarOn(c, 4); }, 1s, &seen))
        << seen->Picture();
    EXPECT_FALSE(session.Exited());

    // A drag with the left button held takes the bar along.
    session.MouseDown(7, 40);
    session.SendBytes("\x1b[<32;40;8M");  // motion with the left button down
    session.SendBytes("\x1b[<32;40;9M");
    session.MouseUp(9, 40);
    ASSERT_TRUE(session.WaitFor([](const PaneCapture& c) { return BarOn(c, 3); }, 2s, &seen))
        << seen->Picture();
    std::this_thread::sleep_for(700ms);

    // A double click on "Exit To DOS" runs it: the exit screen, then the
    // blue screen and exit code 0.
    // The clicks are a few timer ticks apart, as a hand makes them: clicks
    // within one tick of each other cannot be told apart.
    for (int click = 0; click < 2; ++click) {
        session.MouseDown(10, 25);
        std::this_thread::sleep_for(70ms);
        session.MouseUp(10, 25);
        std::this_thread::sleep_for(70ms);
    }
    ASSERT_TRUE(session.WaitForText("555", 3s)) << session.Capture().Picture();
    EXPECT_EQ(session.WaitForExit(8s), 0);
}

TEST_F(MainMenuFlow, AfterACommandTheMenuScreenIsBackCellForCell) {
    TmuxSession session(Options());
    const PaneCapture before = ToTheMenu(session);
    ExpectMenu(before, 1);

    // "View File On Screen" with no file chosen: its own message screen,
    // which a key ends.
    session.SendKeys({"Down", "Enter"});
    std::optional<PaneCapture> seen;
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) { return c.Text(11, 23, 29) != kItems[4]; }, 3s, &seen))
        << seen->Picture();
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) { return c.Text(11, 23, 29) == kItems[4]; }, 3s, &seen))
        << seen->Picture();

    // The bar is back on item 1 and every cell is as it was.
    const PaneCapture& after = *seen;
    int differences = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const PaneCell& a = after.At(row, column);
            const PaneCell& b = before.At(row, column);
            const bool same = a.text == b.text && a.foreground == b.foreground &&
                              a.background == b.background && a.blink == b.blink &&
                              a.reverse == b.reverse;
            if (!same && ++differences <= 10)
                ADD_FAILURE() << "row " << row << " column " << column << ": '" << a.text
                              << "', was '" << b.text << "'";
        }
    }
    EXPECT_EQ(differences, 0) << after.Picture();

    session.SendKeys({"Up", "Up", "Down", "Down", "Down", "Enter"});
    EXPECT_EQ(session.WaitForExit(8s), 0);
}

}  // namespace
}  // namespace orvante::e2e
