// The real program in tmux: input made where the program is not reading it
// (a paste during the splash, clicks in the viewer) does nothing later at the
// menu, the mouse cursor waits for the pointer, and the wheel scrolls the
// viewer and moves the menu's bar and the file list's highlight.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "manual_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kYellow = 11;  // the bright form of brown

// Wheel notches in xterm's SGR form at a cell (row and column from 1).
std::string WheelUp(int row, int column) {
    return "\x1b[<64;" + std::to_string(column) + ";" + std::to_string(row) + "M";
}
std::string WheelDown(int row, int column) {
    return "\x1b[<65;" + std::to_string(column) + ";" + std::to_string(row) + "M";
}

class MouseAndTypeahead : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        folder_.emplace();
        folder_->Write("ALPHA.TXT", "alpha\r\n");
        folder_->Write("BETA.TXT", "beta\r\n");
        manual_ = folder_->Lines();
        ASSERT_GT(manual_.size(), 40u);
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.workingDirectory = folder_->Root();
        session_.emplace(options);
        ASSERT_TRUE(session_->WaitForText("Please Wait", 10s));
    }

    TmuxSession& Session() { return *session_; }

    // The menu's item rows 7 to 11, read away from where the tests click: the
    // item in the bar's yellow on black, or 0 when no menu shows.
    static int BarItem(const PaneCapture& c) {
        if (!c.Contains("ORVANTE(c) MENU")) return 0;
        int bar = 0;
        for (int item = 1; item <= 5; ++item) {
            const PaneCell& cell = c.At(6 + item, 50);
            if (cell.foreground == PaneColor::Index(kYellow) &&
                cell.background == PaneColor::Index(ansi::Black)) {
                if (bar != 0) return 0;
                bar = item;
            }
        }
        return bar;
    }
    bool WaitForBar(int item, std::optional<PaneCapture>* seen) {
        return Session().WaitFor([item](const PaneCapture& c) { return BarItem(c) == item; }, 5s,
                                 seen);
    }
    void ToTheMenu() {
        Session().SendKeys({"x"});
        std::optional<PaneCapture> seen;
        ASSERT_TRUE(WaitForBar(1, &seen)) << (seen ? seen->Picture() : "");
    }
    // The manual in the viewer, its first line on the window's top row.
    void ToTheManual() {
        ToTheMenu();
        Session().SendKeys({"End", "Enter"});
        std::optional<PaneCapture> seen;
        ASSERT_TRUE(Session().WaitFor(
            [&](const PaneCapture& c) { return WindowRow(c, 1) == Padded(manual_[0], 76); }, 5s,
            &seen))
            << (seen ? seen->Picture() : "");
    }
    // Text row r of the viewer's window (rows 4 to 21, columns 3 to 78).
    static std::string WindowRow(const PaneCapture& c, int r) { return c.Text(3 + r, 3, 76); }

    // After a while at the menu: still there, with the bar on item 1 and
    // nothing run.
    void ExpectTheMenuUntouched() {
        std::this_thread::sleep_for(1s);
        const PaneCapture c = Session().Capture();
        SCOPED_TRACE(c.Picture());
        EXPECT_EQ(BarItem(c), 1);
        EXPECT_FALSE(c.Contains("ORVANTE FILE LIST SPECIFICATION"));
        EXPECT_FALSE(Session().Exited());
    }

    std::optional<ManualFolder> folder_;
    std::vector<std::string> manual_;
    std::optional<TmuxSession> session_;
};

TEST_F(MouseAndTypeahead, APasteDuringTheSplashRunsNothingAtTheMenu) {
    // 40 characters in one piece, Enters and letters among them.
    std::string paste;
    for (int i = 0; i < 40; ++i)
        paste += i % 5 == 1 ? '\r' : static_cast<char>('a' + i % 26);
    Session().SendBytes(paste);
    std::optional<PaneCapture> seen;
    ASSERT_TRUE(WaitForBar(1, &seen)) << (seen ? seen->Picture() : "");
    ExpectTheMenuUntouched();
}

