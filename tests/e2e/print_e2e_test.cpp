// Printing as a user does it: the real program in tmux selects a file and
// prints it through a fake lp, first on PATH, that records its arguments
// and what it reads; and on a pseudo-terminal of the test's own where the
// program is ended halfway through a copy.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../platform/fake_spooler.h"
#include "menu_steps.h"
#include "pty_session.h"
#include "spooler_on_path.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;
using orvante::testing::FakeSpooler;

class PrintE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        spooler.MakeReady();
    }

    // The program in the folder, with the fake spooler.
    std::unique_ptr<TmuxSession> Start() {
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.workingDirectory = docs.Path();
        return StartWithSpooler(spooler, options);
    }

    FakeSpooler spooler;
    orvante::testing::TempFolder docs;
};

TEST_F(PrintE2e, HostileFileNameIsPrintedAsThatFileAndRunsNothing) {
    const std::string name = "a b;touch pwned|$(touch pwned)`touch pwned`'\"\n.txt";
    const std::string bytes = "line one\r\nline two\tand a tab\r\n\x0cpage two\r\n\x1a";
    orvante::testing::WriteFile(docs.Root() / name, bytes);
    auto session = Start();
    FromSplashToMenu(*session);
    SelectTheOnlyFile(*session);

    session->SendKeys({"Down", "Down", "Enter"});  // "Send File To Printer"
    ASSERT_TRUE(session->WaitForText("Check To Make Sure That You Have", 5s));
    session->SendKeys({"Space"});
    ASSERT_TRUE(session->WaitForText("1 file(s) copied", 10s)) << session->Capture().Picture();
    const PaneCapture shown = session->Capture();
    EXPECT_EQ(shown.Text(19, 25, 24), "        1 file(s) copied");
    EXPECT_EQ(shown.Text(21, 27, 27), " Press Any Key To Continue ");
    EXPECT_FALSE(shown.Contains("Printer Is Not Responding"));
    session->SendKeys({"Space"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));

    ASSERT_EQ(spooler.JobsStarted(), 1);
    EXPECT_EQ(spooler.JobData(1), bytes);
    // Named by its DOS name: the host name has a line end in it.
    const auto arguments = spooler.JobArguments(1).value_or(std::vector<std::string>{});
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], "-s");
    EXPECT_EQ(arguments[1], "-t");
    EXPECT_TRUE(std::regex_match(arguments[2], std::regex("[A-Z0-9_]{1,6}~[0-9]\\.TXT")))
        << arguments[2];
    EXPECT_FALSE(std::filesystem::exists(docs.Root() / "pwned"));
}

TEST_F(PrintE2e, PrinterNotReadyIsReportedAndAKeyPrintsAllTheSame) {
    spooler.SetSchedulerRunning(false);
    orvante::testing::WriteFile(docs.Root() / "NOTES.TXT", "a note\r\n");
    auto session = Start();
    FromSplashToMenu(*session);
    SelectTheOnlyFile(*session);

    session->SendKeys({"Down", "Down", "Enter"});
    ASSERT_TRUE(session->WaitForText("Check To Make Sure That You Have", 5s));
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("[Press Any Key When Ready]", 10s))
        << session->Capture().Picture();
    const PaneCapture error = session->Capture();
    EXPECT_EQ(error.Text(8, 12, 28), "  ] SYSTEMS PRINTING ERROR [");
    EXPECT_EQ(error.Text(10, 14, 25), "Printer Is Not Responding");
    // Red frame on cyan, the message in black.
    EXPECT_EQ(error.At(7, 11).foreground, PaneColor::Index(ansi::Red));
    EXPECT_EQ(error.At(7, 11).background, PaneColor::Index(ansi::Cyan));
    EXPECT_EQ(error.At(10, 14).foreground, PaneColor::Index(ansi::Black));
    EXPECT_EQ(spooler.JobsStarted(), 0) << "nothing is printed before the key";

    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("1 file(s) copied", 10s)) << session->Capture().Picture();
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
    EXPECT_EQ(spooler.JobData(1), "a note\r\n");
}

// The printing screen, from "Select File Name" to the key that starts the
// copy.
void StartPrinting(TmuxSession& session) {
    session.SendKeys({"Down", "Down", "Enter"});
    ASSERT_TRUE(session.WaitForText("Check To Make Sure That You Have", 5s));
    session.SendKeys({"Space"});
}

