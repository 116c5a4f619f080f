// The real program when its terminal goes away under it (the window closed,
// the connection lost) while the shell above it ignores the hangup, so no
// SIGHUP reaches it: at the menu, in the viewer during End, and while a
// spooler that reads slowly or not at all has the print. Each time it must
// be gone soon after, ended as a hangup ends it; a spooler that holds
// a whole job is left to print it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../platform/fake_spooler.h"
#include "menu_steps.h"
#include "pty_session.h"
#include "spooler_on_path.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;
using orvante::testing::FakeSpooler;

constexpr std::string_view kEnter = "\r";
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kEnd = "\x1b[F";

class TerminalGone : public ::testing::Test {
protected:
    PtyOptions Options() const { return ProgramIn(docs.Root()); }

    // The terminal goes; the program must end, ended by the hangup. Its end
    // is waited for up to a few seconds: on a machine under load the shell
    // above it can take longer than a second to report it, and a program
    // that misses the hangup never ends.
    static void ExpectGoneAfterTheTerminal(PtySession& session) {
        ASSERT_GT(session.Program(), 0);
        session.CloseTerminal();
        const auto code = session.WaitForEnd(5s);
        ASSERT_TRUE(code) << "still running 5 s after its terminal went away";
        EXPECT_EQ(*code, 128 + SIGHUP) << "not ended as a hangup ends it";
    }

    orvante::testing::TempFolder docs;
};

TEST_F(TerminalGone, AtTheMenu) {
    PtySession session(Options(), PtyParent::HangupIgnoringShell);
    FromSplashToMenu(session);
    ExpectGoneAfterTheTerminal(session);
}

TEST_F(TerminalGone, InTheViewerDuringEnd) {
    // 128 MiB of lines on a slow disk (every read 20 ms): End reads on for
    // seconds, long enough to show its progress box on any machine. The
    // last line is longer than End looks back from the end for a line
    // start, so End indexes every line first.
    std::string line(63, 'x');
    line += '\n';
    std::string lines;
    for (int k = 0; k < (128 << 20) / 64; ++k)
        lines += line;
    lines += std::string(2 << 20, 'y');
    orvante::testing::WriteFile(docs.Root() / "LINES.TXT", lines);
    PtyOptions options = Options();
    options.environment.push_back(std::string("LD_PRELOAD=") + ORVANTE_SLOW_READS);
    // (A sanitizer's runtime would otherwise want to be loaded first.)
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                  ":verify_asan_link_order=0");
    PtySession session(options, PtyParent::HangupIgnoringShell);
    FromSplashToMenu(session);
    SelectTheOnlyFile(session);
    session.Type(std::string(kDown) + std::string(kEnter));  // "View File On Screen"
    ASSERT_TRUE(session.WaitForText("LINES.TXT ]", 5s)) << session.Picture();
    session.Type(kEnd);
    ASSERT_TRUE(session.WaitForText("Reading...", 10s)) << session.Picture();
    ExpectGoneAfterTheTerminal(session);
}

class TerminalGoneDuringAPrint : public TerminalGone,
                                 public ::testing::WithParamInterface<FakeSpooler::Mode> {};

TEST_P(TerminalGoneDuringAPrint, EndsTheProgramAndLeavesTheWholeJobToTheSpooler) {
    FakeSpooler spooler;
    spooler.MakeReady();
    spooler.SetMode(GetParam());
    // More than the slow spooler reads in a second.
    const std::string bytes(512 << 10, 'r');
    orvante::testing::WriteFile(docs.Root() / "REPORT.TXT", bytes);

    PtyOptions options = Options();
    options.environment = SpoolerEnvironment(spooler);
    PtySession session(options, PtyParent::HangupIgnoringShell);
    FromSplashToMenu(session);
    SelectTheOnlyFile(session);
    session.Type(std::string(kDown) + std::string(kDown) + std::string(kEnter));
    ASSERT_TRUE(session.WaitForText("Check To Make Sure That You Have", 5s)) << session.Picture();
    session.Type(" ");
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (spooler.JobsStarted() == 0 && std::chrono::steady_clock::now() < until)
        session.Read();
    ASSERT_EQ(spooler.JobsStarted(), 1) << session.Picture();
    std::this_thread::sleep_for(200ms);  // well into the spooler's reading
    ASSERT_FALSE(spooler.JobSawEndOfInput(1)) << "the spooler read it all at once";
    ExpectGoneAfterTheTerminal(session);

    // The spooler is in a process group of its own, which the terminal
    // never signals; it has the whole job and goes on with it.
    if (GetParam() == FakeSpooler::Mode::Slow) {
        const auto printed = std::chrono::steady_clock::now() + 30s;
        while (!spooler.JobData(1) && std::chrono::steady_clock::now() < printed)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(spooler.JobData(1), bytes);
    } else {
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_FALSE(spooler.JobStopped(1));
    EXPECT_EQ(spooler.JobsStarted(), 1);
}

INSTANTIATE_TEST_SUITE_P(Spoolers, TerminalGoneDuringAPrint,
                         ::testing::Values(FakeSpooler::Mode::Slow, FakeSpooler::Mode::Stall),
                         [](const auto& p) {
                             return std::string(p.param == FakeSpooler::Mode::Slow ? "SlowReader"
                                                                                   : "NoReader");
                         });

}  // namespace
}  // namespace orvante::e2e
