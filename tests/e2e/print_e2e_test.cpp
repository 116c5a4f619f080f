// Printing as a user does it: the real program in tmux selects a file and
// prints it through a fake lp, first on PATH, that records its arguments
// and what it reads.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../platform/fake_spooler.h"
#include "menu_steps.h"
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
    EXPECT_EQ(spooler.JobArguments(1), (std::vector<std::string>{"-s"}));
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

    // Looked at while the spooler is still reading the file.
    std::optional<PaneCapture> during;
    const bool seen = session->WaitFor(
        [&](const PaneCapture& c) {
            return c.Contains("Printing Text File...") && spooler.JobBytesRead(1) > 0 &&
                   !spooler.JobSawEndOfInput(1);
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

TEST_F(PrintE2e, SigtermInTheMiddleOfTheCopyQueuesNothing) {
    spooler.SetMode(FakeSpooler::Mode::Slow);
    orvante::testing::WriteFile(docs.Root() / "BIG.TXT", std::string(4u << 20, 'b'));
    auto session = Start();
    FromSplashToMenu(*session);
    SelectTheOnlyFile(*session);
    StartPrinting(*session);
    ASSERT_TRUE(
        session->WaitFor([&](const PaneCapture&) { return spooler.JobBytesRead(1) > 0; }, 20s));
    const auto program = spooler.JobParent(1);
    ASSERT_TRUE(program.has_value());
    ASSERT_EQ(::kill(*program, SIGTERM), 0);

    ASSERT_EQ(session->WaitForExit(10s), 128 + SIGTERM);
    EXPECT_TRUE(spooler.JobStopped(1));
    EXPECT_FALSE(spooler.JobSawEndOfInput(1));
    EXPECT_EQ(spooler.JobData(1), std::nullopt);
    EXPECT_LT(spooler.JobBytesRead(1), size_t{4} << 20);
}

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
