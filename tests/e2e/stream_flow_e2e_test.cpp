// Text from a program, as a user meets it in tmux: lines that arrive while
// the window waits for a key, End following the producer, Escape to the
// menu, the text viewed again and printed as it arrived; and the program
// as the pager of git and man.
#include <dirent.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "../platform/fake_spooler.h"
#include "menu_steps.h"
#include "spooler_on_path.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;
using orvante::testing::FakeSpooler;

// Text row r of the viewer's window (rows 4 to 21, columns 3 to 78).
std::string WindowRow(const PaneCapture& c, int r) {
    std::string row = c.Text(3 + r, 3, 76);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

int EntriesIn(const std::filesystem::path& folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// The menu's entries from the top: 0 Select, 1 View, 2 Print, 3 Exit.
void RunMenuEntry(TmuxSession& session, int entry) {
    std::vector<std::string> keys = {"Home"};
    for (int i = 0; i < entry; ++i)
        keys.push_back("Down");
    keys.push_back("Enter");
    session.SendKeys(keys);
}

bool Installed(const std::string& program) {
    return RunProcess({"/bin/sh", "-c", "command -v " + program}).status == 0;
}

class StreamFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        spooler.MakeReady();
        std::filesystem::create_directory(docs.Root() / "tmp");
    }
    void Touch(const std::string& name) { std::ofstream(docs.Root() / name) << ""; }

    // sh -c COMMAND, with $0 the program and $1 the temporary folder.
    std::unique_ptr<TmuxSession> Start(const std::string& command) {
        SessionOptions options;
        options.program = "/bin/sh";
        options.arguments = {"-c", command, ORVANTE_BINARY, (docs.Root() / "tmp").string()};
        options.workingDirectory = docs.Root();
        return StartWithSpooler(spooler, options);
    }

    FakeSpooler spooler;
    orvante::testing::TempFolder docs;
};

