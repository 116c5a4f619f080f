// A pager's keys on the real binary in tmux: started on a file, the letters
// pager users type move the viewer, also after Escape and "View File On
// Screen" again, and q or ZZ leave the program at once with exit code 0 and
// the terminal given back to the shell.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "headless/host_temp_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

// Text row r of the viewer's window on 80 x 25 (rows 4 to 21, columns 3 to 78).
std::string WindowRow(const PaneCapture& c, int r) {
    std::string row = c.Text(3 + r, 3, 76);
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

// "Line 1" to "Line n", Unix line ends.
std::string NumberedLines(int n) {
    std::string text;
    for (int k = 1; k <= n; ++k)
        text += "Line " + std::to_string(k) + "\n";
    return text;
}

bool TopLineIs(TmuxSession& session, const std::string& line, std::optional<PaneCapture>& shown) {
    return session.WaitFor([&](const PaneCapture& c) { return WindowRow(c, 1) == line; }, 10s,
                           &shown);
}

TEST(PagerKeysE2e, LettersMoveTheViewerAndQLeavesAtOnce) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder folder;
    folder.Write("notes.txt", NumberedLines(60));
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.arguments = {"notes.txt"};
    options.workingDirectory = folder.Root();
    options.afterExit = "PROMPT";
    TmuxSession session(options);

    std::optional<PaneCapture> shown;
    ASSERT_TRUE(TopLineIs(session, "Line 1", shown)) << shown->Picture();
    session.SendKeys({"Space"});
    ASSERT_TRUE(TopLineIs(session, "Line 19", shown)) << shown->Picture();
    session.SendKeys({"2", "5", "g"});
    ASSERT_TRUE(TopLineIs(session, "Line 25", shown)) << shown->Picture();

    // The menu, and the file viewed again from it: the letters still work.
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 5s)) << session.Capture().Picture();
    session.SendKeys({"Down", "Enter"});
    ASSERT_TRUE(TopLineIs(session, "Line 1", shown)) << shown->Picture();
    session.SendKeys({"j"});
    ASSERT_TRUE(TopLineIs(session, "Line 2", shown)) << shown->Picture();

    session.SendKeys({"q"});
    EXPECT_EQ(session.WaitForExit(5s), 0);
    // No exit screen: the shell's screen comes back at once.
    ASSERT_TRUE(session.WaitForText("PROMPT", 5s)) << session.Capture().Picture();
    const PaneCapture last = session.Capture();
    EXPECT_FALSE(last.Contains("ORVANTE(c)")) << last.Picture();
    EXPECT_FALSE(last.Contains("Fairhaven")) << last.Picture();
}

TEST(PagerKeysE2e, QWithoutTheAlternateScreenLeavesTheViewerAndThePromptBelowIt) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder folder;
    folder.Write("notes.txt", NumberedLines(60));
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.arguments = {"-X", "notes.txt"};
    options.workingDirectory = folder.Root();
    options.afterExit = "PROMPT";
    TmuxSession session(options);

    std::optional<PaneCapture> shown;
    ASSERT_TRUE(TopLineIs(session, "Line 1", shown)) << shown->Picture();
    session.SendKeys({"Z", "Z"});
    EXPECT_EQ(session.WaitForExit(5s), 0);
    ASSERT_TRUE(session.WaitForText("PROMPT", 5s)) << session.Capture().Picture();
    const PaneCapture last = session.Capture();
    // No exit screen, which would have cleared the screen: the viewer is
    // the last screen, and the prompt follows on its last row, not over it.
    EXPECT_EQ(WindowRow(last, 1), "Line 1") << last.Picture();
    EXPECT_EQ(last.Text(25, 1, 6), "PROMPT") << last.Picture();
}

TEST(PagerKeysE2e, SeveralFilesAStreamAmongThem) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder folder;
    folder.Write("notes.txt", NumberedLines(60));
    SessionOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", "printf 'from the pipe\\n' | \"$0\" notes.txt - ", ORVANTE_BINARY};
    options.workingDirectory = folder.Root();
    TmuxSession session(options);

    std::optional<PaneCapture> shown;
    ASSERT_TRUE(TopLineIs(session, "Line 1", shown)) << shown->Picture();
    session.SendKeys({"d", ":", "n"});
    ASSERT_TRUE(TopLineIs(session, "from the pipe", shown)) << shown->Picture();
    EXPECT_TRUE(shown->Contains("[ <STDIN> ]")) << shown->Picture();
    EXPECT_TRUE(shown->Contains("[ file 2 of 2 ]")) << shown->Picture();
    session.SendKeys({":", "p"});
    ASSERT_TRUE(TopLineIs(session, "Line 10", shown)) << shown->Picture();
    session.SendKeys({"q"});
    EXPECT_EQ(session.WaitForExit(5s), 0);
}

TEST(PagerKeysE2e, AltWithTheArrowsScrollsHalfAWindowSideways) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder folder;
    std::string wide;
    for (int k = 0; k < 120; ++k)
        wide += static_cast<char>('a' + k % 26);
    folder.Write("wide.txt", wide + "\n");
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.arguments = {"wide.txt"};
    options.workingDirectory = folder.Root();
    TmuxSession session(options);

    std::optional<PaneCapture> shown;
    ASSERT_TRUE(TopLineIs(session, wide.substr(0, 76), shown)) << shown->Picture();
    // As xterm and tmux send them: ESC [ 1 ; 3 C and D; then ESC ) as less does.
    session.SendKeys({"M-Right"});
    ASSERT_TRUE(TopLineIs(session, wide.substr(38, 76), shown)) << shown->Picture();
    session.SendBytes("\x1b)");
    ASSERT_TRUE(TopLineIs(session, wide.substr(76), shown)) << shown->Picture();
    session.SendKeys({"M-Left"});
    ASSERT_TRUE(TopLineIs(session, wide.substr(38, 76), shown)) << shown->Picture();
    session.SendKeys({"q"});
    EXPECT_EQ(session.WaitForExit(5s), 0);
}

TEST(SeveralFilesE2e, AreCopiedInTurnToAStandardOutputThatIsNoTerminal) {
    HostTempFolder folder;
    folder.Write("a.txt", "first\n");
    folder.Write("b.txt", "third\n");
    folder.Write("piped", "second\n");
    const ProcessResult copied = RunProcess(
        {ORVANTE_BINARY, folder.Path("a.txt"), "-", folder.Path("b.txt")}, folder.Path("piped"));
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(copied.out, "first\nsecond\nthird\n");
    // Every name is looked at first: one that is not there copies nothing.
    const ProcessResult refused =
        RunProcess({ORVANTE_BINARY, folder.Path("a.txt"), folder.Path("gone.txt")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "orvante: " + folder.Path("gone.txt") + ": No such file or directory\n");
}

}  // namespace
}  // namespace orvante::e2e
