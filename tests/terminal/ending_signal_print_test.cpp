// A signal that ends the program in the middle of a print. While the copy
// is being collected no spooler runs, so whatever ends the program (SIGKILL
// included, which no handler sees) nothing is queued; once the spooler has
// been started on the whole job, the program's end leaves it to finish, so
// the job is printed whole.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "../platform/fake_spooler.h"
#include "platform/machine.h"
#include "platform/printer_device.h"
#include "terminal/terminal_host.h"

namespace orvante {
namespace {

using namespace std::chrono_literals;
using testing::FakeSpooler;

// The program on a terminal of its own, running work on its machine's
// printer; ended by the signal once the test has seen what it waits for.
class PrintingProgram {
public:
    template <typename Work>
    PrintingProgram(const FakeSpooler& spooler, Work work) {
        winsize size{25, 80, 0, 0};
        EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        int progress[2];
        EXPECT_EQ(::pipe(progress), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(progress[0]);
            TerminalHost host(slave_, slave_, TerminalProfile{true, ColorDepth::Ansi16});
            host.Start();
            Machine pc(MachineConfig{}, host);
            pc.Printer().SetEnvironment(spooler.Environment());
            work(pc.Printer(), progress[1]);
            ::_exit(3);  // the signal should have ended it long before
        }
        ::close(progress[1]);
        progress_ = progress[0];
    }
    ~PrintingProgram() {
        ::close(progress_);
        ::close(master_);
        ::close(slave_);
    }

    // Waits for the first sign of progress the work gives.
    bool WaitForProgress() {
        char byte;
        return ::read(progress_, &byte, 1) == 1;
    }
    // Ends it with the signal; its wait status.
    int EndWith(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        EXPECT_EQ(::waitpid(pid_, &status, 0), pid_);
        return status;
    }

private:
    int master_ = -1, slave_ = -1, progress_ = -1;
    pid_t pid_ = -1;
};

std::string Name(int signal) {
    return sigabbrev_np(signal);
}

class EndingSignalDuringTheCopy : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalDuringTheCopy, QueuesNothing) {
    const int signal = GetParam();
    FakeSpooler spooler;
    spooler.InstallLp();
    // A copy of many pieces, slow enough to be ended halfway.
    PrintingProgram program(spooler, [](PrinterDevice& printer, int progress) {
        const std::vector<uint8_t> piece(64 << 10, 'p');
        if (!printer.Open("REPORT.TXT")) return;
        for (int i = 0; i < 2000; ++i) {
            if (!printer.Write(piece)) return;
            [[maybe_unused]] const ssize_t n = ::write(progress, "+", 1);
            std::this_thread::sleep_for(5ms);
        }
        printer.Close();
    });
    ASSERT_TRUE(program.WaitForProgress());
    const int status = program.EndWith(signal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    // Time for a spooler to show up, were one started by the program's end.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(spooler.JobsStarted(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalDuringTheCopy,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV,
                                           SIGKILL),
                         [](const auto& p) { return Name(p.param); });

class EndingSignalWhileTheSpoolerReads : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalWhileTheSpoolerReads, LeavesItToPrintTheWholeJob) {
    const int signal = GetParam();
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.SetMode(FakeSpooler::Mode::Slow);
    const std::vector<uint8_t> bytes(256 << 10, 'w');
    PrintingProgram program(spooler, [&](PrinterDevice& printer, int) {
        if (printer.Open("REPORT.TXT") && printer.Write(bytes)) printer.Close();
    });
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (spooler.JobBytesRead(1) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    ASSERT_GT(spooler.JobBytesRead(1), 0u) << "the spooler never started reading";
    ASSERT_LT(spooler.JobBytesRead(1), bytes.size()) << "the spooler read it all at once";
    const int status = program.EndWith(signal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;

    const auto printed = std::chrono::steady_clock::now() + 30s;
    while (!spooler.JobData(1) && std::chrono::steady_clock::now() < printed)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(spooler.JobData(1), std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(spooler.JobStopped(1));
    EXPECT_EQ(spooler.JobsStarted(), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalWhileTheSpoolerReads,
                         ::testing::Values(SIGTERM, SIGHUP, SIGSEGV, SIGKILL),
                         [](const auto& p) { return Name(p.param); });

}  // namespace
}  // namespace orvante