TEST_F(PrintE2e, PrintingScreenIsOnTheTerminalWhileASlowSpoolerReads) {
    spooler.SetMode(FakeSpooler::Mode::Slow);
    std::string bytes;
    for (int line = 0; bytes.size() < (768u << 10); ++line)
        bytes += "line " + std::to_string(line) + " of a long listing\r\n";
    orvante::testing::WriteFile(docs.Root() / "LISTING.TXT", bytes);
    auto session = Start();
    FromSplashToMenu(*session);
    SelectTheOnlyFile(*session);
    StartPrinting(*session);

    // Looked at while the spooler is still reading the file, once the
    // printing screen has reached the pane whole (tmux may be shown a frame
    // halfway through it; the shade's last row is its last row written).
    std::string shadedRow;
    for (int i = 0; i < 80; ++i)
        shadedRow += "\u2591";
    std::optional<PaneCapture> during;
    const bool seen = session->WaitFor(
        [&](const PaneCapture& c) {
            return c.Contains("Printing Text File...") && c.Text(23) == shadedRow &&
                   spooler.JobBytesRead(1) > 0 && !spooler.JobSawEndOfInput(1);
        },
        20s, &during);
    ASSERT_TRUE(seen) << during->Picture();
    EXPECT_FALSE(spooler.JobSawEndOfInput(1)) << "the copy was over before the screen was seen";
    EXPECT_EQ(during->Text(7, 24, 31), "         Printing Text File... ");
    EXPECT_EQ(during->Text(9, 36, 17), " Please Wait ... ");
    EXPECT_EQ(during->At(6, 23).foreground, PaneColor::Index(ansi::Red));
    EXPECT_EQ(during->At(9, 36).background, PaneColor::Index(ansi::Cyan));
    EXPECT_FALSE(during->Contains("Prepairing To Print File"));
    EXPECT_FALSE(during->Contains("Press Any Key To Continue"));
    // A key typed meanwhile waits in the keyboard buffer, as on a PC: it
    // answers the key the printing screen asks for once the copy is done.
    session->SendKeys({"x"});

    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 60s)) << session->Capture().Picture();
    EXPECT_EQ(spooler.JobData(1), bytes);
}

// The descriptor of the program's job file: the one whose file lies in the
// folder given (the program's TMPDIR); -1 while there is none.
int JobFileOf(pid_t program, const std::filesystem::path& tmpdir) {
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(program) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
        const auto target = std::filesystem::read_symlink(fd.path(), error);
        if (!error && target.parent_path() == tmpdir) return std::stoi(fd.path().filename());
    }
    return -1;
}

class PrintEndedMidCopy : public ::testing::TestWithParam<int> {};

// A print ended while the copy is under way (by SIGKILL, which no handler
// sees, or by SIGTERM) queues nothing: the spooler is never started. The
// program is stopped the moment its job file shows, so that it is ended
// halfway through the copy on any machine.
TEST_P(PrintEndedMidCopy, StartsNoSpooler) {
    const int signal = GetParam();
    FakeSpooler spooler;
    spooler.MakeReady();
    orvante::testing::TempFolder docs;
    orvante::testing::TempFolder tmpdir;
    constexpr size_t kSize = size_t{64} << 20;
    {
        std::ofstream out(docs.Root() / "BIG.TXT", std::ios::binary);
        const std::string line(99, 'b');
        for (size_t at = 0; at < kSize; at += 100)
            out << line << '\n';
    }
    PtyOptions options = ProgramIn(docs.Root());
    options.environment = SpoolerEnvironment(spooler);
    options.environment.push_back("TMPDIR=" + tmpdir.Path());
    PtySession session(options, PtyParent::HangupIgnoringShell);
    FromSplashToMenu(session);
    SelectTheOnlyFile(session);
    session.Type("\x1b[B\x1b[B\r");  // "Send File To Printer"
    ASSERT_TRUE(session.WaitForText("Check To Make Sure That You Have", 5s)) << session.Picture();
    const pid_t program = session.Program();
    ASSERT_GT(program, 0);
    session.Type(" ");

    int jobFile = -1;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while ((jobFile = JobFileOf(program, tmpdir.Root())) < 0 &&
           std::chrono::steady_clock::now() < until) {
    }
    ::kill(program, SIGSTOP);
    ASSERT_GE(jobFile, 0) << "no job file was made";
    std::error_code error;
    const auto collected = std::filesystem::file_size(
        "/proc/" + std::to_string(program) + "/fd/" + std::to_string(jobFile), error);
    ASSERT_FALSE(error);
    EXPECT_LT(collected, kSize) << "the copy was over before the program was stopped";
    EXPECT_EQ(spooler.JobsStarted(), 0);
    ::kill(program, signal);
    ::kill(program, SIGCONT);

    const auto code = session.WaitForEnd(5s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 128 + signal);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(spooler.JobsStarted(), 0) << "a spooler was started on part of the file";
    EXPECT_TRUE(std::filesystem::is_empty(tmpdir.Root())) << "the job file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, PrintEndedMidCopy, ::testing::Values(SIGKILL, SIGTERM),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

TEST_F(PrintE2e, FailingSpoolerSaysWhyBelowTheDeviceFailure) {
    spooler.SetMode(FakeSpooler::Mode::Fail);
    spooler.SetMessage("lp: Error - queue \"office\" has no room for the job\n");
    orvante::testing::WriteFile(docs.Root() / "NOTES.TXT", "a note\r\n");
    auto session = Start();
    FromSplashToMenu(*session);
    SelectTheOnlyFile(*session);
    StartPrinting(*session);

    ASSERT_TRUE(session->WaitForText("Abort, Retry, Fail?", 10s)) << session->Capture().Picture();
    const PaneCapture asked = session->Capture();
    EXPECT_EQ(asked.Text(19, 25, 28), "Not ready writing device PRN");
    EXPECT_EQ(asked.Text(20, 1, 50), "lp: Error - queue \"office\" has no room for the job");
    EXPECT_EQ(asked.Text(21, 1, 19), "Abort, Retry, Fail?");
    session->SendKeys({"f"});
    ASSERT_TRUE(session->WaitForText("0 file(s) copied", 5s)) << session->Capture().Picture();
    session->SendKeys({"Space"});
    ASSERT_TRUE(session->WaitForText("ORVANTE(c) MENU", 5s));
    EXPECT_EQ(spooler.JobData(1), std::nullopt);
}

}  // namespace
}  // namespace orvante::e2e
