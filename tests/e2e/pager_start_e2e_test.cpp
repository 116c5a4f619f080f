// A start on a file or a stream as a user meets it in tmux: the shell's
// screen given back as it was after q (as git's pager too), +G opening at
// the end, -F writing a short file in place of the viewer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "headless/host_temp_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kViewingTitle = "ORVANTE(c) VIEWING SCREEN";

class PagerStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    }

    // sh -c COMMAND in the folder, with $0 the program.
    std::unique_ptr<TmuxSession> Start(const std::string& command) {
        SessionOptions options;
        options.program = "/bin/sh";
        options.arguments = {"-c", command, ORVANTE_BINARY};
        options.workingDirectory = docs.Path();
        return std::make_unique<TmuxSession>(options);
    }

    HostTempFolder docs;
};

// The rows of the pane, blanks at their ends taken off.
std::string Row(const PaneCapture& c, int row) {
    std::string text = c.Text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST_F(PagerStart, AsGitsPagerQLeavesTheShellsScreenAsItWas) {
    if (RunProcess({"/bin/sh", "-c", "command -v git"}).status != 0)
        GTEST_SKIP() << "git is not installed";
    const std::string repo = docs.Path("repo");
    std::filesystem::create_directory(repo);
    const auto git = [&](std::vector<std::string> arguments) {
        std::vector<std::string> argv = {
            "git", "-C", repo, "-c", "user.name=Tester", "-c", "user.email=tester@example.invalid"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProcess(argv).status;
    };
    ASSERT_EQ(git({"init", "-q"}), 0);
    ASSERT_EQ(git({"commit", "-q", "--allow-empty", "-m", "A commit for the pager"}), 0);
    auto session = Start(
        "printf 'the shell was here\\nand here\\n'; ORVANTE= GIT_PAGER=\"$0\" git -C repo log");
    ASSERT_TRUE(session->WaitForText("A commit for the pager", 10s))
        << session->Capture().Picture();
    ASSERT_TRUE(session->WaitForText(kViewingTitle, 1s));
    EXPECT_EQ(session->Format("#{alternate_on}"), "1");
    session->SendKeys({"q"});
    EXPECT_EQ(session->WaitForExit(10s), 0);
    const PaneCapture after = session->Capture();
    EXPECT_EQ(Row(after, 1), "the shell was here") << after.Picture();
    EXPECT_EQ(Row(after, 2), "and here");
    EXPECT_FALSE(after.Contains(kViewingTitle)) << after.Picture();
    EXPECT_FALSE(after.Contains("A commit for the pager"));
    EXPECT_EQ(session->Format("#{alternate_on}"), "0");
    // Every mode given back, the cursor on the row after the shell's lines.
    EXPECT_EQ(session->Format("#{mouse_any_flag}#{cursor_flag}#{wrap_flag} #{cursor_y}"), "011 2");
}

TEST_F(PagerStart, PlusGOpensAtTheEnd) {
    std::string text;
    for (int i = 1; i <= 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    docs.Write("numbers.txt", text);
    auto session = Start("ORVANTE= \"$0\" +G numbers.txt");
    ASSERT_TRUE(session->WaitForText("line 100", 5s)) << session->Capture().Picture();
    const PaneCapture c = session->Capture();
    // The window's 18 rows, from row 4: lines 83 to 100.
    EXPECT_EQ(c.Text(4, 3, 8), "line 83 ") << c.Picture();
    EXPECT_EQ(c.Text(21, 3, 8), "line 100") << c.Picture();
    session->SendKeys({"q"});
    EXPECT_EQ(session->WaitForExit(10s), 0);
}

TEST_F(PagerStart, DashFWritesAShortFileInPlaceOfTheViewer) {
    docs.Write("short.txt", "\x1b[31mred\x1b[0m and plain\nsecond line\n");
    auto session = Start("printf 'prompt$ \\n'; ORVANTE= \"$0\" -F short.txt");
    EXPECT_EQ(session->WaitForExit(10s), 0);
    const PaneCapture c = session->Capture();
    EXPECT_EQ(Row(c, 1), "prompt$");
    EXPECT_EQ(Row(c, 2), "red and plain") << c.Picture();
    EXPECT_EQ(Row(c, 3), "second line");
    EXPECT_EQ(c.At(2, 1).foreground, PaneColor::Index(ansi::Red)) << "its colours as they are";
    EXPECT_EQ(c.At(2, 5).foreground, PaneColor{}) << "and back to the terminal's own";
    EXPECT_FALSE(c.Contains(kViewingTitle));
    EXPECT_EQ(session->Format("#{alternate_on}"), "0");
}

}  // namespace
}  // namespace orvante::e2e
