// A signal that ends the program in the middle of a print: the host's
// handler stops the spooler before the end of the process ends the
// spooler's input, so the part it has read is never taken for a job.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "../platform/fake_spooler.h"
#include "platform/machine.h"
#include "platform/printer_device.h"
#include "terminal/terminal_host.h"

namespace orvante {
namespace {

using testing::FakeSpooler;

class EndingSignalDuringAPrint : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalDuringAPrint, StopsTheSpoolerBeforeItSeesTheEnd) {
    const int signal = GetParam();
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.SetMode(FakeSpooler::Mode::Slow);
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The program: its host on the terminal, a print of 4 MiB that the
        // slow spooler needs many seconds for.
        TerminalHost host(slave, slave, TerminalProfile{true, ColorDepth::Ansi16});
        host.Start();
        Machine pc(MachineConfig{}, host);
        pc.Printer().SetEnvironment(spooler.Environment());
        const std::vector<uint8_t> bytes(4 << 20, 'p');
        if (pc.Printer().Open() && pc.Printer().Write(bytes)) pc.Printer().Close();
        ::_exit(3);  // the signal should have ended it long before
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (spooler.JobBytesRead(1) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const size_t readBefore = spooler.JobBytesRead(1);
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(master);
    ::close(slave);

    // A spooler left running would see the end of its input now that the
    // program is gone; give it the time to show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    ASSERT_GT(readBefore, 0u) << "the spooler never started reading";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_TRUE(spooler.JobStopped(1));
    EXPECT_FALSE(spooler.JobSawEndOfInput(1));
    EXPECT_EQ(spooler.JobData(1), std::nullopt);
    EXPECT_LT(spooler.JobBytesRead(1), size_t{4} << 20);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalDuringAPrint,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace
}  // namespace orvante