TEST_F(StreamFlow, LinesArriveWithoutAKeyEndFollowsAndTheTextIsViewedAndPrintedAgain) {
    // A producer that writes a line, waits, writes another, then a page
    // and more; each wait ends when the test says so.
    orvante::testing::WriteFile(docs.Root() / "producer.sh",
                                "wait_for() { while [ ! -e \"$1\" ]; do sleep 0.02; done; }\n"
                                "printf 'line one\\n'; wait_for go1\n"
                                "printf 'line two\\n'; wait_for go2\n"
                                "i=1; while [ $i -le 60 ]; do echo \"arrived $i\"; i=$((i+1)); "
                                "done\n"
                                "wait_for go3; while :; do echo more; sleep 0.05; done\n");
    auto session = Start("sh ./producer.sh | TMPDIR=\"$1\" \"$0\"");
    std::optional<PaneCapture> shown;
    ASSERT_TRUE(session->WaitFor([](const PaneCapture& c) { return WindowRow(c, 1) == "line one"; },
                                 5s, &shown))
        << (shown ? shown->Picture() : "");
    EXPECT_TRUE(shown->Contains("[ <STDIN> ]")) << shown->Picture();

    // The second line, with no key.
    Touch("go1");
    ASSERT_TRUE(session->WaitFor([](const PaneCapture& c) { return WindowRow(c, 2) == "line two"; },
                                 5s, &shown))
        << shown->Picture();

    // End, then a page and more arrive: they scroll in.
    session->SendKeys({"End"});
    Touch("go2");
    ASSERT_TRUE(session->WaitFor(
        [](const PaneCapture& c) {
            return WindowRow(c, 18) == "arrived 60" && WindowRow(c, 1) == "arrived 43";
        },
        5s, &shown))
        << shown->Picture();
    EXPECT_EQ(EntriesIn(docs.Root() / "tmp"), 0);

    // Escape, and "View File On Screen" shows it again from its first line.
    session->SendKeys({"Escape"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
    RunMenuEntry(*session, 1);
    ASSERT_TRUE(session->WaitFor([](const PaneCapture& c) { return WindowRow(c, 1) == "line one"; },
                                 5s, &shown))
        << shown->Picture();
    session->SendKeys({"Escape"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));

    // Printed: the bytes that arrived, as they arrived.
    RunMenuEntry(*session, 2);
    ASSERT_TRUE(session->WaitForText("Check To Make Sure That You Have", 5s));
    session->SendKeys({"Space"});
    ASSERT_TRUE(session->WaitForText("1 file(s) copied", 10s)) << session->Capture().Picture();
    session->SendKeys({"Space"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
    std::string arrived = "line one\nline two\n";
    for (int i = 1; i <= 60; ++i)
        arrived += "arrived " + std::to_string(i) + "\n";
    ASSERT_EQ(spooler.JobsStarted(), 1);
    EXPECT_EQ(spooler.JobData(1), arrived);

    // The producer goes on writing; leaving ends it with a broken pipe.
    Touch("go3");
    RunMenuEntry(*session, 3);
    EXPECT_EQ(session->WaitForExit(15s), 0);
    EXPECT_EQ(EntriesIn(docs.Root() / "tmp"), 0);
}

// Leaving the program closes the pipe: a producer that goes on writing ends
// as it does under any pager, by the broken pipe (128 + SIGPIPE).
TEST_F(StreamFlow, LeavingEndsAProducerThatGoesOnWritingByABrokenPipe) {
    auto session = Start(
        "(sh -c 'while :; do echo a line; sleep 0.01; done'; echo $? > producer.status) | "
        "TMPDIR=\"$1\" \"$0\"");
    ASSERT_TRUE(
        session->WaitFor([](const PaneCapture& c) { return WindowRow(c, 18) == "a line"; }, 5s))
        << session->Capture().Picture();
    session->SendKeys({"Escape"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
    RunMenuEntry(*session, 3);
    EXPECT_EQ(session->WaitForExit(15s), 0);
    const std::filesystem::path status = docs.Root() / "producer.status";
    std::string code;
    for (int i = 0; i < 250 && code.empty(); ++i) {
        std::ifstream(status) >> code;
        if (code.empty()) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(code, std::to_string(128 + SIGPIPE));
}

// After the pager, the calling program has its terminal back as it was.
void ExpectTerminalGivenBack(TmuxSession& session) {
    EXPECT_EQ(session.Format("#{mouse_any_flag}#{mouse_sgr_flag}#{cursor_flag}#{wrap_flag}"),
              "0011");
}

TEST_F(StreamFlow, AsGitsPagerTheLogIsShownAndGitGetsItsTerminalBack) {
    if (!Installed("git")) GTEST_SKIP() << "git is not installed";
    const std::string repo = (docs.Root() / "repo").string();
    const auto git = [&](std::vector<std::string> arguments) {
        std::vector<std::string> argv = {
            "git", "-C", repo, "-c", "user.name=Tester", "-c", "user.email=tester@example.invalid"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProcess(argv).status;
    };
    std::filesystem::create_directory(repo);
    ASSERT_EQ(git({"init", "-q"}), 0);
    ASSERT_EQ(git({"commit", "-q", "--allow-empty", "-m", "A commit for the pager"}), 0);
    auto session = Start("GIT_PAGER=\"$0\" git -C repo log");
    ASSERT_TRUE(session->WaitForText("A commit for the pager", 10s))
        << session->Capture().Picture();
    EXPECT_TRUE(session->WaitForText("Author: Tester", 1s));
    session->SendKeys({"Escape"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
    RunMenuEntry(*session, 3);
    EXPECT_EQ(session->WaitForExit(15s), 0);
    ExpectTerminalGivenBack(*session);
}

TEST_F(StreamFlow, AsMansPagerTheManualPageIsShown) {
    if (!Installed("man") || !Installed("groff"))
        GTEST_SKIP() << "man-db or groff is not installed";
    orvante::testing::WriteFile(docs.Root() / "sample.1",
                                ".TH SAMPLE 1\n.SH NAME\nsample \\- a page read through the pager\n"
                                ".SH DESCRIPTION\nThe text of the sample page.\n");
    auto session = Start("MANPAGER=\"$0\" man -l sample.1");
    ASSERT_TRUE(session->WaitForText("a page read through the pager", 10s))
        << session->Capture().Picture();
    session->SendKeys({"Escape"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
    RunMenuEntry(*session, 3);
    EXPECT_EQ(session->WaitForExit(15s), 0);
    ExpectTerminalGivenBack(*session);
}

}  // namespace
}  // namespace orvante::e2e