TEST_F(MouseAndTypeahead, ClicksInTheViewerDoNothingAtTheMenu) {
    ToTheManual();
    // A left click on the row of "Exit To DOS" and a right click, which at
    // the menu would run the highlighted entry.
    std::this_thread::sleep_for(300ms);
    Session().MouseDown(10, 30);
    Session().MouseUp(10, 30);
    Session().MouseDown(12, 60, 2);
    Session().MouseUp(12, 60, 2);
    std::this_thread::sleep_for(300ms);
    Session().SendKeys({"Escape"});
    std::optional<PaneCapture> seen;
    ASSERT_TRUE(WaitForBar(1, &seen)) << (seen ? seen->Picture() : "");
    ExpectTheMenuUntouched();
}

TEST_F(MouseAndTypeahead, TheMouseCursorWaitsForThePointerToBeReported) {
    ToTheMenu();
    PaneCapture c = Session().Capture();
    // Neither the top-left cell nor the centre (the menu box's shadow, black
    // on black) shows the inverted cell.
    EXPECT_EQ(c.At(1, 1).background, PaneColor::Index(ansi::Blue)) << c.Picture();
    EXPECT_EQ(c.At(13, 41).background, PaneColor::Index(ansi::Black)) << c.Picture();

    Session().MouseMove(14, 6);
    std::optional<PaneCapture> seen;
    // The shade, black on blue, inverted: white on brown.
    EXPECT_TRUE(Session().WaitFor(
        [](const PaneCapture& p) {
            return p.At(14, 6).background == PaneColor::Index(ansi::Brown);
        },
        3s, &seen))
        << seen->Picture();
    EXPECT_EQ(seen->At(1, 1).background, PaneColor::Index(ansi::Blue));
}

TEST_F(MouseAndTypeahead, TheWheelMovesTheMenuBar) {
    ToTheMenu();
    std::optional<PaneCapture> seen;
    Session().SendBytes(WheelDown(9, 30) + WheelDown(9, 30));
    ASSERT_TRUE(WaitForBar(3, &seen)) << seen->Picture();
    Session().SendBytes(WheelUp(9, 30));
    ASSERT_TRUE(WaitForBar(2, &seen)) << seen->Picture();
    // Button 8, the "back" button of some mice, is no click.
    Session().SendBytes("\x1b[<128;30;10M\x1b[<128;30;10m");
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(BarItem(Session().Capture()), 2);
}

TEST_F(MouseAndTypeahead, TheWheelScrollsTheViewer) {
    ToTheManual();
    std::optional<PaneCapture> seen;
    Session().SendBytes(WheelDown(10, 40) + WheelDown(10, 40) + WheelDown(10, 40));
    ASSERT_TRUE(Session().WaitFor(
        [&](const PaneCapture& c) { return WindowRow(c, 1) == Padded(manual_[3], 76); }, 5s, &seen))
        << seen->Picture();
    Session().SendBytes(WheelUp(10, 40));
    ASSERT_TRUE(Session().WaitFor(
        [&](const PaneCapture& c) { return WindowRow(c, 1) == Padded(manual_[2], 76); }, 5s, &seen))
        << seen->Picture();
}

TEST_F(MouseAndTypeahead, TheWheelMovesTheFileListsHighlight) {
    ToTheMenu();
    // "Select File Name", the offered directory, then the list of its files.
    Session().SendKeys({"Enter"});
    ASSERT_TRUE(Session().WaitForText("ORVANTE FILE LIST SPECIFICATION", 5s));
    Session().SendKeys({"Enter"});
    ASSERT_TRUE(Session().WaitForText("3 file(s) found", 5s)) << Session().Capture().Picture();
    std::optional<PaneCapture> seen;
    Session().SendBytes(WheelDown(11, 20));
    ASSERT_TRUE(Session().WaitFor(
        [](const PaneCapture& c) { return c.Text(19, 18, 12) == "BETA.TXT    "; }, 5s, &seen))
        << seen->Picture();
    Session().SendBytes(WheelUp(11, 20));
    ASSERT_TRUE(Session().WaitFor(
        [](const PaneCapture& c) { return c.Text(19, 18, 12) == "ALPHA.TXT   "; }, 5s, &seen))
        << seen->Picture();
}

}  // namespace
}  // namespace orvante::e2e
