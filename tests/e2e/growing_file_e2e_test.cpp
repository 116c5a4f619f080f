// A log that grows while the real program shows it in tmux: End reaches the
// lines written after the file was opened.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "headless/host_temp_folder.h"
#include "menu_steps.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

std::string LogLines(int from, int to) {
    std::string s;
    for (int k = from; k <= to; ++k)
        s += "Log line " + std::to_string(k) + "\r\n";
    return s;
}

// Text row r of the viewer's window (rows 4 to 21, columns 3 to 78).
std::string WindowRow(const PaneCapture& c, int r) {
    std::string row = c.Text(3 + r, 3, 76);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

TEST(GrowingFileE2e, EndShowsTheLinesWrittenWhileTheFileIsViewed) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder folder;
    folder.Write("APP.LOG", LogLines(1, 30));
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.workingDirectory = folder.Path();
    TmuxSession session(options);
    FromSplashToMenu(session);

    // "Select File Name" in the current directory, the one file, then "View
    // File On Screen".
    SelectTheOnlyFile(session);
    session.SendKeys({"Down", "Enter"});
    std::optional<PaneCapture> shown;
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) {
            return WindowRow(c, 1) == "Log line 1" && WindowRow(c, 18) == "Log line 18";
        },
        5s, &shown))
        << (shown ? shown->Picture() : "");

    // End once: the whole file is indexed and its end shown.
    session.SendKeys({"End"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) { return WindowRow(c, 18) == "Log line 30"; }, 5s, &shown))
        << shown->Picture();

    {
        std::ofstream log(folder.Root() / "APP.LOG", std::ios::binary | std::ios::app);
        log << LogLines(31, 130);
    }
    session.SendKeys({"End"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) {
            return WindowRow(c, 18) == "Log line 130" && WindowRow(c, 1) == "Log line 113";
        },
        5s, &shown))
        << shown->Picture();
    // The vertical thumb stands on the track's last cell: 113 x 16 \ 131.
    EXPECT_EQ(shown->At(5 + 13, 79).text, "\u2666") << shown->Picture();

    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 5s));
    session.SendKeys({"Home", "Down", "Down", "Down", "Enter"});  // "Exit To DOS"
    EXPECT_EQ(session.WaitForExit(15s), 0);
}

}  // namespace
}  // namespace orvante::e2e
