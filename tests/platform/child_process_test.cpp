#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_spooler.h"
#include "platform/ending_signals.h"

namespace orvante {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kEnvironment = {"PATH=/usr/bin:/bin"};

// Runs a shell script as the child, its standard output on the pipe given.
ChildProcess StartScript(const std::string& script, int output = -1,
                         ChildProcess::AtProgramEnd atEnd = ChildProcess::AtProgramEnd::Stopped) {
    return ChildProcess::Start("/bin/sh", {"sh", "-c", script}, kEnvironment, {.output = output},
                               atEnd);
}

bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

// What a child wrote on the pipe until it closed it.
std::string ReadAll(int fd) {
    std::string text;
    char chunk[256];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    return text;
}

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe() {
        for (int fd : ends)
            if (fd >= 0) ::close(fd);
    }
    int Read() const { return ends[0]; }
    int Write() const { return ends[1]; }
    void CloseWrite() {
        ::close(ends[1]);
        ends[1] = -1;
    }
    int ends[2] = {-1, -1};
};

// Each argument arrives as it is, blanks and shell syntax included, and the
// child sees only the environment given.
TEST(ChildProcess, RunsTheArgumentVectorWithTheEnvironmentGiven) {
    Pipe out;
    ChildProcess child = ChildProcess::Start(
        "/bin/sh",
        {"sh", "-c", "printf '%s|' \"$@\" \"$ONLY\"; env | wc -l", "sh", "a b", "$(id)", ";x"},
        {"ONLY=here"}, {.output = out.Write()}, ChildProcess::AtProgramEnd::Stopped);
    out.CloseWrite();
    ASSERT_TRUE(child.Running());
    const std::string said = ReadAll(out.Read());
    const auto status = child.WaitUntil(ChildProcess::Clock::now() + 5s, {});
    ASSERT_TRUE(status);
    EXPECT_TRUE(ExitedWell(*status));
    EXPECT_FALSE(child.Running());
    // sh adds PWD (and perhaps SHLVL) of its own to what it was given.
    EXPECT_TRUE(said.starts_with("a b|$(id)|;x|here|")) << said;
}

// Its own process group, and no descriptor of ours but the three it is
// given: a pipe of ours left open would keep a reader of it from its end.
TEST(ChildProcess, HasItsOwnProcessGroupAndNoneOfOurDescriptors) {
    Pipe ours;
    const int inherited = ::dup(ours.Write());  // without close-on-exec
    Pipe out;
    ChildProcess child =
        StartScript("echo $(cut -d' ' -f5 /proc/$$/stat) $$; ls /proc/self/fd", out.Write());
    out.CloseWrite();
    ::close(inherited);
    const std::string said = ReadAll(out.Read());
    ASSERT_TRUE(child.WaitUntil(ChildProcess::Clock::now() + 5s, {}));
    std::istringstream lines(said);
    std::string group, self;
    lines >> group >> self;
    EXPECT_EQ(group, self) << "not the leader of a group of its own";
    std::vector<std::string> fds;
    for (std::string fd; lines >> fd;)
        fds.push_back(fd);
    // 0, 1, 2, and the one ls opened to list them.
    EXPECT_EQ(fds.size(), 4u) << said;
}

// Stopping ends it and what it started; a child still running is stopped
// when its owner goes, unless it was left to run on.
TEST(ChildProcess, StopEndsItsWholeGroupAndLeaveLetsItRunOn) {
    for (const char* way : {"Stop", "owner goes", "Leave"}) {
        SCOPED_TRACE(way);
        Pipe out;
        pid_t grandchild = -1;
        pid_t pid = -1;
        {
            ChildProcess child = StartScript("sleep 30 & echo $!; wait", out.Write());
            out.CloseWrite();
            pid = child.Pid();
            char digits[32] = {};
            ASSERT_GT(::read(out.Read(), digits, sizeof digits - 1), 0);
            grandchild = std::stoi(digits);
            ASSERT_TRUE(Alive(grandchild));
            if (std::string(way) == "Stop") {
                const int status = child.Stop();
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
                EXPECT_FALSE(child.Running());
            } else if (std::string(way) == "Leave") {
                child.Leave();
                EXPECT_FALSE(child.Running());
            }
        }
        std::this_thread::sleep_for(50ms);
        if (std::string(way) == "Leave") {
            EXPECT_TRUE(Alive(grandchild));
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        } else {
            // The grandchild is init's to reap once killed; it is gone or a zombie.
            const auto state = testing::ReadFile("/proc/" + std::to_string(grandchild) + "/stat");
            EXPECT_TRUE(!state || state->find(") Z") != std::string::npos) << *state;
        }
    }
}

// A wait with a deadline does the caller's work between its short waits
// and gives up at the deadline, the child still running.
TEST(ChildProcess, WaitUntilDoesTheWorkBetweenWaitsAndKeepsItsDeadline) {
    ChildProcess child = StartScript("sleep 30");
    int between = 0;
    const auto start = ChildProcess::Clock::now();
    EXPECT_FALSE(child.WaitUntil(start + 200ms, [&] { ++between; }));
    EXPECT_GE(ChildProcess::Clock::now() - start, 200ms);
    EXPECT_GT(between, 5);
    EXPECT_TRUE(child.Running());

    // One that ends is seen to end long before the deadline.
    ChildProcess quick = StartScript("exit 3");
    const auto status = quick.WaitUntil(ChildProcess::Clock::now() + 30s, {});
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3);
}

// The ending signals' stop ends the children that die with the program, and
// only those.
TEST(ChildProcess, ProgramsEndStopsOnlyTheChildrenThatDieWithIt) {
    ChildProcess query = StartScript("sleep 30", -1, ChildProcess::AtProgramEnd::Stopped);
    ChildProcess job = StartScript("sleep 30", -1, ChildProcess::AtProgramEnd::LeftRunning);
    children_to_stop::StopAll();
    EXPECT_FALSE(Alive(query.Pid()));
    const auto ended = query.WaitFor(0ms);
    EXPECT_TRUE(ended.has_value()) << "the stopped child is still running";
    EXPECT_FALSE(job.WaitFor(0ms).has_value()) << "the job was stopped";
}

TEST(ChildProcess, ProgramThatCannotBeStartedIsNotRunning) {
    ChildProcess child = ChildProcess::Start("/nonexistent/program", {"program"}, kEnvironment, {},
                                             ChildProcess::AtProgramEnd::Stopped);
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.WaitFor(0ms), -1);
}

}  // namespace
}  // namespace orvante
